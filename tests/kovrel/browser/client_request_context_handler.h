/*
 * Declares a single class that is both a request context handler and an extension handler. The
 * same object can therefore be attached to a context and passed to extension loads on it. It holds
 * no fields, is reference-counted, and cannot be copied.
 */
#ifndef KOVREL_BROWSER_CLIENT_REQUEST_CONTEXT_HANDLER_H_
#define KOVREL_BROWSER_CLIENT_REQUEST_CONTEXT_HANDLER_H_

#include "include/cef_extension_handler.h"
#include "include/cef_request_context_handler.h"

namespace client {

// Attached to every request context the root window manager creates: loads
// the extensions named on the command line once the context is ready, lets
// PDF documents open in the built-in viewer, and answers the engine's
// questions about extensions.
class ClientRequestContextHandler : public CefRequestContextHandler,
                                    public CefExtensionHandler {
 public:
  // Holds no state, so construction does nothing.
  ClientRequestContextHandler();

  // CefRequestContextHandler methods.
  void OnRequestContextInitialized(
      CefRefPtr<CefRequestContext> request_context) override;
  // Switches application/pdf to the allow policy and returns true only when it changed the policy.
  bool OnBeforePluginLoad(const CefString& mime_type,
                          const CefString& plugin_url,
                          bool is_main_frame,
                          const CefString& top_origin_url,
                          CefRefPtr<CefWebPluginInfo> plugin_info,
                          PluginPolicy* plugin_policy) override;
  // Always returns null.
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      bool is_navigation,
      bool is_download,
      const CefString& request_initiator,
      bool& disable_default_handling) override;

  // CefExtensionHandler methods.
  void OnExtensionLoadFailed(cef_errorcode_t result) override;
  // Forwards the extension to the root window manager when one exists.
  void OnExtensionLoaded(CefRefPtr<CefExtension> extension) override;
  // Does nothing on unload.
  void OnExtensionUnloaded(CefRefPtr<CefExtension> extension) override;
  // Always false.
  bool OnBeforeBackgroundBrowser(CefRefPtr<CefExtension> extension,
                                 const CefString& url,
                                 CefRefPtr<CefClient>& client,
                                 CefBrowserSettings& settings) override;
  // Always false, so browsers opened by extensions keep the window info, client and settings they
  // were given.
  bool OnBeforeBrowser(CefRefPtr<CefExtension> extension,
                       CefRefPtr<CefBrowser> browser,
                       CefRefPtr<CefBrowser> active_browser,
                       int index,
                       const CefString& url,
                       bool active,
                       CefWindowInfo& windowInfo,
                       CefRefPtr<CefClient>& client,
                       CefBrowserSettings& settings) override;
  // The manager's active browser, or null with a logged warning.
  CefRefPtr<CefBrowser> GetActiveBrowser(CefRefPtr<CefExtension> extension,
                                         CefRefPtr<CefBrowser> browser,
                                         bool include_incognito) override;
  // Always true.
  bool CanAccessBrowser(CefRefPtr<CefExtension> extension,
                        CefRefPtr<CefBrowser> browser,
                        bool include_incognito,
                        CefRefPtr<CefBrowser> target_browser) override;
  // Always false.
  bool GetExtensionResource(
      CefRefPtr<CefExtension> extension,
      CefRefPtr<CefBrowser> browser,
      const CefString& file,
      CefRefPtr<CefGetExtensionResourceCallback> callback) override;

 private:
  // The object is deleted when its last CefRefPtr is released.
  IMPLEMENT_REFCOUNTING(ClientRequestContextHandler);
  DISALLOW_COPY_AND_ASSIGN(ClientRequestContextHandler);
};

}  // namespace client

#endif  // KOVREL_BROWSER_CLIENT_REQUEST_CONTEXT_HANDLER_H_
