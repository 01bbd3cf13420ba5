#ifndef KOVREL_BROWSER_ROOT_WINDOW_VIEWS_H_
#define KOVREL_BROWSER_ROOT_WINDOW_VIEWS_H_

#include <memory>
#include <string>
#include <vector>

#include "tests/kovrel/browser/client_handler.h"
#include "tests/kovrel/browser/root_window.h"
#include "tests/kovrel/browser/root_window_close_state.h"
#include "tests/kovrel/browser/views_window.h"

namespace client {

// The root window built with the framework's Views toolkit: owns the client
// handler of its browser, creates the ViewsWindow and is its delegate, and
// turns the handler's notifications into calls on that window.
//
// Views work runs on the framework UI thread and the manager's and the
// handler's on the main thread; every crossing is posted with a reference
// to this window. With the standard message loop the two are one thread.
class RootWindowViews : public RootWindow,
                        public ClientHandler::Delegate,
                        public ViewsWindowDelegate {
 public:
  RootWindowViews();

  // RootWindow methods.
  void Init(RootWindow::Delegate* delegate,
            std::unique_ptr<RootWindowConfig> config,
            const CefBrowserSettings& settings) override;
  void InitAsPopup(RootWindow::Delegate* delegate,
                   bool with_controls,
                   bool with_osr,
                   const CefPopupFeatures& popup_features,
                   CefWindowInfo& window_info,
                   CefRefPtr<CefClient>& client,
                   CefBrowserSettings& settings) override;
  void Show(ShowMode mode) override;
  void Hide() override;
  void SetBounds(int x, int y, size_t width, size_t height) override;
  void Close(bool force) override;
  void SetDeviceScaleFactor(float device_scale_factor) override;
  float GetDeviceScaleFactor() const override;
  CefRefPtr<CefBrowser> GetBrowser() const override;
  HWND GetWindowHandle() const override;
  bool WithWindowlessRendering() const override;
  bool WithExtension() const override;
  void OnExtensionsChanged(const ExtensionSet& extensions) override;

  // ViewsWindowDelegate methods.
  bool HasControls() override;
  bool HostsExtension() override;
  bool StartsHidden() override;
  CefRefPtr<CefWindow> ParentWindow() override;
  CefRect InitialBounds() override;
  CefRefPtr<ImageCache> Images() override;
  void OnWindowReady(CefRefPtr<ViewsWindow> window) override;
  void OnWindowGone(CefRefPtr<ViewsWindow> window) override;
  void OnWindowActivated(CefRefPtr<ViewsWindow> window) override;
  ViewsWindowDelegate* PopupDelegate(CefRefPtr<CefClient> client) override;
  void OpenExtensionWindow(CefRefPtr<CefExtension> extension,
                           const CefRect& source_bounds,
                           CefRefPtr<CefWindow> parent_window,
                           const base::Closure& on_closed) override;
  void RunTestCommand(int command_id) override;
  void ExitApplication() override;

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

 private:
  ~RootWindowViews() override;

  void CreateClientHandler(const std::string& url);
  // The UI-thread half of Init.
  void InitOnUIThread(const CefBrowserSettings& settings,
                      const std::string& url,
                      CefRefPtr<CefRequestContext> request_context);
  void CreateViewsWindow(const CefBrowserSettings& settings,
                         const std::string& url,
                         CefRefPtr<CefRequestContext> request_context,
                         const ImageCache::ImageSet& images);
  // The window and the browser are both gone (in either order).
  void NotifyDestroyed();
  void OnWindowGoneOnMainThread();

  // Set by Init or InitAsPopup, read-only afterwards.
  bool with_controls_ = false;
  bool always_on_top_ = false;
  bool with_extension_ = false;
  bool initially_hidden_ = false;
  bool is_popup_ = false;
  CefRefPtr<CefWindow> parent_window_;
  base::Closure close_callback_;
  bool initialized_ = false;

  // Framework UI thread.
  CefRect bounds_;
  bool position_on_resize_ = false;
  CefRefPtr<ImageCache> image_cache_;
  CefRefPtr<ViewsWindow> window_;
  ExtensionSet pending_extensions_;

  // Main thread.
  CefRefPtr<ClientHandler> client_handler_;
  CefRefPtr<CefBrowser> browser_;
  RootWindowCloseState close_state_;

  DISALLOW_COPY_AND_ASSIGN(RootWindowViews);
};

}  // namespace client

#endif  // KOVREL_BROWSER_ROOT_WINDOW_VIEWS_H_
