#ifndef KOVREL_BROWSER_BROWSER_WINDOW_H_
#define KOVREL_BROWSER_BROWSER_WINDOW_H_

#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "tests/kovrel/browser/client_handler.h"

namespace client {

// Hosts one browser for a root window: creates it, positions and shows it,
// and turns the browser client's notifications into calls on the root
// window. Everything but GetPopupConfig runs on the main thread.
class BrowserWindow : public ClientHandler::Delegate {
 public:
  // Implemented by the root window. Main thread.
  class Delegate {
   public:
    virtual void OnBrowserCreated(CefRefPtr<CefBrowser> browser) = 0;
    // The browser agreed to close.
    virtual void OnBrowserWindowClosing() {}
    // The browser is gone; the root window may delete this object now, and
    // nothing touches it after this call.
    virtual void OnBrowserWindowDestroyed() = 0;
    virtual void OnSetAddress(const std::string& url) = 0;
    virtual void OnSetTitle(const std::string& title) = 0;
    virtual void OnSetFullscreen(bool fullscreen) = 0;
    virtual void OnAutoResize(const CefSize& new_size) = 0;
    virtual void OnSetLoadingState(bool is_loading,
                                   bool can_go_back,
                                   bool can_go_forward) = 0;
    virtual void OnSetDraggableRegions(
        const std::vector<CefDraggableRegion>& regions) = 0;

   protected:
    virtual ~Delegate() {}
  };

  // ClientHandler::Delegate methods.
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserClosing(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserClosed(CefRefPtr<CefBrowser> browser) override;
  void OnSetAddress(const std::string& url) override;
  void OnSetTitle(const std::string& title) override;
  void OnSetFavicon(CefRefPtr<CefImage> image) override;
  void OnSetFullscreen(bool fullscreen) override;
  void OnAutoResize(const CefSize& new_size) override;
  void OnSetLoadingState(bool is_loading,
                         bool can_go_back,
                         bool can_go_forward) override;
  void OnSetDraggableRegions(
      const std::vector<CefDraggableRegion>& regions) override;
  void OnTakeFocus(bool next) override;
  void OnBeforeContextMenu(CefRefPtr<CefMenuModel> model) override;

  ~BrowserWindow() override;

  // Asks for the browser; it arrives later through OnBrowserCreated. Returns
  // false when the request itself failed: no browser will come.
  virtual bool CreateBrowser(CefWindowHandle parent_handle,
                             const CefRect& rect,
                             const CefBrowserSettings& settings,
                             CefRefPtr<CefDictionaryValue> extra_info,
                             CefRefPtr<CefRequestContext> request_context) = 0;

  // Fills in how the framework is to create a popup's browser, under
  // |temp_handle| until its root window exists. Framework UI thread.
  virtual void GetPopupConfig(CefWindowHandle temp_handle,
                              CefWindowInfo& windowInfo,
                              CefRefPtr<CefClient>& client,
                              CefBrowserSettings& settings) = 0;

  // Moves a popup's browser into its root window |parent_handle| and shows
  // it there.
  virtual void ShowPopup(CefWindowHandle parent_handle,
                         int x,
                         int y,
                         size_t width,
                         size_t height) = 0;

  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetBounds(int x, int y, size_t width, size_t height) = 0;
  virtual void SetFocus(bool focus) = 0;

  virtual void SetDeviceScaleFactor(float device_scale_factor);
  virtual float GetDeviceScaleFactor() const;

  // The browser's native window, or null before it exists and after it
  // closed.
  virtual CefWindowHandle GetWindowHandle() const = 0;

  CefRefPtr<CefBrowser> GetBrowser() const;

  // Whether the browser agreed to close.
  bool IsClosing() const;

 protected:
  explicit BrowserWindow(Delegate* delegate);

  Delegate* delegate_;
  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<ClientHandler> client_handler_;
  bool is_closing_;

 private:
  DISALLOW_COPY_AND_ASSIGN(BrowserWindow);
};

}  // namespace client

#endif  // KOVREL_BROWSER_BROWSER_WINDOW_H_
