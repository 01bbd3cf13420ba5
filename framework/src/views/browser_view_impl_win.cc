// CefBrowserView: a windowed browser of the engine, made as a child of the
// view's own host window once the view is in a window.

#include <map>
#include <memory>

#include "engine/browser/popup_view_hook.h"
#include "engine/page/unhandled_key_hook.h"
#include "include/base/cef_logging.h"
#include "views/view_impl.h"
#include "views/window_core_win.h"

namespace views {

namespace {

// Window class of the host window that holds each browser view's page window; it is registered
// once by RegisterHostClass.
const wchar_t kHostClass[] = L"Kovrel_ViewsBrowserHost";
// Property names set on the page window by AttachPage: one holds the window procedure it had
// before PageProc replaced it, the other the core that owns it.
const wchar_t kPageProcProperty[] = L"KovrelViewsPageProc";
const wchar_t kPageOwnerProperty[] = L"KovrelViewsPageOwner";

class BrowserViewCore;

// Maps a browser's identifier to the core showing it. CreateBrowser adds the entry and Forget
// removes it, but only while the entry still points to that core. ForBrowser, PlacePopup and
// OnPageKeyDeclined look views up through it.
std::map<int, BrowserViewCore*>& ViewsByBrowser() {
  static std::map<int, BrowserViewCore*> views;
  return views;
}

class BrowserViewCore : public ViewCore {
 public:
  // A view that makes its own browser from the url, settings, extra info and request context once
  // it has a real size.
  BrowserViewCore(CefBrowserView* owner,
                  CefRefPtr<CefBrowserViewDelegate> delegate,
                  CefRefPtr<CefClient> client,
                  const CefString& url,
                  const CefBrowserSettings& settings,
                  CefRefPtr<CefDictionaryValue> extra_info,
                  CefRefPtr<CefRequestContext> request_context)
      : ViewCore(owner, delegate.get(), "BrowserView"),
        browser_view_delegate_(delegate),
        client_(client),
        url_(url),
        settings_(settings),
        extra_info_(extra_info),
        request_context_(request_context) {
    SetFocusable(true);
  }

  // A popup: the engine's page waits for this view's place.
  BrowserViewCore(CefBrowserView* owner,
                  CefRefPtr<CefBrowserViewDelegate> delegate,
                  CefRefPtr<CefClient> client,
                  const CefBrowserSettings& settings,
                  engine::PopupAdopt adopt,
                  engine::PopupRefuse refuse)
      : ViewCore(owner, delegate.get(), "BrowserView"),
        browser_view_delegate_(delegate),
        client_(client),
        settings_(settings),
        adopt_(std::move(adopt)),
        refuse_(std::move(refuse)) {
    SetFocusable(true);
  }

  // refuse_ is still set only when a popup core never adopted its browser, because CreateBrowser
  // clears it. Clearing GWLP_USERDATA makes HostProc pass any later host message straight to
  // DefWindowProcW instead of reaching this freed object.
  ~BrowserViewCore() override {
    if (refuse_)
      refuse_();
    Forget();
    if (host_) {
      ::SetWindowLongPtrW(host_, GWLP_USERDATA, 0);
      UnregisterNativeWindow(host_);
    }
  }

  // Returns nullptr for a null browser or one no view has registered.
  static BrowserViewCore* ForBrowser(CefRefPtr<CefBrowser> browser) {
    if (!browser)
      return nullptr;
    auto& views = ViewsByBrowser();
    auto it = views.find(browser->GetIdentifier());
    return it == views.end() ? nullptr : it->second;
  }

  CefRefPtr<CefBrowser> browser() const { return browser_; }
  CefRefPtr<CefBrowserViewDelegate> browser_view_delegate() const {
    return browser_view_delegate_;
  }
  void set_prefer_accelerators(bool prefer) { prefer_accelerators_ = prefer; }

