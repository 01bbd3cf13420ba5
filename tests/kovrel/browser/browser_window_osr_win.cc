/*
 * Runs an off-screen browser through an OsrWindowWin object made in the constructor and shared
 * with the OsrClientHandler. CreateBrowser hands the request to that window object, which makes
 * its native window and then the browser. The native handle arrives later through
 * OnNativeWindowCreated, so GetWindowHandle is null until then and again after OnBrowserClosed.
 * Show, Hide, SetBounds, SetFocus, ShowPopup and scale changes are forwarded to the window object
 * while it is held and do nothing once OnBrowserClosed has dropped it.
 */
#include "tests/kovrel/browser/browser_window_osr_win.h"

#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/osr_client_handler.h"

namespace client {

namespace {

// Outside this range the page would be unreadable or absurdly large.
const float kMinDeviceScaleFactor = 1.0f;
// Requests below or above these bounds are ignored by SetDeviceScaleFactor rather than clamped.
const float kMaxDeviceScaleFactor = 4.0f;

}  // namespace

BrowserWindowOsrWin::BrowserWindowOsrWin(BrowserWindow::Delegate* delegate,
                                         const std::string& startup_url,
                                         const OsrRendererSettings& settings)
    : BrowserWindow(delegate),
      settings_(settings),
      osr_hwnd_(nullptr),
      device_scale_factor_(0) {
  // The window object comes first because the handler's constructor is given its pointer.
  osr_window_ = new OsrWindowWin(this, settings);
  client_handler_ = new OsrClientHandler(this, osr_window_.get(), startup_url);
}

BrowserWindowOsrWin::~BrowserWindowOsrWin() {
  // Torn down before its browser closed (the root window went first): the
  // window object may outlive this one and must not call back.
  if (osr_window_)
    osr_window_->DetachOwner();
}

bool BrowserWindowOsrWin::CreateBrowser(
    CefWindowHandle parent_handle,
    const CefRect& rect,
    const CefBrowserSettings& settings,
    CefRefPtr<CefDictionaryValue> extra_info,
    CefRefPtr<CefRequestContext> request_context) {
  // CefRect holds a size, RECT the far corner: x 10, width 640 gives left 10 and right 650.
  const RECT wnd_rect = {rect.x, rect.y, rect.x + rect.width,
                         rect.y + rect.height};
  // Asynchronous: the window is made on the UI thread, then the browser.
  osr_window_->CreateBrowser(parent_handle, wnd_rect, client_handler_, settings,
                             extra_info, request_context,
                             client_handler_->startup_url());
  // True even though the browser only comes later; nothing here can fail the request.
  return true;
}

void BrowserWindowOsrWin::GetPopupConfig(CefWindowHandle temp_handle,
                                         CefWindowInfo& windowInfo,
                                         CefRefPtr<CefClient>& client,
                                         CefBrowserSettings& settings) {
  CEF_REQUIRE_UI_THREAD();

  windowInfo.SetAsWindowless(temp_handle);
  // Hidden under the temporary window, the popup must not steal activation.
  windowInfo.ex_style |= WS_EX_NOACTIVATE;
  // Both flags come from the renderer settings given at construction, so popups render the same
  // way as the main browser.
  windowInfo.shared_texture_enabled = settings_.shared_texture_enabled;
  windowInfo.external_begin_frame_enabled =
      settings_.external_begin_frame_enabled;

  // The popup shares this handler, so its notifications reach this object too.
  client = client_handler_;
}

void BrowserWindowOsrWin::ShowPopup(CefWindowHandle parent_handle,
                                    int x,
                                    int y,
                                    size_t width,
                                    size_t height) {
  if (osr_window_)
    osr_window_->ShowPopup(parent_handle, x, y, width, height);
}

void BrowserWindowOsrWin::Show() {
  if (osr_window_)
    osr_window_->Show();
}

void BrowserWindowOsrWin::Hide() {
  if (osr_window_)
    osr_window_->Hide();
}

void BrowserWindowOsrWin::SetBounds(int x, int y, size_t width, size_t height) {
  if (osr_window_)
    osr_window_->SetBounds(x, y, width, height);
}

void BrowserWindowOsrWin::SetFocus(bool focus) {
  // Losing focus is not forwarded; only SetFocus(true) reaches the window object.
  if (osr_window_ && focus)
    osr_window_->SetFocus();
}

void BrowserWindowOsrWin::SetDeviceScaleFactor(float device_scale_factor) {
  // Repeats and out-of-range values change nothing: 2.0 sent twice updates once, 0.5 or 5.0 never.
  // The stored value starts at 0, so the first value in range always goes through, and
  // GetDeviceScaleFactor returns 0 until then.
  if (device_scale_factor == device_scale_factor_ ||
      device_scale_factor < kMinDeviceScaleFactor ||
      device_scale_factor > kMaxDeviceScaleFactor) {
    return;
  }
  device_scale_factor_ = device_scale_factor;
  if (osr_window_)
    osr_window_->SetDeviceScaleFactor(device_scale_factor);
}

float BrowserWindowOsrWin::GetDeviceScaleFactor() const {
  return device_scale_factor_;
}

CefWindowHandle BrowserWindowOsrWin::GetWindowHandle() const {
  return osr_hwnd_;
}

void BrowserWindowOsrWin::OnBrowserClosed(CefRefPtr<CefBrowser> browser) {
  // The window destroyed itself in its close sequence.
  osr_window_ = nullptr;
  // Cleared before the base call, which may delete this object through the delegate.
  osr_hwnd_ = nullptr;
  BrowserWindow::OnBrowserClosed(browser);
}

void BrowserWindowOsrWin::OnNativeWindowCreated(HWND hwnd) {
  // Called by the window object once its native window exists; GetWindowHandle returns null before
  // that.
  osr_hwnd_ = hwnd;
}

}  // namespace client
