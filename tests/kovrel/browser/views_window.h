#ifndef KOVREL_BROWSER_VIEWS_WINDOW_H_
#define KOVREL_BROWSER_VIEWS_WINDOW_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "include/base/cef_callback.h"
#include "include/cef_menu_model.h"
// Key events of the delegates below.
#include "include/internal/cef_types_browser.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_browser_view_delegate.h"
#include "include/views/cef_button_delegate.h"
#include "include/views/cef_label_button.h"
#include "include/views/cef_menu_button.h"
#include "include/views/cef_menu_button_delegate.h"
#include "include/views/cef_textfield.h"
#include "include/views/cef_textfield_delegate.h"
#include "include/views/cef_window.h"
#include "include/views/cef_window_delegate.h"
#include "tests/kovrel/browser/image_cache.h"
#include "tests/kovrel/browser/views_menu_bar.h"

class CefExtension;
class CefRequestContext;

namespace client {

class ViewsWindow;

// What a Views window needs of its owner (the Views root window): its
// configuration, images, popups, extension windows and the commands it
// cannot run itself. Framework UI thread.
class ViewsWindowDelegate {
 public:
  // Show the toolbar and the menus.
  virtual bool HasControls() = 0;
  // The window shows an extension's popup page.
  virtual bool HostsExtension() = 0;
  virtual bool StartsHidden() = 0;
  virtual CefRefPtr<CefWindow> ParentWindow() = 0;
  // Screen coordinates; empty lets the window choose.
  virtual CefRect InitialBounds() = 0;
  virtual CefRefPtr<ImageCache> Images() = 0;

  virtual void OnWindowReady(CefRefPtr<ViewsWindow> window) = 0;
  // The window is gone; the delegate drops its reference.
  virtual void OnWindowGone(CefRefPtr<ViewsWindow> window) = 0;
  // The browser view took the focus.
  virtual void OnWindowActivated(CefRefPtr<ViewsWindow> window) = 0;

  // The delegate for a popup about to be created with |client|, which the
  // popup's own root window made.
  virtual ViewsWindowDelegate* PopupDelegate(CefRefPtr<CefClient> client) = 0;

  virtual void OpenExtensionWindow(CefRefPtr<CefExtension> extension,
                                   const CefRect& source_bounds,
                                   CefRefPtr<CefWindow> parent_window,
                                   const base::Closure& on_closed) = 0;
  // One of the test runner's menu commands.
  virtual void RunTestCommand(int command_id) = 0;
  virtual void ExitApplication() = 0;