  // ViewCore
  HWND native_window() const override { return host_; }
  bool IsPageView() const override { return true; }
  bool PrefersAccelerators() const override { return prefer_accelerators_; }
  CefSize CalculatePreferredSize() override { return preferred_; }

  // Focus goes to the page window if one can be found, else to the host.
  void RequestFocus() override {
    if (!window() || !focusable() || !IsDrawn())
      return;
    HWND page = PageWindow();
    ::SetFocus(page ? page : host_);
  }

  // A view moved to another window keeps its host and browser and only reparents the host. The
  // host starts at zero size; SyncNative gives it its bounds. GWLP_USERDATA is set only after
  // creation, so messages sent during CreateWindowExW take HostProc's DefWindowProcW path.
  void OnAddedToWindow() override {
    HWND parent = window() ? window()->hwnd() : nullptr;
    if (!parent)
      return;
    if (host_) {
      ::SetParent(host_, parent);
    } else {
      RegisterHostClass();
      host_ = ::CreateWindowExW(
          0, kHostClass, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0,
          0, 0, 0, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
      if (!host_)
        return;
      ::SetWindowLongPtrW(host_, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(this));
      RegisterNativeWindow(host_);
    }
  }

  // The host and browser are kept, only hidden, so adding the view again by OnAddedToWindow reuses
  // them.
  void OnRemovedFromWindow() override {
    if (host_)
      ::ShowWindow(host_, SW_HIDE);
  }

  // The browser is only created once there is a host, the view is drawn and its bounds are not
  // empty; until then browser_ stays null and every later SyncNative tries again.
  void SyncNative(const CefRect& bounds_in_window, bool drawn) override {
    ViewCore::SyncNative(bounds_in_window, drawn);
    // The browser is made at its first real size: a page started in an
    // empty window would lay itself out for no room at all.
    if (!browser_ && host_ && drawn && !bounds_in_window.IsEmpty())
      CreateBrowser();
    // A size the browser asked for (popups) is kept until a layout gives
    // another.
    if (bounds().width > 0 && bounds().height > 0)
      preferred_ = CefSize(bounds().width, bounds().height);
    FitPage();
  }

  // Host window messages, reached through HostProc while GWLP_USERDATA holds this core.
  LRESULT HandleHost(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
      case WM_SIZE:
        FitPage();
        return 0;
      case WM_SETFOCUS:
        // The host never keeps the focus itself while a page window exists.
        if (HWND page = PageWindow())
          ::SetFocus(page);
        return 0;
      // Painting the background white and returning 1 tells Windows it is erased.
      case WM_ERASEBKGND: {
        RECT r;
        ::GetClientRect(hwnd, &r);
        ::FillRect(reinterpret_cast<HDC>(w), &r,
                   static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        return 1;
      }
      // HTTRANSPARENT hands the hit test to the window underneath, the top-level window, which
      // then treats the point as its own draggable area.
      case WM_NCHITTEST:
        if (InDraggableRegion(l))
          return HTTRANSPARENT;
        break;
      // The engine creates and destroys the page window as a child of the host; WM_PARENTNOTIFY
      // reports both, with the child's handle in l.
      case WM_PARENTNOTIFY:
        if (LOWORD(w) == WM_CREATE && browser_ && !page_) {
          AttachPage(reinterpret_cast<HWND>(l));
          FitPage();
        } else if (LOWORD(w) == WM_DESTROY && browser_ &&
                   reinterpret_cast<HWND>(l) == page_) {
          OnPageWindowGone();
        }
        break;
      // The host is being destroyed: GWLP_USERDATA is cleared so no further message reaches this
      // core, and host_ is cleared so later calls do not use the dead handle.
      case WM_NCDESTROY:
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        if (host_ == hwnd)
          host_ = nullptr;
        break;
    }
    return ::DefWindowProcW(hwnd, msg, w, l);
  }

  // In a frameless window the page's draggable regions move the window:
  // the page's window lets those points through to the top-level window.
  bool InDraggableRegion(LPARAM screen_point) const {
    WindowCore* w = window();
    if (!w || !w->frameless() || !w->hwnd())
      return false;
    // The hit-test point is in screen coordinates; casting each half to short keeps negative
    // values on monitors left of or above the primary one.
    POINT p = {static_cast<short>(LOWORD(screen_point)),
               static_cast<short>(HIWORD(screen_point))};
    ::ScreenToClient(w->hwnd(), &p);
    return w->IsInDraggableRegion(p);
  }

 private:
  static void RegisterHostClass() {
    // The flag is only set on successful registration, so a failed attempt is retried on the next
    // call.
    static bool registered = false;
    if (registered)
      return;
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = &HostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kHostClass;
    registered = ::RegisterClassExW(&wc) != 0;
  }

  static LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<BrowserViewCore*>(
        ::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
      return ::DefWindowProcW(hwnd, msg, w, l);
    return self->HandleHost(hwnd, msg, w, l);
  }

  // Subclass procedure of the page window. It answers the hit test like HandleHost does, then
  // forwards every message to the procedure saved by AttachPage.
  static LRESULT CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    auto original =
        reinterpret_cast<WNDPROC>(::GetPropW(hwnd, kPageProcProperty));
    auto* self =
        static_cast<BrowserViewCore*>(::GetPropW(hwnd, kPageOwnerProperty));
    if (msg == WM_NCHITTEST && self && self->InDraggableRegion(l))
      return HTTRANSPARENT;
    // On the last message the properties are removed and the original procedure is put back before
    // forwarding, so nothing is left on the window after it is gone.
    if (msg == WM_NCDESTROY) {
      ::RemovePropW(hwnd, kPageProcProperty);
      ::RemovePropW(hwnd, kPageOwnerProperty);
      ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(original));
    }
    return ::CallWindowProcW(original, hwnd, msg, w, l);
  }

