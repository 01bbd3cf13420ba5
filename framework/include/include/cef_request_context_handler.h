// The application's say over one request context.

#ifndef CEF_INCLUDE_CEF_REQUEST_CONTEXT_HANDLER_H_
#define CEF_INCLUDE_CEF_REQUEST_CONTEXT_HANDLER_H_

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_request.h"
#include "include/cef_resource_request_handler.h"
#include "include/cef_web_plugin.h"

class CefRequestContext;

// What happens to a plug-in a page wants to load.
typedef enum {
  PLUGIN_POLICY_ALLOW,
  // Allowed when it looks important, otherwise the user is asked.
  PLUGIN_POLICY_DETECT_IMPORTANT,
  // Blocked until the user allows it.
  PLUGIN_POLICY_BLOCK,
  // Never loaded.
  PLUGIN_POLICY_DISABLE,
} cef_plugin_policy_t;

class CefRequestContextHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_plugin_policy_t PluginPolicy;

  // The context can be used. UI thread, once per context.
  virtual void OnRequestContextInitialized(
      CefRefPtr<CefRequestContext> request_context) {}

  // Lets the application change |plugin_policy| for a plug-in of a page;
  // true when it did. This framework's browser engine has no plug-ins (PDF
  // documents open in its built-in viewer regardless), so it never asks.
  virtual bool OnBeforePluginLoad(const CefString& mime_type,
                                  const CefString& plugin_url,
                                  bool is_main_frame,
                                  const CefString& top_origin_url,
                                  CefRefPtr<CefWebPluginInfo> plugin_info,
                                  PluginPolicy* plugin_policy) {
    return false;
  }

  // The handler of one request of a browser in this context, or null for
  // the normal answer. Asked on the IO thread for the requests the client's
  // own CefRequestHandler::GetResourceRequestHandler gave no handler for:
  // documents and requests of custom schemes.
  virtual CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      bool is_navigation,
      bool is_download,
      const CefString& request_initiator,
      bool& disable_default_handling) {
    return nullptr;
  }
};

#endif  // CEF_INCLUDE_CEF_REQUEST_CONTEXT_HANDLER_H_
