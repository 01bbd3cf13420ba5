/*
 * Fans each renderer-process callback out to a set of delegates, so that separate page-side
 * concerns live in their own classes. The default constructor fills the set with this
 * application's two delegates, while the other takes a ready-made set. Notification callbacks
 * reach every delegate in the set's pointer order. The load handler and process messages stop at
 * the first delegate that answers.
 */
#include "tests/kovrel/renderer/client_app_renderer.h"

#include <utility>

#include "tests/kovrel/renderer/client_render_delegate.h"
#include "tests/kovrel/renderer/performance_test.h"

namespace client {

ClientAppRenderer::ClientAppRenderer() {
  // CreateDelegates inserts into the still-empty member set, whose reference-counted pointers own
  // the newly created delegates from then on.
  CreateDelegates(delegates_);
}

ClientAppRenderer::ClientAppRenderer(DelegateSet delegates)
    : delegates_(std::move(delegates)) {}

// static
void ClientAppRenderer::CreateDelegates(DelegateSet& delegates) {
  delegates.insert(new ClientRenderDelegate());
  delegates.insert(new performance_test::PerformanceTestDelegate());
}

void ClientAppRenderer::OnWebKitInitialized() {
  // The set orders delegates by address, so their relative order can differ from one run to the
  // next.
  for (auto& delegate : delegates_)
    delegate->OnWebKitInitialized(this);
}

void ClientAppRenderer::OnBrowserCreated(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefDictionaryValue> extra_info) {
  for (auto& delegate : delegates_)
    delegate->OnBrowserCreated(this, browser, extra_info);
}

void ClientAppRenderer::OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) {
  for (auto& delegate : delegates_)
    delegate->OnBrowserDestroyed(this, browser);
}

CefRefPtr<CefLoadHandler> ClientAppRenderer::GetLoadHandler() {
  // The first non-null handler in set order wins; when no delegate supplies one, null is returned.
  for (auto& delegate : delegates_) {
    CefRefPtr<CefLoadHandler> load_handler = delegate->GetLoadHandler(this);
    if (load_handler)
      return load_handler;
  }
  return nullptr;
}

void ClientAppRenderer::OnContextCreated(CefRefPtr<CefBrowser> browser,
                                         CefRefPtr<CefFrame> frame,
                                         CefRefPtr<CefV8Context> context) {
  for (auto& delegate : delegates_)
    delegate->OnContextCreated(this, browser, frame, context);
}

void ClientAppRenderer::OnContextReleased(CefRefPtr<CefBrowser> browser,
                                          CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefV8Context> context) {
  for (auto& delegate : delegates_)
    delegate->OnContextReleased(this, browser, frame, context);
}

void ClientAppRenderer::OnUncaughtException(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefRefPtr<CefV8Context> context,
    CefRefPtr<CefV8Exception> exception,
    CefRefPtr<CefV8StackTrace> stackTrace) {
  for (auto& delegate : delegates_) {
    delegate->OnUncaughtException(this, browser, frame, context, exception,
                                  stackTrace);
  }
}

void ClientAppRenderer::OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser,
                                             CefRefPtr<CefFrame> frame,
                                             CefRefPtr<CefDOMNode> node) {
  for (auto& delegate : delegates_)
    delegate->OnFocusedNodeChanged(this, browser, frame, node);
}

bool ClientAppRenderer::OnProcessMessageReceived(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefProcessId source_process,
    CefRefPtr<CefProcessMessage> message) {
  // A message belongs to one delegate at most.
  for (auto& delegate : delegates_) {
    // Stops at the first delegate that claims the message, so later delegates never see it; false
    // means no delegate handled it.
    if (delegate->OnProcessMessageReceived(this, browser, frame, source_process,
                                           message)) {
      return true;
    }
  }
  return false;
}

}  // namespace client
