/*
 * Loads unpacked extensions through the browser-target session and keeps a process-wide map from
 * Chromium's identifier to each ExtensionImpl. Load converts the folder to a host path and reads
 * manifest.json when no manifest is given. It then sends LoadUnpacked and, on success, records the
 * new object and tells the handler on the UI thread. Find, LoadedIds and ForUrl read that map
 * under g_mutex. Unload sends Uninstall and, once Chromium agrees, removes the entry, drops the
 * loader and tells the handler.
 */
#include "engine/context/extension_impl.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "cdp/extensions.h"
#include "chromium/chromium_process.h"
#include "engine/browser/engine_channel.h"
#include "engine/ui_task.h"
#include "include/base/cef_logging.h"
#include "include/cef_parser.h"

namespace engine {

namespace {

const char kExtensionScheme[] = "chrome-extension://";

// Guards the map from Loaded() and each extension's loader_, which Unload clears from whichever
// thread hears Chromium's reply.
std::mutex g_mutex;
std::map<std::string, CefRefPtr<ExtensionImpl>>& Loaded() {
  // Allocated once and never freed, so lookups made during process shutdown still find a map.
  static auto* loaded = new std::map<std::string, CefRefPtr<ExtensionImpl>>;
  return *loaded;
}

// Reports a load failure on the UI thread; with a null handler nothing is reported.
void Fail(CefRefPtr<CefExtensionHandler> handler, cef_errorcode_t code) {
  if (handler)
    PostTo(TID_UI, [handler, code] { handler->OnExtensionLoadFailed(code); });
}

// The folder's manifest.json as a dictionary; null when it cannot be read
// or is not a JSON object.
CefRefPtr<CefDictionaryValue> ReadManifest(const std::wstring& folder,
                                           std::string* error) {
  std::wstring file = folder;
  if (!file.empty() && file.back() != L'\\' && file.back() != L'/')
    file += L'\\';
  file += L"manifest.json";
  FILE* f = _wfopen(file.c_str(), L"rb");
  if (!f) {
    *error = "it has no manifest.json";
    return nullptr;
  }
  std::string text;
  char buffer[4096];
  size_t got;
  // A manifest is small; a huge file is not one.
  while ((got = fread(buffer, 1, sizeof(buffer), f)) > 0 &&
         text.size() < (1u << 20)) {
    text.append(buffer, got);
  }
  fclose(f);
  CefString parse_error;
  // RFC mode parses strict JSON; parse_error receives the parser's message, which goes into the
  // logged reason.
  CefRefPtr<CefValue> value =
      CefParseJSONAndReturnError(text, JSON_PARSER_RFC, parse_error);
  if (!value || value->GetType() != VTYPE_DICTIONARY) {
    *error = "its manifest.json is not a JSON object (" +
             parse_error.ToString() + ")";
    return nullptr;
  }
  return value->GetDictionary();
}

}  // namespace

ExtensionImpl::ExtensionImpl(const std::string& id,
                             const std::wstring& path,
                             CefRefPtr<CefDictionaryValue> manifest,
                             CefRefPtr<CefExtensionHandler> handler,
                             CefRefPtr<CefRequestContext> loader)
    : id_(id),
      path_(path),
      manifest_(manifest),
      handler_(handler),
      loader_(loader) {}

void ExtensionImpl::Load(const std::wstring& root_directory,
                         CefRefPtr<CefDictionaryValue> manifest,
                         CefRefPtr<CefExtensionHandler> handler,
                         CefRefPtr<CefRequestContext> loader) {
  // Chromium reads the folder from its own file system, so the Windows path is converted first; an
  // empty result means there is no counterpart there.
  const std::string host_path =
      chromium::ChromiumProcess::ToHostPath(root_directory);
  if (host_path.empty()) {
    LOG(ERROR) << "The extension folder cannot be reached by the browser "
                  "engine; it was not loaded.";
    Fail(handler, ERR_FILE_NOT_FOUND);
    return;
  }
  // A manifest passed by the caller is used as it is, and the folder's manifest.json is not read.
  if (!manifest) {
    std::string error;
    manifest = ReadManifest(root_directory, &error);
    if (!manifest) {
      LOG(ERROR) << "The extension in " << host_path
                 << " was not loaded: " << error << ".";
      Fail(handler, ERR_FILE_NOT_FOUND);
      return;
    }
  }
  // Without a channel to the browser process no request can be sent.
  if (!EngineChannel()) {
    Fail(handler, ERR_FAILED);
    return;
  }
  BrowserTargetSession().SendToBrowser(
      cdp::extensions::LoadUnpacked{host_path},
      [root_directory, manifest, handler, loader,
       host_path](const cdp::Response<cdp::extensions::LoadUnpackedResult>& r) {
        if (!r.ok) {
          LOG(ERROR) << "Chromium did not load the extension in " << host_path
                     << ": " << r.error_message;
          Fail(handler, ERR_FAILED);
          return;
        }
        // The manifest is copied, so later changes the caller makes to the dictionary it passed do
        // not reach GetManifest.
        CefRefPtr<ExtensionImpl> extension =
            new ExtensionImpl(r.result.id, root_directory,
                              manifest->Copy(false), handler, loader);
        {
          std::lock_guard<std::mutex> lock(g_mutex);
          // A later load that gets the same identifier replaces the earlier object in the map.
          Loaded()[r.result.id] = extension;
        }
        if (handler) {
          PostTo(TID_UI, [handler, extension] {
            handler->OnExtensionLoaded(extension);
          });
        }
      });
}

CefRefPtr<ExtensionImpl> ExtensionImpl::Find(const std::string& id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto found = Loaded().find(id);
  return found == Loaded().end() ? nullptr : found->second;
}

std::vector<std::string> ExtensionImpl::LoadedIds() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> ids;
  for (const auto& entry : Loaded())
    ids.push_back(entry.first);
  return ids;
}

