#ifndef KOVREL_BROWSER_BROWSER_WINDOW_OSR_WIN_H_
#define KOVREL_BROWSER_BROWSER_WINDOW_OSR_WIN_H_

#include "tests/kovrel/browser/browser_window.h"
#include "tests/kovrel/browser/osr_window_win.h"

namespace client {

// An off-screen browser: the framework paints into memory and the
// application shows the pixels in a window of its own (OsrWindowWin).
class BrowserWindowOsrWin : public BrowserWindow, public OsrWindowOwner {
 public:
  BrowserWindowOsrWin(BrowserWindow::Delegate* delegate,
                      const std::string& startup_url,
                      const OsrRendererSettings& settings);
  ~BrowserWindowOsrWin() override;

  // BrowserWindow methods.
  bool CreateBrowser(CefWindowHandle parent_handle,
                     const CefRect& rect,
                     const CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue> extra_info,
                     CefRefPtr<CefRequestContext> request_context) override;
  void GetPopupConfig(CefWindowHandle temp_handle,
                      CefWindowInfo& windowInfo,
                      CefRefPtr<CefClient>& client,
                      CefBrowserSettings& settings) override;
  void ShowPopup(CefWindowHandle parent_handle,
                 int x,
                 int y,
                 size_t width,
                 size_t height) override;
  void Show() override;
  void Hide() override;
  void SetBounds(int x, int y, size_t width, size_t height) override;
  void SetFocus(bool focus) override;
  void SetDeviceScaleFactor(float device_scale_factor) override;
  float GetDeviceScaleFactor() const override;
  CefWindowHandle GetWindowHandle() const override;

  // ClientHandler::Delegate methods.
  void OnBrowserClosed(CefRefPtr<CefBrowser> browser) override;

  // OsrWindowOwner methods.
  void OnNativeWindowCreated(HWND hwnd) override;

 private:
  const OsrRendererSettings settings_;
  // Dropped when the browser is gone; the window object then dies on the
  // UI thread.
  scoped_refptr<OsrWindowWin> osr_window_;
  // Written on the main thread only.
  HWND osr_hwnd_;
  float device_scale_factor_;

  DISALLOW_COPY_AND_ASSIGN(BrowserWindowOsrWin);
};

}  // namespace client

#endif  // KOVREL_BROWSER_BROWSER_WINDOW_OSR_WIN_H_