  // The engine makes the page's window in the background, as a child of
  // the host: it is taken when it appears (or when first needed).
  HWND PageWindow() {
    // A handle whose window no longer exists is dropped, and the host's first child is adopted in
    // its place.
    if (page_ && ::IsWindow(page_))
      return page_;
    page_ = nullptr;
    if (browser_ && host_) {
      if (HWND child = ::GetWindow(host_, GW_CHILD))
        AttachPage(child);
    }
    return page_;
  }

  void AttachPage(HWND page) {
    page_ = page;
    // The property check keeps a window from being subclassed twice: subclassing again would save
    // PageProc itself as the original procedure, and it would then call itself for every message.
    if (!::GetPropW(page_, kPageProcProperty)) {
      ::SetPropW(page_, kPageOwnerProperty, this);
      ::SetPropW(page_, kPageProcProperty,
                 reinterpret_cast<HANDLE>(::SetWindowLongPtrW(
                     page_, GWLP_WNDPROC,
                     reinterpret_cast<LONG_PTR>(&BrowserViewCore::PageProc))));
    }
  }

  // The browser is made as a child of the host at the host's current client size. A popup adopts
  // the browser the engine already made. adopt_ and refuse_ are both cleared first, so the
  // destructor does not refuse a popup that was adopted.
  void CreateBrowser() {
    RECT rect;
    ::GetClientRect(host_, &rect);
    CefWindowInfo info;
    info.SetAsChild(host_, rect);
    CefRefPtr<CefBrowser> browser;
    if (adopt_) {
      engine::PopupAdopt adopt = std::move(adopt_);
      adopt_ = nullptr;
      refuse_ = nullptr;
      browser = adopt(info);
    } else {
      browser = CefBrowserHost::CreateBrowserSync(
          info, client_, url_, settings_, extra_info_, request_context_);
    }
    // On failure browser_ stays null and nothing is registered.
    if (!browser) {
      LOG(ERROR) << "The browser of a browser view could not be created.";
      return;
    }
    browser_ = browser;
    ViewsByBrowser()[browser->GetIdentifier()] = this;
    FitPage();
    if (browser_view_delegate_) {
      // keep holds a reference to the view while the delegate runs.
      CefRefPtr<CefView> keep = owner();
      browser_view_delegate_->OnBrowserCreated(keep->AsBrowserView(), browser);
    }
  }