CefRefPtr<ExtensionImpl> ExtensionImpl::ForUrl(const std::string& url) {
  const std::string scheme = kExtensionScheme;
  if (url.compare(0, scheme.size(), scheme) != 0)
    return nullptr;
  const size_t end = url.find('/', scheme.size());
  return Find(url.substr(scheme.size(), end == std::string::npos
                                            ? std::string::npos
                                            : end - scheme.size()));
}

CefRefPtr<CefDictionaryValue> ExtensionImpl::GetManifest() {
  // A copy: the application may change what it is given.
  return manifest_ ? manifest_->Copy(false) : nullptr;
}

bool ExtensionImpl::IsSame(CefRefPtr<CefExtension> that) {
  // Compares objects, not identifiers: two objects made for the same identifier are not the same.
  return that && that.get() == this;
}

CefRefPtr<CefRequestContext> ExtensionImpl::GetLoaderContext() {
  // Read under g_mutex because Unload clears loader_ from the thread that hears Chromium's reply.
  std::lock_guard<std::mutex> lock(g_mutex);
  return loader_;
}

void ExtensionImpl::Unload() {
  // Nothing happens once unloaded. The exchange lets only one unload be in flight; the flag stays
  // set after success and is cleared on failure.
  if (!loaded_ || unloading_.exchange(true))
    return;
  // self keeps the object alive through the reply, even after its map entry, possibly the last
  // other reference, is erased.
  CefRefPtr<ExtensionImpl> self(this);
  auto finish = [self] {
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      Loaded().erase(self->id_);
      self->loader_ = nullptr;
    }
    self->loaded_ = false;
    if (self->handler_) {
      PostTo(TID_UI,
             [self] { self->handler_->OnExtensionUnloaded(self.get()); });
    }
  };
  if (!EngineChannel()) {
    finish();  // the browser process, and the extension with it, is gone
    return;
  }
  BrowserTargetSession().SendToBrowser(
      cdp::extensions::Uninstall{id_},
      [self, finish](const cdp::Response<cdp::Empty>& r) {
        if (!r.ok) {
          LOG(ERROR) << "Chromium did not unload extension " << self->id_
                     << ": " << r.error_message;
          // The extension stays loaded and listed; clearing the flag lets a later Unload try
          // again.
          self->unloading_ = false;
          return;
        }
        finish();
      });
}

}  // namespace engine
