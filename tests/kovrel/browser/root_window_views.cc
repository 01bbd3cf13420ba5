/*
 * Hosts one browser in a framework Views window and connects it to the root window manager acting
 * as delegate. Public methods may be called on any thread: window operations are reposted to the
 * framework UI thread and delegate calls to the main thread, each task holding a reference to this
 * object. Init stores the configuration and makes the client handler. On the UI thread it then
 * loads the icons through the shared image cache and creates the window once they are loaded; the
 * window reports back through OnWindowReady and OnWindowGone. The end of the window and the end of
 * the browser each feed close_state_, which lets the delegate be told exactly once.
 */
#include "tests/kovrel/browser/root_window_views.h"

#include "include/base/cef_bind.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/client_handler_std.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/kovrel/browser/main_message_loop.h"
#include "tests/kovrel/browser/progress_title_relay_win.h"
#include "tests/kovrel/browser/views_style.h"

namespace client {

namespace {

const char kMenuIcon[] = "menu_icon";
const char kWindowIcon[] = "window_icon";

bool OnMainThread() {
  MainMessageLoop* loop = MainMessageLoop::Get();
  return !loop || loop->RunsTasksOnCurrentThread();
}

void PostToMainThread(const base::Closure& closure) {
  MainMessageLoop::Get()->PostClosure(closure);
}

}  // namespace

// Runs the calling method on the framework UI thread instead, with a
// reference to this window, when called elsewhere.
#define RUN_ON_UI_THREAD(method, ...)                                         \
  if (!CefCurrentlyOn(TID_UI)) {                                              \
    CefPostTask(TID_UI,                                                       \
                base::Bind(&RootWindowViews::method,                          \
                           CefRefPtr<RootWindowViews>(this), ##__VA_ARGS__)); \
    return;                                                                   \
  }

// The same for the main thread.
#define RUN_ON_MAIN_THREAD(method, ...)                           \
  if (!OnMainThread()) {                                          \
    PostToMainThread(base::Bind(&RootWindowViews::method,         \
                                CefRefPtr<RootWindowViews>(this), \
                                ##__VA_ARGS__));                  \
    return;                                                       \
  }

RootWindowViews::RootWindowViews() {}

RootWindowViews::~RootWindowViews() {
  // Dropped here at the latest, so the handler never calls a dead owner.
  if (client_handler_)
    client_handler_->DetachDelegate();
}

void RootWindowViews::Init(RootWindow::Delegate* delegate,
                           std::unique_ptr<RootWindowConfig> config,
                           const CefBrowserSettings& settings) {
  DCHECK(delegate);
  // Each object is initialised once, either by Init or by InitAsPopup.
  DCHECK(!initialized_);
  delegate_ = delegate;
  with_controls_ = config->with_controls;
  always_on_top_ = config->always_on_top;
  with_extension_ = config->with_extension;
  initially_hidden_ = config->initially_hidden;
  // Only a hidden window with non-empty source bounds is placed against its source. Every other
  // window uses the configured bounds.
  if (initially_hidden_ && !config->source_bounds.IsEmpty()) {
    // An extension popup is placed against the button that opened it, once
    // its page says how big it is.
    bounds_ = config->source_bounds;
    position_on_resize_ = true;
  } else {
    bounds_ = config->bounds;
  }
  parent_window_ = config->parent_window;
  close_callback_ = config->close_callback;

  CreateClientHandler(config->url);
  initialized_ = true;

  // The request context is fetched on the calling thread. InitOnUIThread then reposts itself if it
  // is not already on the UI thread.
  InitOnUIThread(settings, config->url, delegate_->GetRequestContext(this));
}

void RootWindowViews::InitAsPopup(RootWindow::Delegate* delegate,
                                  bool with_controls,
                                  bool with_osr,
                                  const CefPopupFeatures& popup_features,
                                  CefWindowInfo& window_info,
                                  CefRefPtr<CefClient>& client,
                                  CefBrowserSettings& settings) {
  CEF_REQUIRE_UI_THREAD();
  DCHECK(delegate);
  DCHECK(!initialized_);
  delegate_ = delegate;
  with_controls_ = with_controls;
  is_popup_ = true;

  // Only the features the page set override bounds_; the rest keep what bounds_ held.
  if (popup_features.xSet)
    bounds_.x = popup_features.x;
  if (popup_features.ySet)
    bounds_.y = popup_features.y;
  if (popup_features.widthSet)
    bounds_.width = popup_features.width;
  if (popup_features.heightSet)
    bounds_.height = popup_features.height;

  // A popup never runs InitOnUIThread. It gets no image cache of its own until the opener's
  // PopupDelegate hands one over.
  CreateClientHandler(std::string());
  initialized_ = true;

  // The framework makes the popup's browser view with this client and asks
  // the opener's window for the view's delegate (PopupDelegate).
  client = client_handler_;
}

void RootWindowViews::Show(ShowMode mode) {
  // Calls made before OnWindowReady find no window and do nothing.
  RUN_ON_UI_THREAD(Show, mode);
  if (!window_)
    return;
  window_->Show();
  if (mode == ShowMinimized)
    window_->Minimize();
  else if (mode == ShowMaximized)
    window_->Maximize();
}

void RootWindowViews::Hide() {
  RUN_ON_UI_THREAD(Hide);
  if (window_)
    window_->Hide();
}

void RootWindowViews::SetBounds(int x, int y, size_t width, size_t height) {
  // The unsigned sizes are narrowed to int for CefRect.
  RUN_ON_UI_THREAD(SetBounds, x, y, width, height);
  if (window_) {
    window_->SetBounds(
        CefRect(x, y, static_cast<int>(width), static_cast<int>(height)));
  }
}

void RootWindowViews::Close(bool force) {
  RUN_ON_UI_THREAD(Close, force);
  if (window_)
    window_->Close(force);
}

void RootWindowViews::SetDeviceScaleFactor(float device_scale_factor) {
  // The framework scales Views windows with their display.
}

float RootWindowViews::GetDeviceScaleFactor() const {
  return 0.0f;
}

CefRefPtr<CefBrowser> RootWindowViews::GetBrowser() const {
  return browser_;
}

HWND RootWindowViews::GetWindowHandle() const {
  // Null before the browser is created and after it closes. The handle is the browser host's, not
  // the top-level window's.
  return browser_ ? browser_->GetHost()->GetWindowHandle() : nullptr;
}

bool RootWindowViews::WithWindowlessRendering() const {
  return false;
}

bool RootWindowViews::WithExtension() const {
  return with_extension_;
}

void RootWindowViews::OnExtensionsChanged(const ExtensionSet& extensions) {
  // Until the window exists, the latest set is kept, replacing any earlier pending set, and
  // OnWindowReady applies it.
  RUN_ON_UI_THREAD(OnExtensionsChanged, extensions);
  if (window_) {
    window_->SetExtensions(std::vector<CefRefPtr<CefExtension>>(
        extensions.begin(), extensions.end()));
  } else {
    pending_extensions_ = extensions;
  }
}

bool RootWindowViews::HasControls() {
  return with_controls_;
}

bool RootWindowViews::HostsExtension() {
  return with_extension_;
}

bool RootWindowViews::StartsHidden() {
  return initially_hidden_;
}

CefRefPtr<CefWindow> RootWindowViews::ParentWindow() {
  return parent_window_;
}

CefRect RootWindowViews::InitialBounds() {
  return bounds_;
}

CefRefPtr<ImageCache> RootWindowViews::Images() {
  return image_cache_;
}

void RootWindowViews::OnWindowReady(CefRefPtr<ViewsWindow> window) {
  CEF_REQUIRE_UI_THREAD();
  window_ = window;
  window_->SetAlwaysOnTop(always_on_top_);
  // Applies extensions that arrived before the window existed. An empty pending set counts as
  // none.
  if (!pending_extensions_.empty()) {
    window_->SetExtensions(std::vector<CefRefPtr<CefExtension>>(
        pending_extensions_.begin(), pending_extensions_.end()));
    pending_extensions_.clear();
  }
}

void RootWindowViews::OnWindowGone(CefRefPtr<ViewsWindow> window) {
  CEF_REQUIRE_UI_THREAD();
  // window_ is cleared on the UI thread before the close bookkeeping moves to the main thread, so
  // later UI calls become no-ops.
  window_ = nullptr;
  OnWindowGoneOnMainThread();
}

void RootWindowViews::OnWindowGoneOnMainThread() {
  RUN_ON_MAIN_THREAD(OnWindowGoneOnMainThread);
  // OnWindowDestroyed returns true only for the call that completes the pair. NotifyDestroyed
  // therefore runs once, whichever of the window or the browser ends last.
  if (close_state_.OnWindowDestroyed())
    NotifyDestroyed();
}

void RootWindowViews::OnWindowActivated(CefRefPtr<ViewsWindow> window) {
  RUN_ON_MAIN_THREAD(OnWindowActivated, window);
  delegate_->OnRootWindowActivated(this);
}

ViewsWindowDelegate* RootWindowViews::PopupDelegate(
    CefRefPtr<CefClient> client) {
  CEF_REQUIRE_UI_THREAD();
  // The popup's root window (InitAsPopup) made |client| and owns it.
  ClientHandler* handler = dynamic_cast<ClientHandler*>(client.get());
  RootWindowViews* popup =
      handler ? dynamic_cast<RootWindowViews*>(handler->delegate()) : nullptr;
  if (!popup)
    return nullptr;
  // The popup shares the opener's cache, since it never loaded one itself.
  popup->image_cache_ = image_cache_;
  return popup;
}

void RootWindowViews::OpenExtensionWindow(CefRefPtr<CefExtension> extension,
                                          const CefRect& source_bounds,
                                          CefRefPtr<CefWindow> parent_window,
                                          const base::Closure& on_closed) {
  RUN_ON_MAIN_THREAD(OpenExtensionWindow, extension, source_bounds,
                     parent_window, on_closed);
  // The trailing false is with_osr, so extension windows opened from here never use windowless
  // rendering.
  delegate_->CreateExtensionWindow(extension, source_bounds, parent_window,
                                   on_closed, false);
}

void RootWindowViews::RunTestCommand(int command_id) {
  RUN_ON_MAIN_THREAD(RunTestCommand, command_id);
  delegate_->OnTest(this, command_id);
}

void RootWindowViews::ExitApplication() {
  RUN_ON_MAIN_THREAD(ExitApplication);
  delegate_->OnExit(this);
}

void RootWindowViews::OnBrowserCreated(CefRefPtr<CefBrowser> browser) {
  DCHECK(OnMainThread());
  browser_ = browser;
  delegate_->OnBrowserCreated(this, browser);
}

void RootWindowViews::OnBrowserClosing(CefRefPtr<CefBrowser> browser) {}

void RootWindowViews::OnBrowserClosed(CefRefPtr<CefBrowser> browser) {
  DCHECK(OnMainThread());
  browser_ = nullptr;
  // The handler is detached and dropped, so it can no longer call back into this window, and the
  // destructor then has nothing to detach.
  if (client_handler_) {
    client_handler_->DetachDelegate();
    client_handler_ = nullptr;
  }
  if (close_state_.OnBrowserDestroyed())
    NotifyDestroyed();
}

// The delegate is told first, then the optional callback from the configuration runs.
void RootWindowViews::NotifyDestroyed() {
  delegate_->OnRootWindowDestroyed(this);
  if (!close_callback_.is_null())
    close_callback_.Run();
}

void RootWindowViews::OnSetAddress(const std::string& url) {
  RUN_ON_UI_THREAD(OnSetAddress, url);
  // The address is shown only in windows with controls.
  if (window_ && with_controls_)
    window_->SetAddress(url);
}

void RootWindowViews::OnSetTitle(const std::string& title) {
  RUN_ON_UI_THREAD(OnSetTitle, title);
  if (!window_)
    return;
  window_->SetTitle(title);
  // A folder walk shows its progress in the window whose page changed its
  // title last, as in a native window.
  CefRefPtr<CefWindow> window = window_->window();
  // The handle comes from the top-level framework window, not from the browser, and is null while
  // there is none.
  HWND hwnd = window ? window->GetWindowHandle() : nullptr;
  if (hwnd) {
    title_window = hwnd;
    ProgressTitleRelay::Process()->OnPageTitle(hwnd,
                                               CefString(title).ToWString());
  }
}

void RootWindowViews::OnSetFavicon(CefRefPtr<CefImage> image) {
  RUN_ON_UI_THREAD(OnSetFavicon, image);
  if (window_)
    window_->SetFavicon(image);
}

void RootWindowViews::OnSetFullscreen(bool fullscreen) {
  RUN_ON_UI_THREAD(OnSetFullscreen, fullscreen);
  if (window_)
    window_->SetFullscreen(fullscreen);
}

void RootWindowViews::OnAutoResize(const CefSize& new_size) {
  RUN_ON_UI_THREAD(OnAutoResize, new_size);
  if (!window_)
    return;
  bool has_position = false;
  CefPoint position;
  if (position_on_resize_) {
    // Centred under the element that opened it.
    position.x = bounds_.x + (bounds_.width - new_size.width) / 2;
    position.y = bounds_.y + bounds_.height;
    has_position = true;
    position_on_resize_ = false;
  }
  window_->SetBrowserSize(new_size, has_position, position);
  // Runs on every resize, so the first one reveals a window that started hidden.
  window_->Show();
}

void RootWindowViews::OnSetLoadingState(bool is_loading,
                                        bool can_go_back,
                                        bool can_go_forward) {
  RUN_ON_UI_THREAD(OnSetLoadingState, is_loading, can_go_back, can_go_forward);
  if (!window_)
    return;
  if (with_controls_)
    window_->UpdateNavigationState(is_loading, can_go_back, can_go_forward);
  // When a load starts, the favicon goes back to the default window icon until the page supplies
  // its own.
  if (is_loading && image_cache_) {
    // The page's own icon comes back with its next favicon.
    window_->SetFavicon(image_cache_->GetCachedImage(kWindowIcon));
  }
}

void RootWindowViews::OnSetDraggableRegions(
    const std::vector<CefDraggableRegion>& regions) {
  RUN_ON_UI_THREAD(OnSetDraggableRegions, regions);
  if (window_)
    window_->SetDraggableRegions(regions);
}

void RootWindowViews::OnTakeFocus(bool next) {
  RUN_ON_UI_THREAD(OnTakeFocus, next);
  // Both directions go to the address bar; |next| is not used.
  if (window_)
    window_->FocusAddressBar();
}

void RootWindowViews::OnBeforeContextMenu(CefRefPtr<CefMenuModel> model) {
  CEF_REQUIRE_UI_THREAD();
  if (window_)
    ApplyViewsColors(model);
}

void RootWindowViews::CreateClientHandler(const std::string& url) {
  DCHECK(!client_handler_);
  client_handler_ = new StdClientHandler(this, url);
  // Favicon downloads are turned on so that pages' icons reach OnSetFavicon.
  client_handler_->set_download_favicon_images(true);
}

void RootWindowViews::InitOnUIThread(
    const CefBrowserSettings& settings,
    const std::string& url,
    CefRefPtr<CefRequestContext> request_context) {
  RUN_ON_UI_THREAD(InitOnUIThread, settings, url, request_context);
  // The cache comes from the delegate and is shared. Loading completes later and then calls
  // CreateViewsWindow, which holds a reference to this window and the settings, URL and request
  // context.
  image_cache_ = delegate_->GetImageCache();
  ImageCache::ImageInfoSet images;
  images.push_back(ImageCache::ImageInfo::Create2x(kMenuIcon));
  images.push_back(ImageCache::ImageInfo::Create2x(kWindowIcon));
  image_cache_->LoadImages(
      images, base::Bind(&RootWindowViews::CreateViewsWindow,
                         CefRefPtr<RootWindowViews>(this), settings, url,
                         request_context));
}

void RootWindowViews::CreateViewsWindow(
    const CefBrowserSettings& settings,
    const std::string& url,
    CefRefPtr<CefRequestContext> request_context,
    const ImageCache::ImageSet& images) {
  CEF_REQUIRE_UI_THREAD();
  // Asserts that the window is created once; window_ itself is set only when the window reports
  // back in OnWindowReady.
  DCHECK(!window_);
  // The window shows itself once made, unless it starts hidden.
  ViewsWindow::Create(this, client_handler_, url, settings, request_context);
}

}  // namespace client
