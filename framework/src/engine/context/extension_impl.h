// Unpacked extensions loaded into the browser process. Chromium loads them
// from a folder of its own file system (the Windows folder the application
// names, as Wine maps it), gives each its identifier, and serves its pages
// at chrome-extension://<identifier>/, which browsers may show.
//
// Chromium loads an extension for the whole browser process, not for one
// storage: every request context sees it; the context that loaded it is
// remembered as its loader and hears its unloading.

#ifndef KOVREL_FRAMEWORK_ENGINE_CONTEXT_EXTENSION_IMPL_H_
#define KOVREL_FRAMEWORK_ENGINE_CONTEXT_EXTENSION_IMPL_H_

#include <atomic>
#include <string>
#include <vector>

#include "include/cef_extension.h"
#include "include/cef_extension_handler.h"
#include "include/cef_request_context.h"

namespace engine {

class ExtensionImpl : public CefExtension {
 public:
  // Loads the extension in |root_directory|; |handler| hears the outcome
  // on the UI thread. |manifest| stands for its manifest.json when given.
  static void Load(const std::wstring& root_directory,
                   CefRefPtr<CefDictionaryValue> manifest,
                   CefRefPtr<CefExtensionHandler> handler,
                   CefRefPtr<CefRequestContext> loader);

  // Loaded extensions, by identifier; null for one not loaded.
  static CefRefPtr<ExtensionImpl> Find(const std::string& id);
  static std::vector<std::string> LoadedIds();
  // The extension whose page |url| is; null for any other address.
  static CefRefPtr<ExtensionImpl> ForUrl(const std::string& url);

  // CefExtension:
  CefString GetIdentifier() override { return id_; }
  CefString GetPath() override { return path_; }
  CefRefPtr<CefDictionaryValue> GetManifest() override;
  bool IsSame(CefRefPtr<CefExtension> that) override;
  CefRefPtr<CefRequestContext> GetLoaderContext() override;
  bool IsLoaded() override { return loaded_; }
  void Unload() override;

 private:
  ExtensionImpl(const std::string& id,
                const std::wstring& path,
                CefRefPtr<CefDictionaryValue> manifest,
                CefRefPtr<CefExtensionHandler> handler,
                CefRefPtr<CefRequestContext> loader);

  const std::string id_;
  const std::wstring path_;
  const CefRefPtr<CefDictionaryValue> manifest_;
  const CefRefPtr<CefExtensionHandler> handler_;
  CefRefPtr<CefRequestContext> loader_;  // dropped once unloaded
  std::atomic<bool> loaded_{true};
  std::atomic<bool> unloading_{false};
  IMPLEMENT_REFCOUNTING(ExtensionImpl);
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_CONTEXT_EXTENSION_IMPL_H_
