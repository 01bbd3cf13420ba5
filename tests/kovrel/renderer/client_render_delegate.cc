#include "tests/kovrel/renderer/client_render_delegate.h"

#include <utility>

#include "include/cef_crash_util.h"

namespace client {

namespace {

// The browser process reads this name and its one bool argument.
const char kFocusedNodeChangedMessage[] = "ClientRenderer.FocusedNodeChanged";

ClientRenderDelegate::FrameworkCalls FrameworkFunctions() {
  ClientRenderDelegate::FrameworkCalls calls;
  calls.crash_reporting_enabled = [] { return CefCrashReportingEnabled(); };
  calls.set_crash_key_value = [](const std::string& key,
                                 const std::string& value) {
    CefSetCrashKeyValue(key, value);
  };
  calls.create_message_router = [](const CefMessageRouterConfig& config) {
    return CefMessageRouterRendererSide::Create(config);
  };
  return calls;
}

}  // namespace

ClientRenderDelegate::ClientRenderDelegate()
    : ClientRenderDelegate(FrameworkFunctions()) {}

ClientRenderDelegate::ClientRenderDelegate(FrameworkCalls calls)
    : calls_(std::move(calls)) {}

void ClientRenderDelegate::OnWebKitInitialized(
    CefRefPtr<ClientAppRenderer> app) {
  if (calls_.crash_reporting_enabled()) {
    // Known values that show up in crash reports of renderer processes, so
    // that crash reporting can be checked end to end.
    static const char* const kCrashKeys[][2] = {
        {"testkey_small1", "value1_small_renderer"},
        {"testkey_small2", "value2_small_renderer"},
        {"testkey_medium1", "value1_medium_renderer"},
        {"testkey_medium2", "value2_medium_renderer"},
        {"testkey_large1", "value1_large_renderer"},
        {"testkey_large2", "value2_large_renderer"},
    };
    for (const auto& entry : kCrashKeys)
      calls_.set_crash_key_value(entry[0], entry[1]);
  }

  // The default function names are the ones the browser side of the client
  // handler listens for.
  CefMessageRouterConfig config;
  message_router_ = calls_.create_message_router(config);
}

void ClientRenderDelegate::OnContextCreated(CefRefPtr<ClientAppRenderer> app,
                                            CefRefPtr<CefBrowser> browser,
                                            CefRefPtr<CefFrame> frame,
                                            CefRefPtr<CefV8Context> context) {
  if (message_router_)
    message_router_->OnContextCreated(browser, frame, context);
}

void ClientRenderDelegate::OnContextReleased(CefRefPtr<ClientAppRenderer> app,
                                             CefRefPtr<CefBrowser> browser,
                                             CefRefPtr<CefFrame> frame,
                                             CefRefPtr<CefV8Context> context) {
  if (message_router_)
    message_router_->OnContextReleased(browser, frame, context);
}

void ClientRenderDelegate::OnFocusedNodeChanged(
    CefRefPtr<ClientAppRenderer> app,
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefRefPtr<CefDOMNode> node) {
  const bool is_editable = node && node->IsEditable();
  if (is_editable == last_node_is_editable_)
    return;
  // Focus can also leave every frame (no frame to send through); the browser
  // process then hears of the change with the next focus in a frame.
  if (!frame)
    return;

  last_node_is_editable_ = is_editable;
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create(kFocusedNodeChangedMessage);
  message->GetArgumentList()->SetBool(0, is_editable);
  frame->SendProcessMessage(PID_BROWSER, message);
}

bool ClientRenderDelegate::OnProcessMessageReceived(
    CefRefPtr<ClientAppRenderer> app,
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefProcessId source_process,
    CefRefPtr<CefProcessMessage> message) {
  // Answers to page queries come back this way.
  return message_router_ && message_router_->OnProcessMessageReceived(
                                browser, frame, source_process, message);
}

}  // namespace client
