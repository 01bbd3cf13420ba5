#include "tests/kovrel/browser/browser_window.h"

#include "include/base/cef_logging.h"
#include "tests/kovrel/browser/main_message_loop.h"

namespace client {

namespace {

void RequireMainThread() {
  DCHECK(!MainMessageLoop::Get() ||
         MainMessageLoop::Get()->RunsTasksOnCurrentThread());
}

}  // namespace

BrowserWindow::BrowserWindow(Delegate* delegate)
    : delegate_(delegate), is_closing_(false) {
  DCHECK(delegate_);
}

BrowserWindow::~BrowserWindow() {
  // Normally the handler was detached when the browser closed. A browser
  // window torn down earlier (its root window went while the browser was
  // still on its way) must not be called back either.
  if (client_handler_)
    client_handler_->DetachDelegate();
}

void BrowserWindow::SetDeviceScaleFactor(float device_scale_factor) {}

float BrowserWindow::GetDeviceScaleFactor() const {
  return 1.0f;
}

CefRefPtr<CefBrowser> BrowserWindow::GetBrowser() const {
  RequireMainThread();
  return browser_;
}

bool BrowserWindow::IsClosing() const {
  RequireMainThread();
  return is_closing_;
}

void BrowserWindow::OnBrowserCreated(CefRefPtr<CefBrowser> browser) {
  RequireMainThread();
  DCHECK(!browser_);
  browser_ = browser;
  delegate_->OnBrowserCreated(browser);
}

void BrowserWindow::OnBrowserClosing(CefRefPtr<CefBrowser> browser) {
  RequireMainThread();
  is_closing_ = true;
  delegate_->OnBrowserWindowClosing();
}

void BrowserWindow::OnBrowserClosed(CefRefPtr<CefBrowser> browser) {
  RequireMainThread();
  browser_ = nullptr;

  // Late notifications for this browser must not reach a root window that
  // is about to go.
  client_handler_->DetachDelegate();
  client_handler_ = nullptr;

  // May delete this object.
  delegate_->OnBrowserWindowDestroyed();
}

void BrowserWindow::OnSetAddress(const std::string& url) {
  RequireMainThread();
  delegate_->OnSetAddress(url);
}

void BrowserWindow::OnSetTitle(const std::string& title) {
  RequireMainThread();
  delegate_->OnSetTitle(title);
}

void BrowserWindow::OnSetFavicon(CefRefPtr<CefImage> image) {}

void BrowserWindow::OnSetFullscreen(bool fullscreen) {
  RequireMainThread();
  delegate_->OnSetFullscreen(fullscreen);
}

void BrowserWindow::OnAutoResize(const CefSize& new_size) {
  RequireMainThread();
  delegate_->OnAutoResize(new_size);
}

void BrowserWindow::OnSetLoadingState(bool is_loading,
                                      bool can_go_back,
                                      bool can_go_forward) {
  RequireMainThread();
  delegate_->OnSetLoadingState(is_loading, can_go_back, can_go_forward);
}

void BrowserWindow::OnSetDraggableRegions(
    const std::vector<CefDraggableRegion>& regions) {
  RequireMainThread();
  delegate_->OnSetDraggableRegions(regions);
}

void BrowserWindow::OnTakeFocus(bool next) {}

void BrowserWindow::OnBeforeContextMenu(CefRefPtr<CefMenuModel> model) {}

}  // namespace client
