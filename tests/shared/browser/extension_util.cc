/*
 * Provides helpers for Chrome extensions in the test browser, with special handling for extensions
 * built into the application. Paths become names relative to the executable's directory, and a
 * name under a built-in extension maps to an application resource under the extensions/ prefix.
 * LoadBuiltInManifest reads and parses such a manifest on the file thread and reports on the UI
 * thread. AddBuiltInExtensionResources installs, on the IO thread, a provider that serves the
 * extension's origin from the same resources. Functions that need a particular thread repost
 * themselves to it, so callers may use them from any thread.
 */
#include "tests/shared/browser/extension_util.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "include/cef_parser.h"
#include "include/cef_stream.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"
#include "include/wrapper/cef_resource_manager.h"
#include "include/wrapper/cef_stream_resource_handler.h"

namespace client {
namespace extension_util {

namespace {

// Names relative to the resources directory; a path is built in when it equals one of them or lies
// beneath it.
const char* const kBuiltInExtensions[] = {"set_page_color"};

const char kExtensionsPrefix[] = "extensions/";

std::string AsciiLower(std::string value) {
  std::transform(value.begin(), value.end(), value.begin(), [](char c) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return value;
}

// The framework keeps its resources next to the executable.
std::string GetResourcesDir() {
  wchar_t path[MAX_PATH];
  // A result of zero means failure and a result of MAX_PATH means the path was cut off; both give
  // an empty directory.
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return std::string();
  std::wstring dir(path, length);
  const size_t slash = dir.find_last_of(L'\\');
  if (slash == std::wstring::npos)
    return std::string();
  // The result keeps its trailing backslash, so a prefix match in RelativeToResourcesDir leaves no
  // leading separator.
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
  // A missing, unloadable or empty resource all count as failure and leave contents unchanged.
  if (!bytes || size == 0)
    return false;
  contents->assign(static_cast<const char*>(bytes), size);
  return true;
}

void RunManifestCallback(const ManifestCallback& callback,
                         CefRefPtr<CefDictionaryValue> manifest) {
  // Reposts itself to the UI thread when needed, so the callback always runs there.
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(&RunManifestCallback, callback, manifest));
    return;
  }
  callback.Run(manifest);
}

// Serves URLs under one extension origin from the application's resources
// below one name prefix. Runs on the IO thread, as the manager asks.
class BuiltInResourceProvider : public CefResourceManager::Provider {
 public:
  BuiltInResourceProvider(const std::string& origin,
                          const std::string& resource_prefix)
      : origin_(origin), resource_prefix_(resource_prefix) {
    // The prefix is normalized to end in '/', so "extensions/a" and "extensions/a/" name the same
    // resources.
    if (!resource_prefix_.empty() && resource_prefix_.back() != '/')
      resource_prefix_ += '/';
  }

  bool OnRequest(scoped_refptr<CefResourceManager::Request> request) override {
    const std::string url = request->url();
    // Requests outside this origin, or for the bare origin itself, are left to other providers.
    if (url.compare(0, origin_.size(), origin_) != 0)
      return false;
    const std::string relative = url.substr(origin_.size());
    if (relative.empty())
      return false;
    std::string contents;
    if (!LoadBinaryResource(resource_prefix_ + relative, &contents))
      return false;
    CefRefPtr<CefStreamReader> stream = CefStreamReader::CreateForData(
        const_cast<char*>(contents.data()), contents.size());
    if (!stream)
      return false;
    // The mime type comes from the manager's resolver, applied to the full URL.
    request->Continue(new CefStreamResourceHandler(
        request->mime_type_resolver().Run(url), stream));
    return true;
  }

 private:
  const std::string origin_;
  std::string resource_prefix_;
};

}  // namespace

CefRefPtr<CefDictionaryValue> ParseManifest(const std::string& contents,
                                            const std::string& manifest_name) {
  CefString error;
  CefRefPtr<CefValue> value =
      CefParseJSONAndReturnError(contents, JSON_PARSER_RFC, error);
  CefRefPtr<CefDictionaryValue> manifest;
  if (value && value->GetType() == VTYPE_DICTIONARY)
    manifest = value->GetDictionary();
  // Input that is not a JSON object, or is an empty object, is rejected and null is returned; when
  // the parser gave no error text, a generic message is logged instead.
  if (!manifest || manifest->GetSize() == 0) {
    std::string error_text = error.ToString();
    if (error_text.empty())
      error_text = "Incorrectly formatted dictionary contents.";
    LOG(ERROR) << "Failed to parse manifest from " << manifest_name << "; "
               << error_text;
    return nullptr;
  }
  return manifest;
}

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
  // Backslashes become slashes whether or not the prefix was removed.
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

bool IsBuiltInExtension(const std::string& extension_path) {
  const std::string relative = RelativeToResourcesDir(extension_path);
  for (const char* name : kBuiltInExtensions) {
    const std::string built_in(name);
    // Comparing with a trailing slash keeps a sibling such as set_page_color2 from counting as
    // built in.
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
  // The icon path is resolved against the extension's folder on disk; *internal is written only
  // when an icon is declared, so with none the caller's flag keeps its value.
  const std::string icon_path = JoinPath(extension->GetPath().ToString(), icon);
  *internal = IsBuiltInExtension(icon_path);
  return *internal ? BuiltInResourcePath(icon_path) : icon_path;
}

// Joins with exactly one backslash between the parts: "a" and "b" give "a\b", and so do "a\" and
// "\b"; an empty side returns the other side unchanged.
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
  // Reposts itself to the file thread, where the resource is read; the callback is then forwarded
  // to the UI thread, receiving null on any failure.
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

  RunManifestCallback(callback,
                      ParseManifest(manifest_contents, manifest_path));
}

void AddBuiltInExtensionResources(
    CefRefPtr<CefExtension> extension,
    CefRefPtr<CefResourceManager> resource_manager) {
  if (!CefCurrentlyOn(TID_IO)) {
    CefPostTask(TID_IO, base::Bind(&AddBuiltInExtensionResources, extension,
                                   resource_manager));
    return;
  }
  const std::string origin =
      ExtensionOrigin(extension->GetIdentifier().ToString());
  // The provider is registered with order 50 and an empty identifier, and serves every file of the
  // extension's folder from resources below its built-in path.
  resource_manager->AddProvider(
      new BuiltInResourceProvider(
          origin, BuiltInResourcePath(extension->GetPath().ToString())),
      50, std::string());
}

}  // namespace extension_util
}  // namespace client