  // Stretches the page window over the whole client area of the host. It does nothing until both
  // windows exist.
  void FitPage() {
    HWND page = PageWindow();
    if (!page || !host_)
      return;
    RECT r;
    ::GetClientRect(host_, &r);
    ::SetWindowPos(page, nullptr, 0, 0, r.right, r.bottom,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The browser is copied before Forget clears browser_, so the delegate still gets it in
  // OnBrowserDestroyed.
  void OnPageWindowGone() {
    if (page_) {
      ::RemovePropW(page_, kPageOwnerProperty);
      page_ = nullptr;
    }
    CefRefPtr<CefBrowser> browser = browser_;
    Forget();
    if (browser && browser_view_delegate_) {
      CefRefPtr<CefView> keep = owner();
      browser_view_delegate_->OnBrowserDestroyed(keep->AsBrowserView(),
                                                 browser);
    }
  }

  // Leaves the subclass in place. The owner property is removed, so PageProc stops calling into
  // this core but still forwards to the original procedure.
  void Forget() {
    if (page_ && ::IsWindow(page_))
      ::RemovePropW(page_, kPageOwnerProperty);
    if (browser_) {
      auto& views = ViewsByBrowser();
      auto it = views.find(browser_->GetIdentifier());
      if (it != views.end() && it->second == this)
        views.erase(it);
    }
    browser_ = nullptr;
  }

  CefRefPtr<CefBrowserViewDelegate> browser_view_delegate_;
  CefRefPtr<CefClient> client_;
  CefString url_;
  CefBrowserSettings settings_;
  CefRefPtr<CefDictionaryValue> extra_info_;
  CefRefPtr<CefRequestContext> request_context_;
  engine::PopupAdopt adopt_;
  engine::PopupRefuse refuse_;
  CefRefPtr<CefBrowser> browser_;
  HWND host_ = nullptr;
  HWND page_ = nullptr;
  bool prefer_accelerators_ = false;
  // Returned by CalculatePreferredSize. It starts empty, is set by SetSize through set_preferred,
  // and is updated from every non-empty bounds in SyncNative.
  CefSize preferred_;

 public:
  // A size asked for by the application (SetSize before layout), kept as
  // the preferred size.
  void set_preferred(const CefSize& size) { preferred_ = size; }
};

class BrowserViewImpl : public ViewImpl<CefBrowserView> {
 public:
  // Forwards its arguments, with this as owner, to whichever BrowserViewCore constructor matches
  // them: the url form or the popup form.
  template <typename... Args>
  explicit BrowserViewImpl(Args&&... args)
      : core_(new BrowserViewCore(this, std::forward<Args>(args)...)) {}

  ViewCore* core() override { return core_.get(); }
  CefRefPtr<CefBrowserView> AsBrowserView() override { return this; }

  CefRefPtr<CefBrowser> GetBrowser() override { return core_->browser(); }
  void SetPreferAccelerators(bool prefer_accelerators) override {
    core_->set_prefer_accelerators(prefer_accelerators);
  }
  // A browser view asked for a size wants it as its preferred size too, so
  // that its window can size itself around it.
  void SetSize(const CefSize& size) override {
    core_->set_preferred(size);
    ViewImpl<CefBrowserView>::SetSize(size);
  }

 private:
  std::unique_ptr<BrowserViewCore> core_;
  IMPLEMENT_REFCOUNTING(BrowserViewImpl);
};

// The window a popup's browser view gets when the application made none.
class PopupWindowDelegate : public CefWindowDelegate {
 public:
  explicit PopupWindowDelegate(CefRefPtr<CefBrowserView> view) : view_(view) {}

  // The window is centred at 800 by 600, and the popup view gets the focus once the window is
  // shown.
  void OnWindowCreated(CefRefPtr<CefWindow> window) override {
    window->AddChildView(view_);
    window->CenterWindow(CefSize(800, 600));
    window->Show();
    view_->RequestFocus();
  }
  void OnWindowDestroyed(CefRefPtr<CefWindow> window) override {
    view_ = nullptr;
  }
  // With no browser the window may close right away. Otherwise it closes only if TryCloseBrowser
  // agrees.
  bool CanClose(CefRefPtr<CefWindow> window) override {
    CefRefPtr<CefBrowser> browser = view_ ? view_->GetBrowser() : nullptr;
    return !browser || browser->GetHost()->TryCloseBrowser();
  }

 private:
  CefRefPtr<CefBrowserView> view_;
  IMPLEMENT_REFCOUNTING(PopupWindowDelegate);
};

// Returns false when the opener is not shown in a browser view, its view has no delegate, or that
// delegate offers no delegate for the popup. Otherwise it makes a popup view that adopts the
// engine's browser once it is laid out.
bool PlacePopup(CefRefPtr<CefBrowser> opener,
                CefRefPtr<CefClient> client,
                const CefBrowserSettings& settings,
                engine::PopupAdopt adopt,
                engine::PopupRefuse refuse) {
  BrowserViewCore* opener_core = BrowserViewCore::ForBrowser(opener);
  if (!opener_core)
    return false;
  CefRefPtr<CefBrowserViewDelegate> delegate =
      opener_core->browser_view_delegate();
  if (!delegate)
    return false;
  CefRefPtr<CefBrowserView> opener_view = opener_core->owner()->AsBrowserView();
  CefRefPtr<CefBrowserViewDelegate> popup_delegate =
      delegate->GetDelegateForPopupBrowserView(opener_view, settings, client,
                                               false);
  if (!popup_delegate)
    return false;
  CefRefPtr<CefBrowserView> popup = new BrowserViewImpl(
      popup_delegate, client, settings, std::move(adopt), std::move(refuse));
  // If the opener's delegate does not place the popup view itself, returning false, the popup gets
  // a window of its own from PopupWindowDelegate.
  if (!delegate->OnPopupBrowserViewCreated(opener_view, popup, false))
    CefWindow::CreateTopLevelWindow(new PopupWindowDelegate(popup));
  return true;
}

void OnPageKeyDeclined(CefRefPtr<CefBrowser> browser,
                       const CefKeyEvent& event) {
  // Keys are passed on only for a view that is currently in a window.
  BrowserViewCore* core = BrowserViewCore::ForBrowser(browser);
  if (core && core->window())
    core->window()->HandlePageKey(core, event);
}

}  // namespace

}  // namespace views

// static
CefRefPtr<CefBrowserView> CefBrowserView::CreateBrowserView(
    CefRefPtr<CefClient> client,
    const CefString& url,
    const CefBrowserSettings& settings,
    CefRefPtr<CefDictionaryValue> extra_info,
    CefRefPtr<CefRequestContext> request_context,
    CefRefPtr<CefBrowserViewDelegate> delegate) {
  // Popups of browsers in views go to views of their own from now on.
  if (!engine::GetPopupViewHook())
    engine::SetPopupViewHook(&views::PlacePopup);
  // Keys the page declined go on to the view's window.
  if (!engine::GetUnhandledKeyHook())
    engine::SetUnhandledKeyHook(&views::OnPageKeyDeclined);
  return new views::BrowserViewImpl(delegate, client, url, settings, extra_info,
                                    request_context);
}

// static
CefRefPtr<CefBrowserView> CefBrowserView::GetForBrowser(
    CefRefPtr<CefBrowser> browser) {
  // Returns nullptr for any browser not registered by a browser view.
  views::BrowserViewCore* core = views::BrowserViewCore::ForBrowser(browser);
  return core ? core->owner()->AsBrowserView() : nullptr;
}
