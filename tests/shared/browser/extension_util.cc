#include "tests/shared/browser/extension_util.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"

namespace client {
namespace extension_util {

namespace {

const char* const kBuiltInExtensions[] = {"set_page_color"};

const char kExtensionsPrefix[] = "extensions/";

std::string AsciiLower(std::string value) {
  std::transform(value.begin(), value.end(), value.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return value;
}

// The framework keeps its resources next to the executable.
std::string GetResourcesDir() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return std::string();
  std::wstring dir(path, length);
  const size_t slash = dir.find_last_of(L'\\');
  if (slash == std::wstring::npos)
    return std::string();
  return CefString(dir.substr(0, slash + 1)).ToString();
}

// The application's own copy of a built-in extension file, by resource name.
// None are shipped, so every lookup fails; the lookup is still real so that
// a build that adds them needs no change here.
bool LoadBinaryResource(const std::string& name, std::string* contents) {
  const std::wstring wide_name = CefString(name).ToWString();
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC resource = FindResourceW(module, wide_name.c_str(), RT_RCDATA);
  if (!resource)
    return false;
  HGLOBAL data = LoadResource(module, resource);
  const DWORD size = SizeofResource(module, resource);
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes || size == 0)
    return false;
  contents->assign(static_cast<const char*>(bytes), size);
  return true;
}

void RunManifestCallback(const ManifestCallback& callback,
                         CefRefPtr<CefDictionaryValue> manifest) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&RunManifestCallback, callback, manifest));
    return;
  }
  callback.Run(manifest);
}

}  // namespace

std::string RelativeToResourcesDir(const std::string& path) {
  return RelativeToResourcesDir(path, GetResourcesDir());
}

std::string RelativeToResourcesDir(const std::string& path,
                                   const std::string& resources_dir) {
  std::string result = path;
  if (!resources_dir.empty() &&
      AsciiLower(path).compare(0, resources_dir.size(),
                               AsciiLower(resources_dir)) == 0) {
    result = path.substr(resources_dir.size());
  }
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

bool IsBuiltInExtension(const std::string& extension_path) {
  const std::string relative = RelativeToResourcesDir(extension_path);
  for (const char* name : kBuiltInExtensions) {
    const std::string built_in(name);
    if (relative == built_in ||
        relative.compare(0, built_in.size() + 1, built_in + "/") == 0) {
      return true;
    }
  }
  return false;
}

std::string BuiltInResourcePath(const std::string& extension_path) {
  return kExtensionsPrefix + RelativeToResourcesDir(extension_path);
}

std::string ExtensionOrigin(const std::string& extension_id) {
  return "chrome-extension://" + extension_id + "/";
}

namespace {

// The text |key| inside the manifest's "browser_action", or empty.
std::string BrowserActionValue(CefRefPtr<CefExtension> extension,
                               const char* key) {
  CefRefPtr<CefDictionaryValue> manifest = extension->GetManifest();
  if (!manifest || manifest->GetType("browser_action") != VTYPE_DICTIONARY)
    return std::string();
  CefRefPtr<CefDictionaryValue> action =
      manifest->GetDictionary("browser_action");
  if (!action || action->GetType(key) != VTYPE_STRING)
    return std::string();
  return action->GetString(key).ToString();
}

}  // namespace

std::string ExtensionPopupUrl(CefRefPtr<CefExtension> extension) {
  const std::string popup = BrowserActionValue(extension, "default_popup");
  if (popup.empty())
    return std::string();
  return ExtensionOrigin(extension->GetIdentifier().ToString()) + popup;
}

std::string ExtensionIconPath(CefRefPtr<CefExtension> extension,
                              bool* internal) {
  const std::string icon = BrowserActionValue(extension, "default_icon");
  if (icon.empty())
    return std::string();
  const std::string icon_path = JoinPath(extension->GetPath().ToString(), icon);
  *internal = IsBuiltInExtension(icon_path);
  return *internal ? BuiltInResourcePath(icon_path) : icon_path;
}

std::string JoinPath(const std::string& first, const std::string& second) {
  if (first.empty())
    return second;
  if (second.empty())
    return first;
  std::string result = first;
  if (result.back() != '\\')
    result += '\\';
  result += second[0] == '\\' ? second.substr(1) : second;
  return result;
}

void LoadBuiltInManifest(const std::string& extension_path,
                         const ManifestCallback& callback) {
  if (!CefCurrentlyOn(TID_FILE_BACKGROUND)) {
    CefPostTask(TID_FILE_BACKGROUND,
                base::Bind(&LoadBuiltInManifest, extension_path, callback));
    return;
  }

  const std::string manifest_path =
      BuiltInResourcePath(JoinPath(extension_path, "manifest.json"));
  std::string manifest_contents;
  if (!LoadBinaryResource(manifest_path, &manifest_contents)) {
    LOG(ERROR) << "Failed to load manifest from " << manifest_path;
    RunManifestCallback(callback, nullptr);
    return;
  }

  // Reading a shipped manifest needs the framework's JSON reader, which this
  // build does not have; no manifest is shipped either.
  LOG(ERROR) << "Failed to parse manifest from " << manifest_path
             << "; no JSON reader is available.";
  RunManifestCallback(callback, nullptr);
}

void AddBuiltInExtensionResources(
    CefRefPtr<CefExtension> extension,
    CefRefPtr<CefResourceManager> resource_manager) {
  if (!CefCurrentlyOn(TID_IO)) {
    CefPostTask(TID_IO, base::Bind(&AddBuiltInExtensionResources, extension,
                                   resource_manager));
    return;
  }
  // The application carries no files of built-in extensions, so a provider
  // for them would never answer a request: there is nothing to add.
  LOG(WARNING) << "No files are shipped for the built-in extension at "
               << extension->GetPath().ToString();
}

}  // namespace extension_util
}  // namespace client
