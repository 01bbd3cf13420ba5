/*
 * Declares the windowed browser host, which keeps no window handle of its own and reads the
 * browser's handle through its host each time.
 */
#ifndef KOVREL_BROWSER_BROWSER_WINDOW_STD_WIN_H_
#define KOVREL_BROWSER_BROWSER_WINDOW_STD_WIN_H_

#include "tests/kovrel/browser/browser_window.h"

namespace client {

// A windowed browser: the framework's browser is a native child window of
// the root window.
class BrowserWindowStdWin : public BrowserWindow {
 public:
  // Creates the client handler holding startup_url, which CreateBrowser later loads.
  BrowserWindowStdWin(Delegate* delegate, const std::string& startup_url);

  // BrowserWindow methods.
  bool CreateBrowser(CefWindowHandle parent_handle,
                     const CefRect& rect,
                     const CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue> extra_info,
                     CefRefPtr<CefRequestContext> request_context) override;
  // Runs on the framework UI thread, like the base declaration.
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
  CefWindowHandle GetWindowHandle() const override;

 private:
  DISALLOW_COPY_AND_ASSIGN(BrowserWindowStdWin);
};

}  // namespace client

#endif  // KOVREL_BROWSER_BROWSER_WINDOW_STD_WIN_H_
