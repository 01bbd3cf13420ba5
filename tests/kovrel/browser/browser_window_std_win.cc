/*
 * Hosts a windowed browser whose native window the framework makes as a child of the given parent.
 * No handle is stored here: each operation looks the window up through the browser host, so all of
 * them do nothing before OnBrowserCreated and after OnBrowserClosed clears the browser. Popups
 * start as zero-sized children of a temporary window and are moved into their root window by
 * ShowPopup.
 */
#include "tests/kovrel/browser/browser_window_std_win.h"

#include "include/base/cef_logging.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/client_handler_std.h"

namespace client {

namespace {

// Shared by normal and popup browsers, so both are visible, clipped children that take part in tab
// order.
const DWORD kChildStyle =
    WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE;

// True when the window carries WS_EX_NOACTIVATE in its extended style.
bool HasNoActivate(HWND hwnd) {
  return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0;
}

}  // namespace

BrowserWindowStdWin::BrowserWindowStdWin(Delegate* delegate,
                                         const std::string& startup_url)
    : BrowserWindow(delegate) {
  client_handler_ = new StdClientHandler(this, startup_url);
}

bool BrowserWindowStdWin::CreateBrowser(
    CefWindowHandle parent_handle,
    const CefRect& rect,
    const CefBrowserSettings& settings,
    CefRefPtr<CefDictionaryValue> extra_info,
    CefRefPtr<CefRequestContext> request_context) {
  CefWindowInfo window_info;
  window_info.style = kChildStyle;
  window_info.parent_window = parent_handle;
  window_info.x = rect.x;
  window_info.y = rect.y;
  window_info.width = rect.width;
  window_info.height = rect.height;
  // A window that may not take activation gets a browser that may not either.
  if (parent_handle && HasNoActivate(parent_handle))
    window_info.ex_style |= WS_EX_NOACTIVATE;

  // The handler serves as the client, so its notifications come back here through the delegate
  // methods.
  const bool requested = CefBrowserHost::CreateBrowser(
      window_info, client_handler_, client_handler_->startup_url(), settings,
      extra_info, request_context);
  // False means no browser will come; the caller learns of it only through the return value.
  if (!requested)
    LOG(ERROR) << "The browser for " << client_handler_->startup_url()
               << " could not be created.";
  return requested;
}

void BrowserWindowStdWin::GetPopupConfig(CefWindowHandle temp_handle,
                                         CefWindowInfo& windowInfo,
                                         CefRefPtr<CefClient>& client,
                                         CefBrowserSettings& settings) {
  CEF_REQUIRE_UI_THREAD();

  windowInfo.style = kChildStyle;
  // Zero size until ShowPopup gives the popup its real bounds.
  windowInfo.parent_window = temp_handle;
  windowInfo.x = 0;
  windowInfo.y = 0;
  windowInfo.width = 0;
  windowInfo.height = 0;
  // Hidden under the temporary window, the popup must not steal activation.
  windowInfo.ex_style |= WS_EX_NOACTIVATE;

  client = client_handler_;
}

void BrowserWindowStdWin::ShowPopup(CefWindowHandle parent_handle,
                                    int x,
                                    int y,
                                    size_t width,
                                    size_t height) {
  HWND hwnd = GetWindowHandle();
  if (!hwnd)
    return;
  // Reparented before being positioned, so x and y are read relative to the new root window.
  SetParent(hwnd, parent_handle);
  SetWindowPos(hwnd, nullptr, x, y, static_cast<int>(width),
               static_cast<int>(height), SWP_NOZORDER | SWP_NOACTIVATE);
  // A parent that may not take activation gets a popup shown without activation.
  ShowWindow(hwnd, HasNoActivate(parent_handle) ? SW_SHOWNOACTIVATE : SW_SHOW);
}

void BrowserWindowStdWin::Show() {
  HWND hwnd = GetWindowHandle();
  // Already visible windows are left alone, so repeated calls cost nothing.
  if (hwnd && !IsWindowVisible(hwnd))
    ShowWindow(hwnd, SW_SHOW);
}

void BrowserWindowStdWin::Hide() {
  HWND hwnd = GetWindowHandle();
  if (!hwnd)
    return;
  // Shrunk rather than hidden: the page keeps running as if it were shown,
  // and comes back at once when the root window is restored.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void BrowserWindowStdWin::SetBounds(int x, int y, size_t width, size_t height) {
  HWND hwnd = GetWindowHandle();
  if (hwnd) {
    SetWindowPos(hwnd, nullptr, x, y, static_cast<int>(width),
                 static_cast<int>(height), SWP_NOZORDER);
  }
}

void BrowserWindowStdWin::SetFocus(bool focus) {
  // Unlike the off-screen host, both gaining and losing focus are passed to the browser.
  if (browser_)
    browser_->GetHost()->SetFocus(focus);
}

CefWindowHandle BrowserWindowStdWin::GetWindowHandle() const {
  // Null before the browser exists and after OnBrowserClosed resets browser_.
  return browser_ ? browser_->GetHost()->GetWindowHandle() : nullptr;
}

}  // namespace client
