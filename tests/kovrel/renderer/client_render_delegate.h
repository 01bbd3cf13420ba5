#ifndef KOVREL_RENDERER_CLIENT_RENDER_DELEGATE_H_
#define KOVREL_RENDERER_CLIENT_RENDER_DELEGATE_H_

#include <functional>
#include <string>

#include "include/wrapper/cef_message_router.h"
#include "tests/kovrel/renderer/client_app_renderer.h"

namespace client {

// The renderer side of this application's pages: the page query channel
// (window.cefQuery), the editability of the focused element as the browser
// process needs it for keyboard handling, and test crash keys.
class ClientRenderDelegate : public ClientAppRenderer::Delegate {
 public:
  // The framework calls the delegate makes when the script engine is ready;
  // tests replace them to observe the calls.
  struct FrameworkCalls {
    std::function<bool()> crash_reporting_enabled;
    std::function<void(const std::string& key, const std::string& value)>
        set_crash_key_value;
    std::function<CefRefPtr<CefMessageRouterRendererSide>(
        const CefMessageRouterConfig& config)>
        create_message_router;
  };

  // Uses the framework's own functions.
  ClientRenderDelegate();
  explicit ClientRenderDelegate(FrameworkCalls calls);

  // ClientAppRenderer::Delegate methods.
  void OnWebKitInitialized(CefRefPtr<ClientAppRenderer> app) override;
  void OnContextCreated(CefRefPtr<ClientAppRenderer> app,
                        CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;
  void OnContextReleased(CefRefPtr<ClientAppRenderer> app,
                         CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  void OnFocusedNodeChanged(CefRefPtr<ClientAppRenderer> app,
                            CefRefPtr<CefBrowser> browser,
                            CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefDOMNode> node) override;
  bool OnProcessMessageReceived(CefRefPtr<ClientAppRenderer> app,
                                CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;

 private:
  const FrameworkCalls calls_;

  // Whether the browser process was last told that an editable node has the
  // focus; it starts out believing none has.
  bool last_node_is_editable_ = false;

  // Null until the script engine is ready.
  CefRefPtr<CefMessageRouterRendererSide> message_router_;

  IMPLEMENT_REFCOUNTING(ClientRenderDelegate);
  DISALLOW_COPY_AND_ASSIGN(ClientRenderDelegate);
};

}  // namespace client

#endif  // KOVREL_RENDERER_CLIENT_RENDER_DELEGATE_H_
