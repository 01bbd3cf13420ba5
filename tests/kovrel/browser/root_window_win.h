/*
 * Declares the Windows root window: one object is both the RootWindow that callers initialise,
 * show, move, scale and close, and the BrowserWindow::Delegate that its single browser reports to
 * (creation, address, title, loading state, fullscreen, auto-resize, draggable regions). Win32
 * calls window procedures as plain functions, so the static RootWndProc receives the native
 * messages, and the private On* members are named for the messages they deal with. Closing is
 * tracked by close_state_ together with browser_abandoned_, which tells whether there is still a
 * browser whose answer a close must wait for.
 */
#ifndef KOVREL_BROWSER_ROOT_WINDOW_WIN_H_
#define KOVREL_BROWSER_ROOT_WINDOW_WIN_H_

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/kovrel/browser/browser_window.h"
#include "tests/kovrel/browser/root_window.h"
#include "tests/kovrel/browser/root_window_close_state.h"

namespace client {

// The native top-level window: framed, resizable, with the application's
// menu, and filled by one browser. Main thread, except InitAsPopup.
class RootWindowWin : public RootWindow, public BrowserWindow::Delegate {
 public:
  RootWindowWin();
  ~RootWindowWin() override;

  // RootWindow methods.
  void Init(RootWindow::Delegate* delegate,
            std::unique_ptr<RootWindowConfig> config,
            const CefBrowserSettings& settings) override;
  // The window info, client and settings come in as non-const references, so this call may change
  // them for the caller.
  void InitAsPopup(RootWindow::Delegate* delegate,
                   bool with_controls,
                   bool with_osr,
                   const CefPopupFeatures& popup_features,
                   CefWindowInfo& windowInfo,
                   CefRefPtr<CefClient>& client,
                   CefBrowserSettings& settings) override;
  void Show(ShowMode mode) override;
  void Hide() override;
  // Width and height are unsigned while x and y may be negative, as positions on secondary
  // monitors can be.
  void SetBounds(int x, int y, size_t width, size_t height) override;
  void Close(bool force) override;
  void SetDeviceScaleFactor(float device_scale_factor) override;
  float GetDeviceScaleFactor() const override;
  CefRefPtr<CefBrowser> GetBrowser() const override;
  HWND GetWindowHandle() const override;
  bool WithWindowlessRendering() const override;
  bool WithExtension() const override;

 private:
  void CreateBrowserWindow(const std::string& startup_url);
  void CreateRootWindow(const CefBrowserSettings& settings,
                        bool initially_hidden);

  // Static because a window class is registered per process and class name, not per window object.
  static void RegisterRootClass(HINSTANCE hInstance,
                                const std::wstring& window_class,
                                HBRUSH background_brush);

  // Static and CALLBACK because Windows calls the window procedure without an object.
  static LRESULT CALLBACK RootWndProc(HWND hWnd,
                                      UINT message,
                                      WPARAM wParam,
                                      LPARAM lParam);

  void OnFocus();
  void OnActivate(bool active);
  void OnSize(bool minimized);
  void OnMove();
  // Takes the raw message parameters so the handler can read both the new DPI and the suggested
  // rectangle itself.
  void OnDpiChanged(WPARAM wParam, LPARAM lParam);
  // The result tells the caller whether the background erase counts as handled.
  bool OnEraseBkgnd();
  bool OnCommand(UINT id);
  // False when the close is cancelled because the browser is asked first.
  bool OnClose();
  void OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroyed();

  // BrowserWindow::Delegate methods.
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserWindowDestroyed() override;
  void OnSetAddress(const std::string& url) override;
  void OnSetTitle(const std::string& title) override;
  void OnSetFullscreen(bool fullscreen) override;
  void OnAutoResize(const CefSize& new_size) override;
  void OnSetLoadingState(bool is_loading,
                         bool can_go_back,
                         bool can_go_forward) override;
  void OnSetDraggableRegions(
      const std::vector<CefDraggableRegion>& regions) override;

  // After initialisation.
  bool with_controls_;
  bool always_on_top_;
  bool with_osr_;
  bool with_extension_;
  bool is_popup_;
  RECT start_rect_;
  // Owned here; it goes away with this object.
  std::unique_ptr<BrowserWindow> browser_window_;
  CefBrowserSettings browser_settings_;
  bool initialized_;

  // The native window this object stands for.
  HWND hwnd_;
  // Union of the page's draggable areas, in client coordinates.
  HRGN draggable_region_;

  RootWindowCloseState close_state_;
  // The browser request failed or the window went before it came: there is
  // no browser to wait for.
  bool browser_abandoned_;

  // Remembers whether the non-client DPI scaling call has already been made for this window.
  bool called_enable_non_client_dpi_scaling_;

  // The object holds native handles (window, region), so a copy would share and later release them
  // twice.
  DISALLOW_COPY_AND_ASSIGN(RootWindowWin);
};

}  // namespace client

#endif  // KOVREL_BROWSER_ROOT_WINDOW_WIN_H_
