/*
 * Creates and drives the native top-level window behind a CefWindow, with WindowCore acting as the
 * root panel core of the view tree. Create registers a window class, makes the window, stores this
 * core in a window property and switches the window procedure to WndProc, which routes messages to
 * Handle for layout, native-child syncing, painting, sizing limits, activation and closing.
 * Geometry is kept in DIPs and converted with scale_, taken from the window's DPI. Keys reach
 * PreHandleKey, and page keys HandlePageKey, which offer them in turn to the target view, the
 * window delegate, accelerators, mnemonics and Tab traversal. self_ holds the CefWindow from
 * Create until WM_NCDESTROY.
 */
#include "views/window_core_win.h"

#include <algorithm>

#include "views/image_bitmap_win.h"
#include "views/input_hooks_win.h"
#include "views/key_event_win.h"
#include "views/menu_runner_win.h"

namespace views {

namespace {

const wchar_t kWindowClass[] = L"Kovrel_ViewsWindow";
const wchar_t kWindowProperty[] = L"KovrelViewsWindow";
// Private message posted by ScheduleUpdate; update_posted_ keeps at most one in the queue.
const UINT kUpdateMessage = WM_APP + 0x311;

// The class uses DefWindowProcW, so messages sent during CreateWindowExW get default handling
// until Create installs WndProc. A failed registration leaves |registered| false and the next call
// tries again.
void RegisterWindowClass() {
  static bool registered = false;
  if (registered)
    return;
  WNDCLASSEXW wc = {sizeof(wc)};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kWindowClass;
  registered = ::RegisterClassExW(&wc) != 0;
}

// GetDpiForWindow is looked up at run time and used only when user32 exports it; otherwise, or
// when it answers 0, the screen DC's horizontal DPI is used, and 96 if that is not positive.
int DpiOf(HWND hwnd) {
  typedef UINT(WINAPI * GetDpiForWindowFn)(HWND);
  static GetDpiForWindowFn get_dpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(::GetProcAddress(
          ::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get_dpi && hwnd) {
    const UINT dpi = get_dpi(hwnd);
    if (dpi)
      return static_cast<int>(dpi);
  }
  HDC dc = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
  ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

bool IsModifierKey(WPARAM key) {
  return key == VK_MENU || key == VK_CONTROL || key == VK_SHIFT ||
         key == VK_LMENU || key == VK_RMENU || key == VK_LCONTROL ||
         key == VK_RCONTROL || key == VK_LSHIFT || key == VK_RSHIFT;
}

}  // namespace

WindowCore::WindowCore(CefWindow* owner, CefRefPtr<CefWindowDelegate> delegate)
    : PanelCore(owner, delegate.get(), "Window"),
      window_raw_(owner),
      window_delegate_(delegate) {}

// The property is removed and the default procedure restored before DestroyWindow, so the messages
// sent during destruction no longer reach WndProc and this core while it is being torn down.
WindowCore::~WindowCore() {
  if (hwnd_) {
    ::RemovePropW(hwnd_, kWindowProperty);
    ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC,
                        reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    ::DestroyWindow(hwnd_);
  }
  if (hicon_)
    ::DestroyIcon(hicon_);
  if (hicon_big_)
    ::DestroyIcon(hicon_big_);
}

// static
WindowCore* WindowCore::ForHwnd(HWND hwnd) {
  if (!hwnd)
    return nullptr;
  return static_cast<WindowCore*>(::GetPropW(hwnd, kWindowProperty));
}

// WS_CLIPCHILDREN keeps PaintTree from drawing over child native windows. A maximize box needs
// resizing too: a resizable, maximizable, framed window gets both WS_THICKFRAME and
// WS_MAXIMIZEBOX, a non-resizable one neither.
DWORD WindowCore::Style() const {
  DWORD style = WS_CLIPCHILDREN;
  if (frameless_) {
    style |= WS_POPUP | WS_SYSMENU;
  } else {
    style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (can_resize_)
      style |= WS_THICKFRAME;
  }
  if (can_minimize_)
    style |= WS_MINIMIZEBOX;
  if (can_maximize_ && can_resize_)
    style |= WS_MAXIMIZEBOX;
  return style;
}

// The delegate is asked about parent and frame before CreateWindowExW because Style() and the
// extended style depend on the answers.
bool WindowCore::Create() {
  RegisterWindowClass();
  EnsureInputHooks();
  CefRefPtr<CefWindow> me = window();
  HWND owner_hwnd = nullptr;
  bool is_menu = false;
  bool can_activate_menu = false;
  if (window_delegate_) {
    if (CefRefPtr<CefWindow> parent = window_delegate_->GetParentWindow(
            me, &is_menu, &can_activate_menu)) {
      owner_hwnd = parent->GetWindowHandle();
    }
    frameless_ = window_delegate_->IsFrameless(me);
    can_resize_ = window_delegate_->CanResize(me);
    can_maximize_ = window_delegate_->CanMaximize(me);
    can_minimize_ = window_delegate_->CanMinimize(me);
  }
  DWORD ex_style = 0;
  // A menu window that may not activate gets WS_EX_NOACTIVATE, so showing it leaves the owner
  // active.
  if (is_menu && !can_activate_menu)
    ex_style |= WS_EX_NOACTIVATE;
  hwnd_ = ::CreateWindowExW(ex_style, kWindowClass, L"", Style(), CW_USEDEFAULT,
                            CW_USEDEFAULT, 800, 600, owner_hwnd, nullptr,
                            ::GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_)
    return false;
  ::SetPropW(hwnd_, kWindowProperty, this);
  ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(&WindowCore::WndProc));
  // Keeps the CefWindow alive while the native window exists; WndProc drops this reference at
  // WM_NCDESTROY.
  self_ = me;
  UpdateScale();
  RECT client;
  ::GetClientRect(hwnd_, &client);
  // The root's bounds must match the client area before the tree is attached and before any
  // layout.
  ViewCore::SetBounds(CefRect(0, 0, ToDip(client.right), ToDip(client.bottom)));
  SetWindow(this);

  bool placed = false;
  if (window_delegate_) {
    const CefRect initial = window_delegate_->GetInitialBounds(me);
    if (!initial.IsEmpty()) {
      SetWindowBounds(initial);
      placed = true;
    }
  }
  // OnWindowCreated may itself call SetWindowBounds, which sets positioned_ and so skips the
  // centring below.
  positioned_ = placed;
  if (window_delegate_)
    window_delegate_->OnWindowCreated(me);
  if (!positioned_ && hwnd_) {
    CefSize size = GetPreferredSize();
    if (size.IsEmpty())
      size = CefSize(800, 600);
    // Without delegate bounds the window is centred at its preferred size, or 800x600 when that
    // size is empty.
    CenterWindow(size);
  }
  // The delegate may have destroyed the window during OnWindowCreated, which clears hwnd_ at
  // WM_NCDESTROY, so success is checked again here.
  return hwnd_ != nullptr;
}

RECT WindowCore::DipToPixels(const CefRect& rect) const {
  RECT px = {ToPixels(rect.x), ToPixels(rect.y), ToPixels(rect.x + rect.width),
             ToPixels(rect.y + rect.height)};
  return px;
}

// Both conversions round half away from zero: at scale 1.5, 3 DIPs give 4.5+0.5, so 5 px, and -3
// give -5; 5 px back give 3.33+0.5, so 3 DIPs.
int WindowCore::ToPixels(int dip) const {
  return static_cast<int>(dip * scale_ + (dip >= 0 ? 0.5f : -0.5f));
}

int WindowCore::ToDip(int px) const {
  return static_cast<int>(px / scale_ + (px >= 0 ? 0.5f : -0.5f));
}

bool WindowCore::ClientToScreenDip(CefPoint& point) const {
  if (!hwnd_)
    return false;
  POINT p = {ToPixels(point.x), ToPixels(point.y)};
  if (!::ClientToScreen(hwnd_, &p))
    return false;
  point = CefPoint(ToDip(p.x), ToDip(p.y));
  return true;
}

bool WindowCore::ScreenToClientDip(CefPoint& point) const {
  if (!hwnd_)
    return false;
  POINT p = {ToPixels(point.x), ToPixels(point.y)};
  if (!::ScreenToClient(hwnd_, &p))
    return false;
  point = CefPoint(ToDip(p.x), ToDip(p.y));
  return true;
}

// Outer window rect, frame included, unlike GetClientBoundsInScreen below.
CefRect WindowCore::GetWindowBounds() const {
  if (!hwnd_)
    return CefRect();
  RECT r;
  ::GetWindowRect(hwnd_, &r);
  return CefRect(ToDip(r.left), ToDip(r.top), ToDip(r.right - r.left),
                 ToDip(r.bottom - r.top));
}

// A maximized or minimized window is restored first so the new rect applies to the normal window.
// Any call, including CenterWindow's, marks the window as positioned.
void WindowCore::SetWindowBounds(const CefRect& bounds) {
  if (!hwnd_)
    return;
  positioned_ = true;
  if (IsMaximized() || IsMinimized())
    ::ShowWindow(hwnd_, SW_RESTORE);
  ::SetWindowPos(hwnd_, nullptr, ToPixels(bounds.x), ToPixels(bounds.y),
                 ToPixels(bounds.width), ToPixels(bounds.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

CefRect WindowCore::GetClientBoundsInScreen() const {
  if (!hwnd_)
    return CefRect();
  RECT r;
  ::GetClientRect(hwnd_, &r);
  POINT origin = {0, 0};
  ::ClientToScreen(hwnd_, &origin);
  return CefRect(ToDip(origin.x), ToDip(origin.y), ToDip(r.right),
                 ToDip(r.bottom));
}

// Layout runs before the window appears so children are placed before the first paint.
void WindowCore::Show() {
  if (!hwnd_)
    return;
  if (needs_layout())
    LayoutNow();
  int command = SW_SHOWNORMAL;
  // The delegate's initial state is used only on the first Show; fullscreen is applied through
  // SetFullscreen and the window is then shown normally.
  if (!shown_once_ && window_delegate_) {
    switch (window_delegate_->GetInitialShowState(window())) {
      case CEF_SHOW_STATE_MINIMIZED:
        command = SW_SHOWMINIMIZED;
        break;
      case CEF_SHOW_STATE_MAXIMIZED:
        command = SW_SHOWMAXIMIZED;
        break;
      case CEF_SHOW_STATE_FULLSCREEN:
        SetFullscreen(true);
        break;
      default:
        break;
    }
  }
  shown_once_ = true;
  // An already visible, non-minimized window gets SW_SHOW, so a maximized or fullscreen window
  // keeps its state.
  if (::IsWindowVisible(hwnd_) && !IsMinimized())
    command = SW_SHOW;
  ::ShowWindow(hwnd_, command);
  // Native child windows are synced after showing so their placement and visibility match the
  // tree.
  SyncNativeNow();
}

void WindowCore::Hide() {
  if (hwnd_)
    ::ShowWindow(hwnd_, SW_HIDE);
}

// Centres in the nearest monitor's work area: with a work area of 0..1920 by 0..1040, scale 1 and
// size 800x600, the window goes to (560,220).
void WindowCore::CenterWindow(const CefSize& size) {
  if (!hwnd_)
    return;
  HMONITOR monitor = ::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info = {sizeof(info)};
  ::GetMonitorInfoW(monitor, &info);
  const RECT& work = info.rcWork;
  const int width = ToPixels(size.width);
  const int height = ToPixels(size.height);
  const int x = work.left + ((work.right - work.left) - width) / 2;
  const int y = work.top + ((work.bottom - work.top) - height) / 2;
  SetWindowBounds(CefRect(ToDip(x), ToDip(y), size.width, size.height));
}

// Sent rather than destroyed directly, so the delegate's CanClose in Handle decides.
void WindowCore::Close() {
  if (hwnd_ && !closed_)
    ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void WindowCore::Activate() {
  if (hwnd_) {
    ::SetForegroundWindow(hwnd_);
    ::SetActiveWindow(hwnd_);
  }
}

// Only when active; the foreground goes to the next window in z-order.
void WindowCore::Deactivate() {
  if (hwnd_ && IsActive()) {
    HWND next = ::GetWindow(hwnd_, GW_HWNDNEXT);
    if (next)
      ::SetForegroundWindow(next);
  }
}

bool WindowCore::IsActive() const {
  return hwnd_ && ::GetActiveWindow() == hwnd_;
}

void WindowCore::BringToTop() {
  if (hwnd_)
    ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The flag is kept even without a window; SetFullscreen re-applies it.
void WindowCore::SetAlwaysOnTop(bool on_top) {
  always_on_top_ = on_top;
  if (hwnd_) {
    ::SetWindowPos(hwnd_, on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// Fullscreen is left first so the saved style and placement come back before maximizing.
void WindowCore::Maximize() {
  if (!hwnd_)
    return;
  if (fullscreen_)
    SetFullscreen(false);
  ::ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
}

void WindowCore::Minimize() {
  if (hwnd_)
    ::ShowWindow(hwnd_, SW_SHOWMINIMIZED);
}

void WindowCore::Restore() {
  if (!hwnd_)
    return;
  if (fullscreen_)
    SetFullscreen(false);
  ::ShowWindow(hwnd_, SW_RESTORE);
}

bool WindowCore::IsMaximized() const {
  return hwnd_ && ::IsZoomed(hwnd_);
}

bool WindowCore::IsMinimized() const {
  return hwnd_ && ::IsIconic(hwnd_);
}

// Entering saves the placement and style, drops caption, frame and maximized bits for WS_POPUP,
// and covers the whole monitor rect, not the work area. Leaving restores the style, forces a frame
// recalculation with SWP_FRAMECHANGED, then restores the placement. Repeating the current state
// does nothing.
void WindowCore::SetFullscreen(bool fullscreen) {
  if (!hwnd_ || fullscreen == fullscreen_)
    return;
  fullscreen_ = fullscreen;
  if (fullscreen) {
    placement_before_fullscreen_.length = sizeof(WINDOWPLACEMENT);
    ::GetWindowPlacement(hwnd_, &placement_before_fullscreen_);
    style_before_fullscreen_ = ::GetWindowLongW(hwnd_, GWL_STYLE);
    HMONITOR monitor = ::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {sizeof(info)};
    ::GetMonitorInfoW(monitor, &info);
    ::SetWindowLongW(hwnd_, GWL_STYLE,
                     (style_before_fullscreen_ &
                      ~(WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZE)) |
                         WS_POPUP);
    const RECT& r = info.rcMonitor;
    ::SetWindowPos(hwnd_, HWND_TOP, r.left, r.top, r.right - r.left,
                   r.bottom - r.top, SWP_FRAMECHANGED | SWP_NOACTIVATE);
  } else {
    ::SetWindowLongW(hwnd_, GWL_STYLE, style_before_fullscreen_);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED |
                       SWP_NOACTIVATE);
    ::SetWindowPlacement(hwnd_, &placement_before_fullscreen_);
  }
  // Re-asserted because the repositioning above can change the z-order.
  if (always_on_top_)
    SetAlwaysOnTop(true);
}

void WindowCore::SetTitle(const CefString& title) {
  if (hwnd_)
    ::SetWindowTextW(hwnd_, title.ToWString().c_str());
}

CefString WindowCore::GetTitle() const {
  if (!hwnd_)
    return CefString();
  // The buffer gets one extra character for the terminator GetWindowTextW writes, then is trimmed
  // to the text length.
  const int length = ::GetWindowTextLengthW(hwnd_);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  ::GetWindowTextW(hwnd_, &text[0], length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

// The image is kept even without a window. The big icon is rendered at scale 2, the small one at
// the window's scale; the old HICON is destroyed only after WM_SETICON has replaced it.
void WindowCore::SetIcon(CefRefPtr<CefImage> image, bool big) {
  (big ? app_icon_ : icon_) = image;
  if (!hwnd_)
    return;
  HICON& slot = big ? hicon_big_ : hicon_;
  HICON icon =
      image ? CreateIconFromImage(image, big ? 2.0f : scale_) : nullptr;
  ::SendMessageW(hwnd_, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                 reinterpret_cast<LPARAM>(icon));
  if (slot)
    ::DestroyIcon(slot);
  slot = icon;
}

void WindowCore::ShowMenu(CefRefPtr<CefMenuModel> model,
                          const CefPoint& screen_point,
                          cef_menu_anchor_position_t anchor) {
  if (!hwnd_ || !model)
    return;
  // The anchor point arrives in screen DIPs and is converted to pixels; the scale is passed so the
  // menu can size itself.
  POINT px = {ToPixels(screen_point.x), ToPixels(screen_point.y)};
  MenuRunner::Run(hwnd_, model, px, anchor, scale_);
}

void WindowCore::CancelMenu() {
  MenuRunner::Cancel();
}

bool WindowCore::menu_showing() const {
  return MenuRunner::IsRunning();
}

void WindowCore::SetDraggableRegions(
    const std::vector<CefDraggableRegion>& regions) {
  draggable_regions_ = regions;
}

// The client point is converted to DIPs because region bounds are in DIPs.
bool WindowCore::IsInDraggableRegion(POINT client_px) const {
  const int x = ToDip(client_px.x);
  const int y = ToDip(client_px.y);
  // Later regions win: a non-draggable hole inside a draggable bar.
  bool draggable = false;
  for (const CefDraggableRegion& region : draggable_regions_) {
    if (region.bounds.Contains(x, y))
      draggable = region.draggable != 0;
  }
  return draggable;
}

// Binding Ctrl+S to command 7 erases a command 5 already bound to Ctrl+S; a command that already
// had a key simply gets the new one.
void WindowCore::SetAccelerator(int command_id,
                                int key_code,
                                bool shift,
                                bool ctrl,
                                bool alt) {
  // One command per key: a new binding of the key replaces the old one.
  for (auto it = accelerators_.begin(); it != accelerators_.end();) {
    const Accelerator& a = it->second;
    if (a.key_code == key_code && a.shift == shift && a.ctrl == ctrl &&
        a.alt == alt) {
      it = accelerators_.erase(it);
    } else {
      ++it;
    }
  }
  accelerators_[command_id] = {key_code, shift, ctrl, alt};
}

void WindowCore::RemoveAccelerator(int command_id) {
  accelerators_.erase(command_id);
}

void WindowCore::RemoveAllAccelerators() {
  accelerators_.clear();
}

// Only raw key-downs with an exact modifier match fire, so Ctrl+Shift+S does not trigger Ctrl+S.
// The delegate's answer decides whether the key counts as handled.
bool WindowCore::DispatchAccelerator(const CefKeyEvent& event) {
  if (event.type != KEYEVENT_RAWKEYDOWN || !window_delegate_)
    return false;
  const bool shift = (event.modifiers & EVENTFLAG_SHIFT_DOWN) != 0;
  const bool ctrl = (event.modifiers & EVENTFLAG_CONTROL_DOWN) != 0;
  const bool alt = (event.modifiers & EVENTFLAG_ALT_DOWN) != 0;
  for (const auto& entry : accelerators_) {
    const Accelerator& a = entry.second;
    if (a.key_code == event.windows_key_code && a.shift == shift &&
        a.ctrl == ctrl && a.alt == alt) {
      return window_delegate_->OnAccelerator(window(), entry.first);
    }
  }
  return false;
}

// Views are searched depth-first and the first drawn, enabled-in-tree match wins; the root window
// is skipped.
bool WindowCore::HandleMnemonic(wchar_t character) {
  if (!character)
    return false;
  std::vector<ViewCore*> tree;
  CollectTree(&tree);
  for (ViewCore* view : tree) {
    if (view != this && view->Mnemonic() == character && view->IsDrawn() &&
        view->IsEnabledInTree()) {
      view->ActivateMnemonic();
      return true;
    }
  }
  return false;
}

bool WindowCore::PreHandleKey(const MSG& msg) {
  CefKeyEvent event;
  if (!KeyEventFromMessage(msg, &event) || closed_)
    return false;
  // Held modifiers repeat; a delegate that toggles on Alt must see one
  // press.
  if (event.type == KEYEVENT_RAWKEYDOWN && (msg.lParam & (1 << 30)) &&
      IsModifierKey(msg.wParam)) {
    return false;
  }
  // Keep this window alive through whatever the delegates do.
  CefRefPtr<CefWindow> keep = window();
  // The view owning the focused native window, or one of its ancestors; null for keys aimed at the
  // top-level window itself.
  ViewCore* target = ForWindowHandle(msg.hwnd);
  const bool page_first = target && target->IsPageView();
  // The page sees its keys first, except the system (Alt) keys.
  const bool window_sees = !page_first || event.is_system_key;

  // The target's own delegate hook runs first, for page views too.
  if (target && target->PreHandleKey(event))
    return true;
  if (window_sees && window_delegate_ &&
      window_delegate_->OnKeyEvent(window(), event)) {
    return true;
  }
  // A delegate may have closed the window while handling the key; the key is then swallowed.
  if (closed_)
    return true;
  if (event.type == KEYEVENT_RAWKEYDOWN) {
    // Accelerators are tried here for non-page targets, for pages that prefer them, and for system
    // keys; other page keys reach them in HandlePageKey.
    if ((!page_first || target->PrefersAccelerators() || event.is_system_key) &&
        DispatchAccelerator(event)) {
      return true;
    }
    // Alt with a character key activates a mnemonic; the Alt key alone is excluded.
    if (event.is_system_key && (event.modifiers & EVENTFLAG_ALT_DOWN) &&
        !IsModifierKey(msg.wParam) && HandleMnemonic(event.character)) {
      return true;
    }
    // Tab moves focus only outside pages and without Ctrl or Alt; Shift+Tab goes backwards.
    if (msg.wParam == VK_TAB && !page_first &&
        !(event.modifiers & (EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN))) {
      AdvanceFocus((event.modifiers & EVENTFLAG_SHIFT_DOWN) != 0);
      return true;
    }
  }
  return false;
}

// System keys are skipped because PreHandleKey already offered them; accelerators run here only
// when the page does not prefer them, since otherwise PreHandleKey tried them before the page.
void WindowCore::HandlePageKey(ViewCore* page_view, const CefKeyEvent& event) {
  if (closed_ || event.type != KEYEVENT_RAWKEYDOWN)
    return;
  CefRefPtr<CefWindow> keep = window();
  // System keys and preferred accelerators were offered before the page.
  if (!event.is_system_key && window_delegate_ &&
      window_delegate_->OnKeyEvent(window(), event)) {
    return;
  }
  if (!closed_ && !event.is_system_key && !page_view->PrefersAccelerators())
    DispatchAccelerator(event);
}

// The flag is cleared when kUpdateMessage is handled, so many changes between messages cause one
// layout and sync.
void WindowCore::ScheduleUpdate() {
  if (!hwnd_ || update_posted_)
    return;
  update_posted_ = true;
  ::PostMessageW(hwnd_, kUpdateMessage, 0, 0);
}

// The root's bounds are refreshed from the client area before its children are laid out.
void WindowCore::Layout() {
  if (hwnd_) {
    RECT client;
    ::GetClientRect(hwnd_, &client);
    ViewCore::SetBounds(
        CefRect(0, 0, ToDip(client.right), ToDip(client.bottom)));
  }
  PanelCore::Layout();
}

// The root is skipped; every other view gets its window-relative bounds and drawn state, then the
// whole client is invalidated so painted views redraw.
void WindowCore::SyncNativeNow() {
  if (!hwnd_)
    return;
  std::vector<ViewCore*> tree;
  CollectTree(&tree);
  for (ViewCore* view : tree) {
    if (view != this)
      view->SyncNative(view->BoundsInWindow(), view->IsDrawn());
  }
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

// The background is filled first, then views without native windows paint in depth-first order, so
// children draw over their parents.
void WindowCore::PaintTree(HDC dc) {
  RECT client;
  ::GetClientRect(hwnd_, &client);
  const cef_color_t color = EffectiveBackground();
  HBRUSH brush = ::CreateSolidBrush(
      RGB(CefColorGetR(color), CefColorGetG(color), CefColorGetB(color)));
  ::FillRect(dc, &client, brush);
  ::DeleteObject(brush);
  std::vector<ViewCore*> tree;
  CollectTree(&tree);
  for (ViewCore* view : tree) {
    if (view != this && !view->native_window() && view->IsDrawn())
      view->Paint(dc, DipToPixels(view->BoundsInWindow()));
  }
}

// 96 DPI is scale 1.0; 144 DPI gives 1.5.
void WindowCore::UpdateScale() {
  scale_ = DpiOf(hwnd_) / 96.0f;
  if (scale_ <= 0)
    scale_ = 1.0f;
}

// Only native windows inside this window count as view focus. focused_ is updated before the
// notices so re-entrant calls see the new state.
void WindowCore::UpdateFocus() {
  if (!hwnd_)
    return;
  HWND focus = ::GetFocus();
  ViewCore* now = nullptr;
  if (focus && focus != hwnd_ && ::IsChild(hwnd_, focus))
    now = ForWindowHandle(focus);
  if (now == focused_)
    return;
  CefRefPtr<CefView> old_view = focused_ ? focused_->owner() : nullptr;
  CefRefPtr<CefView> new_view = now ? now->owner() : nullptr;
  ViewCore* old = focused_;
  focused_ = now;
  if (old)
    old->NotifyFocus(false);
  // The blur may have moved the focus again; the next notice tells of it.
  if (now && focused_ == now)
    now->NotifyFocus(true);
}

void WindowCore::FocusFallback(ViewCore* view) {
  if (hwnd_ && view && view->native_window() &&
      ::GetFocus() == view->native_window()) {
    ::SetFocus(hwnd_);
  }
}

// Focus cycles through drawn, enabled, focusable views with native windows in tree order. With
// three such views and focus on the first, reverse gives (0+3-1)%3 = 2; focus outside the list
// goes to the first, or last when reversing.
bool WindowCore::AdvanceFocus(bool reverse) {
  std::vector<ViewCore*> tree;
  CollectTree(&tree);
  std::vector<ViewCore*> order;
  for (ViewCore* view : tree) {
    if (view != this && view->native_window() && view->focusable() &&
        view->IsDrawn() && view->IsEnabledInTree()) {
      order.push_back(view);
    }
  }
  if (order.empty())
    return false;
  ViewCore* current = ForWindowHandle(::GetFocus());
  auto it = std::find(order.begin(), order.end(), current);
  size_t index;
  if (it == order.end())
    index = reverse ? order.size() - 1 : 0;
  else if (reverse)
    index = (it - order.begin() + order.size() - 1) % order.size();
  else
    index = (it - order.begin() + 1) % order.size();
  order[index]->RequestFocus();
  return true;
}

// Focus is cleared when the removed view or any descendant held it.
void WindowCore::OnViewRemoved(ViewCore* view) {
  if (focused_ && (focused_ == view || view->IsAncestorOf(focused_))) {
    // The removed view's native window goes; the window keeps the focus.
    if (hwnd_)
      ::SetFocus(hwnd_);
    focused_ = nullptr;
  }
}

// destroyed_told_ ensures the delegate hears OnWindowDestroyed once; Invalidate clears the root's
// valid flag.
void WindowCore::OnDestroyed() {
  closed_ = true;
  if (MenuRunner::IsRunning())
    MenuRunner::Cancel();
  if (!destroyed_told_) {
    destroyed_told_ = true;
    CefRefPtr<CefWindow> me = window();
    if (window_delegate_)
      window_delegate_->OnWindowDestroyed(me);
  }
  focused_ = nullptr;
  Invalidate();
}

// static
LRESULT CALLBACK WindowCore::WndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // Windows without the property get default handling.
  WindowCore* self = ForHwnd(hwnd);
  if (!self)
    return ::DefWindowProcW(hwnd, msg, w, l);
  // WM_NCDESTROY is the last message. The property and hwnd_ are cleared, then self_ is moved into
  // a local so the reference is released as this function returns, after the last use of |self|.
  if (msg == WM_NCDESTROY) {
    ::RemovePropW(hwnd, kWindowProperty);
    self->hwnd_ = nullptr;
    // The last reference may go here; nothing of |self| is used after.
    CefRefPtr<CefWindow> release;
    release.swap(self->self_);
    return ::DefWindowProcW(hwnd, msg, w, l);
  }
  return self->Handle(msg, w, l);
}

LRESULT WindowCore::Handle(UINT msg, WPARAM w, LPARAM l) {
  LRESULT menu_result = 0;
  // A running menu gets first refusal of owner messages.
  if (MenuRunner::HandleOwnerMessage(hwnd_, msg, w, l, &menu_result))
    return menu_result;
  if (msg == FocusChangedMessage()) {
    UpdateFocus();
    return 0;
  }
  switch (msg) {
    case kUpdateMessage:
      // Cleared before layout so a layout that schedules another update posts a new message.
      update_posted_ = false;
      if (!closed_) {
        Layout();
        SyncNativeNow();
      }
      return 0;
    case WM_SIZE:
      // A minimized window has an empty client area, so layout is skipped.
      if (w != SIZE_MINIMIZED && !closed_) {
        Layout();
        SyncNativeNow();
      }
      return 0;
    case WM_DPICHANGED: {
      // The scale changes before SetWindowPos so the resulting WM_SIZE lays out at the new DPI;
      // lParam is the system's suggested rect in pixels.
      UpdateScale();
      const RECT* suggested = reinterpret_cast<const RECT*>(l);
      ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left,
                     suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_ERASEBKGND:
      // PaintTree fills the whole client area, so default erasing is skipped.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd_, &ps);
      PaintTree(dc);
      ::EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(l);
      if (window_delegate_ && !closed_ && hwnd_) {
        const CefSize minimum = GetMinimumSize();
        if (minimum.width > 0 || minimum.height > 0) {
          // The minimum client size in DIPs is converted to pixels and grown by the frame for the
          // current styles, because the tracking size is the outer window size.
          RECT frame = {0, 0, ToPixels(minimum.width),
                        ToPixels(minimum.height)};
          ::AdjustWindowRectEx(&frame, ::GetWindowLongW(hwnd_, GWL_STYLE),
                               FALSE, ::GetWindowLongW(hwnd_, GWL_EXSTYLE));
          info->ptMinTrackSize.x = frame.right - frame.left;
          info->ptMinTrackSize.y = frame.bottom - frame.top;
        }
      }
      return 0;
    }
    case WM_NCHITTEST: {
      LRESULT hit = ::DefWindowProcW(hwnd_, msg, w, l);
      if (frameless_ && hit == HTCLIENT) {
        // Coordinates are signed, since screens left of or above the primary give negative values.
        // Client points inside draggable regions of a frameless window report HTCAPTION so the
        // system drags the window.
        POINT p = {static_cast<short>(LOWORD(l)),
                   static_cast<short>(HIWORD(l))};
        ::ScreenToClient(hwnd_, &p);
        if (IsInDraggableRegion(p))
          return HTCAPTION;
      }
      return hit;
    }
    case WM_SYSCOMMAND:
      // Alt alone and Alt+letter belong to the views (menu bars,
      // mnemonics), not to the system menu.
      if ((w & 0xFFF0) == SC_KEYMENU)
        return 0;
      break;
    case WM_SYSCHAR:
      // Alt+character is left to PreHandleKey's mnemonics instead of default handling.
      return 0;
    case WM_ACTIVATE:
      // On deactivation the focused child is remembered; on activation it gets the focus back if
      // it still exists and is still a child, otherwise default handling applies.
      if (LOWORD(w) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(hwnd_, focus))
          focus_before_deactivate_ = focus;
        return 0;
      }
      if (focus_before_deactivate_ && ::IsWindow(focus_before_deactivate_) &&
          ::IsChild(hwnd_, focus_before_deactivate_)) {
        ::SetFocus(focus_before_deactivate_);
        return 0;
      }
      break;
    case WM_CLOSE:
      if (closed_)
        return 0;
      {
        CefRefPtr<CefWindow> keep = window();
        if (!window_delegate_ || window_delegate_->CanClose(keep)) {
          // closed_ is set before DestroyWindow so re-entrant Close calls and WM_CLOSE messages
          // are ignored.
          closed_ = true;
          ::DestroyWindow(hwnd_);
        }
      }
      return 0;
    case WM_DESTROY:
      OnDestroyed();
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      // lParam is the control's window handle; views that choose no colours fall through to
      // default handling.
      ViewCore* view = ForWindowHandle(reinterpret_cast<HWND>(l));
      if (view) {
        LRESULT brush = 0;
        if (view->ColorControl(reinterpret_cast<HDC>(w), &brush))
          return brush;
      }
      break;
    }
    case WM_COMMAND: {
      ViewCore* view = ForWindowHandle(reinterpret_cast<HWND>(l));
      // Control notifications carry the control's handle in lParam; menu and accelerator commands
      // have 0 there and go to default handling.
      if (view && l) {
        view->OnCommand(HIWORD(w));
        return 0;
      }
      break;
    }
  }
  return ::DefWindowProcW(hwnd_, msg, w, l);
}

}  // namespace views
