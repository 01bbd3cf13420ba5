/*
 * Implements the Views window. Create makes a ViewsWindow with a browser view and then asks the
 * framework for a top-level window. The framework's OnWindowCreated callback stores that window,
 * picks its bounds, builds either the toolbar or a plain fill layout, and shows it unless the
 * delegate asks to start hidden. The operations for the owner check window_ (and often
 * browser_view_ or with_controls_) first, so they do nothing before OnWindowCreated and after
 * OnWindowDestroyed clears the references. A popup takes two steps: GetDelegateForPopupBrowserView
 * makes a window with no browser view, and OnPopupBrowserViewCreated assigns the view and creates
 * the popup's top-level window. Toolbar controls are not held as members; they are found through
 * window_->GetViewForID by their IDs.
 */
#include "tests/kovrel/browser/views_window.h"

#include "include/cef_command_line.h"
#include "include/views/cef_fill_layout.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/views_ids.h"
#include "tests/kovrel/browser/views_style.h"

namespace client {

namespace {

// Command-line switches read through HasSwitch: the first makes every window frameless, and the
// second means no menu bar is created.
const char kHideFrame[] = "hide-frame";
const char kHideTopMenu[] = "hide-top-menu";

// Size of a window whose owner named none.
const int kDefaultWidth = 800;
const int kDefaultHeight = 600;

// Returns false when there is no global command line, so a switch then counts as absent.
bool HasSwitch(const char* name) {
  CefRefPtr<CefCommandLine> command_line =
      CefCommandLine::GetGlobalCommandLine();
  return command_line && command_line->HasSwitch(name);
}

}  // namespace

// static
CefRefPtr<ViewsWindow> ViewsWindow::Create(
    ViewsWindowDelegate* delegate,
    CefRefPtr<CefClient> client,
    const CefString& url,
    const CefBrowserSettings& settings,
    CefRefPtr<CefRequestContext> request_context) {
  CEF_REQUIRE_UI_THREAD();
  DCHECK(delegate);

  // The window is made first because it is the browser view's delegate, and browser_view_ is
  // assigned afterwards because the constructor gets null here.
  CefRefPtr<ViewsWindow> views_window = new ViewsWindow(delegate, nullptr);
  CefRefPtr<CefBrowserView> browser_view = CefBrowserView::CreateBrowserView(
      client, url, settings, nullptr, request_context, views_window);
  // The ID lets GetViewForID, OnFocus and OnBlur recognise the browser view.
  browser_view->SetID(kViewsBrowserViewId);
  views_window->browser_view_ = browser_view;

  // OnWindowCreated DCHECKs browser_view_ and adds it as a child, so it is assigned before the
  // window is requested.
  CefWindow::CreateTopLevelWindow(views_window);
  return views_window;
}

// frameless_ is fixed at construction. It is true when the switch is given or the delegate hosts
// an extension. The menu bar exists unless its switch is given; BuildMenus fills it and
// BuildControls adds its panel.
ViewsWindow::ViewsWindow(ViewsWindowDelegate* delegate,
                         CefRefPtr<CefBrowserView> browser_view)
    : delegate_(delegate),
      browser_view_(browser_view),
      frameless_(HasSwitch(kHideFrame) || delegate->HostsExtension()) {
  if (!HasSwitch(kHideTopMenu))
    menu_bar_ = new TopMenuBar(this, kViewsMenuBarFirstId);
}

// Focuses the browser view after showing, so keyboard input goes to the page rather than to the
// toolbar.
void ViewsWindow::Show() {
  CEF_REQUIRE_UI_THREAD();
  if (!window_)
    return;
  window_->Show();
  if (browser_view_)
    browser_view_->RequestFocus();
}

void ViewsWindow::Hide() {
  CEF_REQUIRE_UI_THREAD();
  if (window_)
    window_->Hide();
}

void ViewsWindow::Minimize() {
  CEF_REQUIRE_UI_THREAD();
  if (window_)
    window_->Minimize();
}

void ViewsWindow::Maximize() {
  CEF_REQUIRE_UI_THREAD();
  if (window_)
    window_->Maximize();
}

void ViewsWindow::Restore() {
  CEF_REQUIRE_UI_THREAD();
  if (window_)
    window_->Restore();
}

void ViewsWindow::SetBounds(const CefRect& bounds) {
  CEF_REQUIRE_UI_THREAD();
  if (window_)
    window_->SetBounds(bounds);
}

void ViewsWindow::SetAlwaysOnTop(bool on_top) {
  CEF_REQUIRE_UI_THREAD();
  if (window_)
    window_->SetAlwaysOnTop(on_top);
}

// The browser view gets its size first, and the window then takes its preferred size so it fits
// around that content. The position is applied only when the caller supplies one.
void ViewsWindow::SetBrowserSize(const CefSize& size,
                                 bool has_position,
                                 const CefPoint& position) {
  CEF_REQUIRE_UI_THREAD();
  if (!window_ || !browser_view_)
    return;
  browser_view_->SetSize(size);
  window_->SizeToPreferredSize();
  if (has_position)
    window_->SetPosition(position);
}

// Closing goes through the browser rather than the window; before a browser exists nothing
// happens.
void ViewsWindow::Close(bool force) {
  CEF_REQUIRE_UI_THREAD();
  CefRefPtr<CefBrowser> browser = GetBrowser();
  if (browser)
    browser->GetHost()->CloseBrowser(force);
}

// Returns early without controls, because the address field only exists with them.
void ViewsWindow::SetAddress(const std::string& url) {
  CEF_REQUIRE_UI_THREAD();
  if (!window_ || !with_controls_)
    return;
  CefRefPtr<CefView> view = window_->GetViewForID(kViewsAddressFieldId);
  if (view && view->AsTextfield())
    view->AsTextfield()->SetText(url);
}

void ViewsWindow::SetTitle(const std::string& title) {
  CEF_REQUIRE_UI_THREAD();
  if (window_)
    window_->SetTitle(title);
}

void ViewsWindow::SetFavicon(CefRefPtr<CefImage> image) {
  CEF_REQUIRE_UI_THREAD();
  // A page without an icon keeps the one the window has.
  if (window_ && image)
    window_->SetWindowIcon(image);
}

// The toolbar has no ID of its own, so it is found as the Back button's parent. The comparison
// holds exactly when its visibility must flip: it is visible while entering full screen, or hidden
// while leaving it.
void ViewsWindow::SetFullscreen(bool fullscreen) {
  CEF_REQUIRE_UI_THREAD();
  if (!window_)
    return;
  if (with_controls_) {
    CefRefPtr<CefView> back = window_->GetViewForID(kViewsBackButtonId);
    CefRefPtr<CefView> toolbar = back ? back->GetParentView() : nullptr;
    if (toolbar && toolbar->IsVisible() == fullscreen) {
      // A full-screen page has the whole window; the layout only changes
      // when the toolbar really comes or goes.
      toolbar->SetVisible(!fullscreen);
      window_->Layout();
    }
  }
  window_->SetFullscreen(fullscreen);
}

void ViewsWindow::UpdateNavigationState(bool is_loading,
                                        bool can_go_back,
                                        bool can_go_forward) {
  CEF_REQUIRE_UI_THREAD();
  if (!window_ || !with_controls_)
    return;
  // Each control's ID and its wanted enabled state; controls not found by ID are skipped. Reload
  // and Stop swap, so while loading only Stop is enabled. The address field is enabled on the
  // first update because BuildControls creates it disabled.
  const struct {
    int id;
    bool enabled;
  } states[] = {
      {kViewsBackButtonId, can_go_back},
      {kViewsForwardButtonId, can_go_forward},
      {kViewsReloadButtonId, !is_loading},
      {kViewsStopButtonId, is_loading},
      {kViewsAddressFieldId, true},
  };
  for (const auto& state : states) {
    CefRefPtr<CefView> view = window_->GetViewForID(state.id);
    if (view)
      view->SetEnabled(state.enabled);
  }
}

void ViewsWindow::SetDraggableRegions(
    const std::vector<CefDraggableRegion>& regions) {
  CEF_REQUIRE_UI_THREAD();
  if (!window_ || !browser_view_)
    return;
  // The page reports its regions in the browser view; the window wants its
  // own coordinates, which differ by the toolbar and menu bar above.
  std::vector<CefDraggableRegion> window_regions;
  window_regions.reserve(regions.size());
  for (const CefDraggableRegion& region : regions) {
    CefPoint origin(region.bounds.x, region.bounds.y);
    // For example, with the browser view 40 pixels below the window's top, a region at (10, 5)
    // becomes (10, 45). Width, height and the draggable flag are copied unchanged.
    browser_view_->ConvertPointToWindow(origin);
    window_regions.push_back(CefDraggableRegion(
        CefRect(origin.x, origin.y, region.bounds.width, region.bounds.height),
        region.draggable));
  }
  window_->SetDraggableRegions(window_regions);
}

void ViewsWindow::FocusAddressBar() {
  CEF_REQUIRE_UI_THREAD();
  if (!window_ || !with_controls_)
    return;
  CefRefPtr<CefView> view = window_->GetViewForID(kViewsAddressFieldId);
  if (view)
    view->RequestFocus();
}

// Runs before the popup's browser view exists; the returned window has none until
// OnPopupBrowserViewCreated assigns it.
CefRefPtr<CefBrowserViewDelegate> ViewsWindow::GetDelegateForPopupBrowserView(
    CefRefPtr<CefBrowserView> browser_view,
    const CefBrowserSettings& settings,
    CefRefPtr<CefClient> client,
    bool is_devtools) {
  CEF_REQUIRE_UI_THREAD();
  ViewsWindowDelegate* popup_delegate = delegate_->PopupDelegate(client);
  if (!popup_delegate) {
    // Not a popup this application prepared: the framework's default.
    return nullptr;
  }
  return new ViewsWindow(popup_delegate, nullptr);
}

// Only a popup whose delegate is a ViewsWindow gets its browser view and top-level window here;
// any other delegate gets false.
bool ViewsWindow::OnPopupBrowserViewCreated(
    CefRefPtr<CefBrowserView> browser_view,
    CefRefPtr<CefBrowserView> popup_browser_view,
    bool is_devtools) {
  CEF_REQUIRE_UI_THREAD();
  CefRefPtr<ViewsWindow> popup_window =
      dynamic_cast<ViewsWindow*>(popup_browser_view->GetDelegate().get());
  if (!popup_window)
    return false;
  popup_window->browser_view_ = popup_browser_view;
  popup_browser_view->SetID(kViewsBrowserViewId);
  CefWindow::CreateTopLevelWindow(popup_window);
  return true;
}

// Only the window itself reports a minimum size, set in OnWindowCreated or BuildControls; every
// other view gets an empty size.
CefSize ViewsWindow::GetMinimumSize(CefRefPtr<CefView> view) {
  CEF_REQUIRE_UI_THREAD();
  if (view->GetID() == kViewsWindowId)
    return minimum_window_size_;
  return CefSize();
}

// Runs once per window, as the DCHECK on window_ requires. with_controls_ is read here rather than
// in the constructor, and OnWindowReady is called before any controls exist.
void ViewsWindow::OnWindowCreated(CefRefPtr<CefWindow> window) {
  CEF_REQUIRE_UI_THREAD();
  DCHECK(browser_view_);
  DCHECK(!window_);
  window_ = window;
  window_->SetID(kViewsWindowId);
  with_controls_ = delegate_->HasControls();
  delegate_->OnWindowReady(this);

  CefRect bounds = delegate_->InitialBounds();
  // For example, bounds of (0, 0, 0, 0) give an 800 by 600 window centred by CenterWindow; a
  // non-zero origin is applied as given through SetBounds.
  if (bounds.width < 1 || bounds.height < 1) {
    bounds.width = kDefaultWidth;
    bounds.height = kDefaultHeight;
  }
  if (bounds.x == 0 && bounds.y == 0)
    window_->CenterWindow(CefSize(bounds.width, bounds.height));
  else
    window_->SetBounds(bounds);

  // Only the window's own background is coloured here; the controls get their own ApplyViewsColors
  // calls when they are built.
  ApplyViewsColors(window_);

  // BuildControls needs window_ to be set already, because it lays the controls out in it and
  // RebuildExtensionButtons returns early without it.
  if (with_controls_) {
    BuildControls();
    AddAccelerators();
  } else {
    window_->SetToFillLayout();
    window_->AddChildView(browser_view_);
    window_->Layout();
    // A window without controls gets a fixed 100 by 100 minimum size, except an extension popup,
    // which keeps (0, 0).
    if (!delegate_->HostsExtension())
      minimum_window_size_ = CefSize(100, 100);
  }

  if (!delegate_->StartsHidden())
    Show();
}

// Drops every reference to views and menus once the window is gone, clearing the menu bar before
// releasing it. Afterwards the operations above return early because window_ is null.
void ViewsWindow::OnWindowDestroyed(CefRefPtr<CefWindow> window) {
  CEF_REQUIRE_UI_THREAD();
  delegate_->OnWindowGone(this);
  browser_view_ = nullptr;
  button_menu_model_ = nullptr;
  if (menu_bar_) {
    menu_bar_->Clear();
    menu_bar_ = nullptr;
  }
  extensions_panel_ = nullptr;
  window_ = nullptr;
}

// Only a parent supplied by the delegate makes this a menu-type child window; otherwise null is
// returned and the out-parameters are left untouched.
CefRefPtr<CefWindow> ViewsWindow::GetParentWindow(CefRefPtr<CefWindow> window,
                                                  bool* is_menu,
                                                  bool* can_activate_menu) {
  CEF_REQUIRE_UI_THREAD();
  CefRefPtr<CefWindow> parent = delegate_->ParentWindow();
  if (parent) {
    *is_menu = true;
    *can_activate_menu = true;
  }
  return parent;
}

bool ViewsWindow::IsFrameless(CefRefPtr<CefWindow> window) {
  return frameless_;
}

bool ViewsWindow::CanResize(CefRefPtr<CefWindow> window) {
  // Extension popups keep a fixed size.
  return !delegate_->HostsExtension();
}

bool ViewsWindow::CanMaximize(CefRefPtr<CefWindow> window) {
  return true;
}

bool ViewsWindow::CanMinimize(CefRefPtr<CefWindow> window) {
  return true;
}

bool ViewsWindow::CanClose(CefRefPtr<CefWindow> window) {
  CEF_REQUIRE_UI_THREAD();
  // The page's unload handlers run first; the window goes once the browser
  // agrees.
  CefRefPtr<CefBrowser> browser = GetBrowser();
  if (browser)
    return browser->GetHost()->TryCloseBrowser();
  // Without a browser, the window may close at once.
  return true;
}

// Null while there is no browser view (a popup before its view arrives) or while the view has no
// browser.
CefRefPtr<CefBrowser> ViewsWindow::GetBrowser() const {
  return browser_view_ ? browser_view_->GetBrowser() : nullptr;
}

}  // namespace client
