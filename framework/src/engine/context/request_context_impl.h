// A request context: a storage of the browser process (shared with other
// contexts or not) plus the application's handler for it.

#ifndef KOVREL_FRAMEWORK_ENGINE_REQUEST_CONTEXT_IMPL_H_
#define KOVREL_FRAMEWORK_ENGINE_REQUEST_CONTEXT_IMPL_H_

#include <memory>
#include <string>

#include "engine/context/browser_context.h"
#include "engine/context/preference_store.h"
#include "include/cef_request_context.h"
#include "include/cef_request_context_handler.h"

namespace engine {

class RequestContextImpl : public CefRequestContext {
 public:
  RequestContextImpl(std::shared_ptr<BrowserContext> storage,
                     const CefString& cache_path,
                     CefRefPtr<CefRequestContextHandler> handler,
                     bool is_global);

  // The global context (one object for the process).
  static CefRefPtr<RequestContextImpl> Global();
  // |context| as this framework's object; the global one for null.
  static CefRefPtr<RequestContextImpl> From(
      CefRefPtr<CefRequestContext> context);

  const std::shared_ptr<BrowserContext>& storage() const { return storage_; }

  // Tells the handler, on the UI thread, once the storage exists.
  void AnnounceWhenReady();

  // CefRequestContext:
  bool IsSame(CefRefPtr<CefRequestContext> other) override;
  bool IsSharingWith(CefRefPtr<CefRequestContext> other) override;
  bool IsGlobal() override { return is_global_; }
  CefRefPtr<CefRequestContextHandler> GetHandler() override { return handler_; }
  CefString GetCachePath() override;
  bool HasPreference(const CefString& name) override;
  CefRefPtr<CefValue> GetPreference(const CefString& name) override;
  CefRefPtr<CefDictionaryValue> GetAllPreferences(
      bool include_defaults) override;
  bool CanSetPreference(const CefString& name) override;
  bool SetPreference(const CefString& name,
                     CefRefPtr<CefValue> value,
                     CefString& error) override;
  std::shared_ptr<PreferenceStore> preferences();
  void LoadExtension(const CefString& root_directory,
                     CefRefPtr<CefDictionaryValue> manifest,
                     CefRefPtr<CefExtensionHandler> handler) override;
  bool DidLoadExtension(const CefString& extension_id) override;
  bool HasExtension(const CefString& extension_id) override;
  bool GetExtensions(std::vector<CefString>& extension_ids) override;
  CefRefPtr<CefExtension> GetExtension(const CefString& extension_id) override;
  CefRefPtr<CefMediaRouter> GetMediaRouter() override;

 private:
  const std::shared_ptr<BrowserContext> storage_;
  const CefString cache_path_;  // unused by the global context
  const CefRefPtr<CefRequestContextHandler> handler_;
  const bool is_global_;
  IMPLEMENT_REFCOUNTING(RequestContextImpl);
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_REQUEST_CONTEXT_IMPL_H_