 protected:
  virtual ~ViewsWindowDelegate() {}
};

// A top-level browser window built with the framework's Views toolkit: the
// browser view, and with controls a toolbar (navigation buttons, address
// field, extension buttons, menu button) under an optional menu bar. All
// calls on the framework UI thread; operations do nothing before the window
// exists or after it is gone.
class ViewsWindow : public CefBrowserViewDelegate,
                    public CefMenuButtonDelegate,
                    public CefMenuModelDelegate,
                    public CefTextfieldDelegate,
                    public CefWindowDelegate,
                    public TopMenuBar::Delegate {
 public:
  // Creates the browser view and its top-level window.
  static CefRefPtr<ViewsWindow> Create(
      ViewsWindowDelegate* delegate,
      CefRefPtr<CefClient> client,
      const CefString& url,
      const CefBrowserSettings& settings,
      CefRefPtr<CefRequestContext> request_context);

  // A window whose browser view is |browser_view|, or comes later (popups:
  // OnPopupBrowserViewCreated). Create is the way to a complete window;
  // built directly, the window exists once the framework (or a test) calls
  // OnWindowCreated.
  ViewsWindow(ViewsWindowDelegate* delegate,
              CefRefPtr<CefBrowserView> browser_view);

  // Operations for the owner.
  void Show();
  void Hide();
  void Minimize();
  void Maximize();
  void Restore();
  void SetBounds(const CefRect& bounds);
  void SetAlwaysOnTop(bool on_top);
  // Sizes the browser view and the window around it; popups that ask for a
  // size use it.
  void SetBrowserSize(const CefSize& size,
                      bool has_position,
                      const CefPoint& position);
  void Close(bool force);
  void SetAddress(const std::string& url);
  void SetTitle(const std::string& title);
  void SetFavicon(CefRefPtr<CefImage> image);
  void SetFullscreen(bool fullscreen);
  void UpdateNavigationState(bool is_loading,
                             bool can_go_back,
                             bool can_go_forward);
  void SetDraggableRegions(const std::vector<CefDraggableRegion>& regions);
  void FocusAddressBar();
  void SetExtensions(const std::vector<CefRefPtr<CefExtension>>& extensions);

  CefRefPtr<CefWindow> window() const { return window_; }
  CefRefPtr<CefBrowserView> browser_view() const { return browser_view_; }
  bool frameless() const { return frameless_; }
  bool with_controls() const { return with_controls_; }
  bool has_menu_bar() const { return menu_bar_.get() != nullptr; }
  // The smallest size the user can shrink the window to; (0, 0) until the
  // window is built.
  CefSize minimum_window_size() const { return minimum_window_size_; }

  // CefBrowserViewDelegate methods.
  CefRefPtr<CefBrowserViewDelegate> GetDelegateForPopupBrowserView(
      CefRefPtr<CefBrowserView> browser_view,
      const CefBrowserSettings& settings,
      CefRefPtr<CefClient> client,
      bool is_devtools) override;
  bool OnPopupBrowserViewCreated(CefRefPtr<CefBrowserView> browser_view,
                                 CefRefPtr<CefBrowserView> popup_browser_view,
                                 bool is_devtools) override;

  // CefButtonDelegate methods.
  void OnButtonPressed(CefRefPtr<CefButton> button) override;

  // CefMenuButtonDelegate methods.
  void OnMenuButtonPressed(
      CefRefPtr<CefMenuButton> menu_button,
      const CefPoint& screen_point,
      CefRefPtr<CefMenuButtonPressedLock> button_pressed_lock) override;

  // CefMenuModelDelegate methods.
  void ExecuteCommand(CefRefPtr<CefMenuModel> menu_model,
                      int command_id,
                      int event_flags) override;

  // CefTextfieldDelegate methods.
  bool OnKeyEvent(CefRefPtr<CefTextfield> textfield,
                  const CefKeyEvent& event) override;

  // CefWindowDelegate methods.
  void OnWindowCreated(CefRefPtr<CefWindow> window) override;
  void OnWindowDestroyed(CefRefPtr<CefWindow> window) override;
  CefRefPtr<CefWindow> GetParentWindow(CefRefPtr<CefWindow> window,
                                       bool* is_menu,
                                       bool* can_activate_menu) override;
  bool IsFrameless(CefRefPtr<CefWindow> window) override;
  bool CanResize(CefRefPtr<CefWindow> window) override;
  bool CanMaximize(CefRefPtr<CefWindow> window) override;
  bool CanMinimize(CefRefPtr<CefWindow> window) override;
  bool CanClose(CefRefPtr<CefWindow> window) override;
  bool OnAccelerator(CefRefPtr<CefWindow> window, int command_id) override;
  bool OnKeyEvent(CefRefPtr<CefWindow> window,
                  const CefKeyEvent& event) override;

  // CefViewDelegate methods.
  CefSize GetMinimumSize(CefRefPtr<CefView> view) override;
  void OnFocus(CefRefPtr<CefView> view) override;
  void OnBlur(CefRefPtr<CefView> view) override;

  // TopMenuBar::Delegate methods.
  void RunMenuBarCommand(CefRefPtr<CefMenuModel> menu_model,
                         int command_id,
                         int event_flags) override;

 private:
  CefRefPtr<CefBrowser> GetBrowser() const;
  void RunCommand(int command_id);

  // views_window_controls.cc
  void BuildControls();
  void BuildMenus();
  CefRefPtr<CefLabelButton> MakeNavigationButton(const std::string& label,
                                                 int id);
  CefRefPtr<CefMenuButton> MakeImageMenuButton(CefRefPtr<CefImage> image,
                                               int id);
  void AddAccelerators();

  // views_window_input.cc
  void SetMenuFocus(bool focusable);
  bool IsMenuView(int view_id) const;

  // views_window_extensions.cc
  typedef std::vector<CefRefPtr<CefExtension>> ExtensionList;
  void OnExtensionImagesLoaded(const ExtensionList& extensions,
                               const ImageCache::ImageSet& images);
  void RebuildExtensionButtons();
  void OnExtensionWindowClosed();

  ViewsWindowDelegate* const delegate_;
  CefRefPtr<CefBrowserView> browser_view_;
  const bool frameless_;
  bool with_controls_ = false;
  CefRefPtr<CefWindow> window_;

  CefRefPtr<CefMenuModel> button_menu_model_;
  CefRefPtr<TopMenuBar> menu_bar_;
  bool menu_has_focus_ = false;
  int last_focused_view_ = 0;
  CefSize minimum_window_size_;

  std::vector<std::pair<CefRefPtr<CefExtension>, CefRefPtr<CefImage>>>
      extensions_;
  CefRefPtr<CefPanel> extensions_panel_;
  CefRefPtr<CefMenuButtonPressedLock> extension_button_pressed_lock_;

  IMPLEMENT_REFCOUNTING(ViewsWindow);
  DISALLOW_COPY_AND_ASSIGN(ViewsWindow);
};

}  // namespace client

#endif  // KOVREL_BROWSER_VIEWS_WINDOW_H_
