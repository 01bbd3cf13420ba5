/*
 * Hosts one browser, windowed or windowless, in a top-level Win32 window and routes that window's
 * messages and the browser's notifications into each other. Init and InitAsPopup record the
 * configuration and build the browser window object first; the native window follows on the main
 * thread, for a popup only once the framework reports the browser. RootWndProc finds this object
 * through the window's user data, set at WM_NCCREATE and cleared at WM_NCDESTROY. Closing is
 * shared between the page's unload handlers, the native window and the browser, and close_state_
 * decides when the delegate hears that both are gone. The page's draggable regions are merged into
 * one region that the hit tests of the root window and its subclassed child windows consult.
 */
#include "tests/kovrel/browser/root_window_win.h"

#include <windowsx.h>

#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "include/cef_command_line.h"
#include "tests/kovrel/browser/browser_window_osr_win.h"
#include "tests/kovrel/browser/browser_window_std_win.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/kovrel/browser/main_context.h"
#include "tests/kovrel/browser/main_message_loop.h"
#include "tests/kovrel/browser/progress_title_relay_win.h"
#include "tests/kovrel/browser/root_window_geometry_win.h"
#include "tests/kovrel/browser/temp_window_win.h"
#include "tests/kovrel/browser/window_test_runner_win.h"
#include "tests/kovrel/resources/resource.h"
#include "tests/shared/browser/util_win.h"

namespace client {

namespace {

// When this switch is on the command line the window is created with WS_EX_NOACTIVATE, which
// OnSetLoadingState removes after the first finished load.
const char kNoActivate[] = "no-activate";

// Menu commands that the test runner carries out.
const UINT kFirstTestCommand = ID_FIRST_TEST_COMMAND;
const UINT kLastTestCommand = ID_LAST_TEST_COMMAND;

// Property names under which each subclassed child keeps its previous window procedure and the
// handle of the shared draggable region.
const wchar_t kParentWndProc[] = L"CefParentWndProc";
const wchar_t kDraggableRegion[] = L"CefDraggableRegion";

// The same style goes to the placement computation and to CreateWindowExW, so the computed outer
// size matches the window that is made.
const DWORD kRootWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// Used when the executable carries no string table (test programs).
const wchar_t kFallbackTitle[] = L"Kovrel";
const wchar_t kFallbackClassName[] = L"Kovrel";

// An empty result counts as a missing resource, so an empty string in the table also yields the
// fallback.
std::wstring ResourceStringOr(UINT id, const wchar_t* fallback) {
  std::wstring value = GetResourceString(id);
  return value.empty() ? std::wstring(fallback) : value;
}

// With no message loop registered every thread counts as the main one, so Init creates the window
// directly.
bool OnMainThread() {
  MainMessageLoop* loop = MainMessageLoop::Get();
  return !loop || loop->RunsTasksOnCurrentThread();
}

// A page's draggable areas must reach the root window's hit test through
// the browser's own windows, which would otherwise answer HTCLIENT.
LRESULT CALLBACK SubclassedWindowProc(HWND hWnd,
                                      UINT message,
                                      WPARAM wParam,
                                      LPARAM lParam) {
  // The region handle is the root window's draggable_region_ itself, so later updates take effect
  // here without subclassing again.
  WNDPROC parent_proc =
      reinterpret_cast<WNDPROC>(GetPropW(hWnd, kParentWndProc));
  HRGN region = reinterpret_cast<HRGN>(GetPropW(hWnd, kDraggableRegion));

  // The original procedure always runs first; only an HTCLIENT answer inside the region becomes
  // HTTRANSPARENT, so the hit test falls through to the root window, which answers HTCAPTION.
  LRESULT result = CallWindowProcW(parent_proc, hWnd, message, wParam, lParam);
  if (message == WM_NCHITTEST && result == HTCLIENT) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(hWnd, &point);
    if (PtInRegion(region, point.x, point.y))
      return HTTRANSPARENT;
  }
  return result;
}

BOOL CALLBACK SubclassWindowsProc(HWND hwnd, LPARAM lParam) {
  // A window already carrying the property is skipped, so repeated region updates never chain the
  // subclass procedure onto itself.
  if (GetPropW(hwnd, kParentWndProc))
    return TRUE;
  WNDPROC old_proc = SetWndProcPtr(hwnd, SubclassedWindowProc);
  // A null previous procedure is accepted only when the last error reads ERROR_SUCCESS; otherwise
  // the window stays unsubclassed and gets no properties.
  if (old_proc || GetLastError() == ERROR_SUCCESS) {
    SetPropW(hwnd, kParentWndProc, reinterpret_cast<HANDLE>(old_proc));
    SetPropW(hwnd, kDraggableRegion, reinterpret_cast<HANDLE>(lParam));
  }
  return TRUE;
}

// Also runs on children that were never subclassed; for them the property removals do nothing.
// Returning TRUE keeps the enumeration going over all children.
BOOL CALLBACK UnSubclassWindowsProc(HWND hwnd, LPARAM lParam) {
  WNDPROC parent_proc =
      reinterpret_cast<WNDPROC>(GetPropW(hwnd, kParentWndProc));
  if (parent_proc)
    SetWndProcPtr(hwnd, parent_proc);
  RemovePropW(hwnd, kParentWndProc);
  RemovePropW(hwnd, kDraggableRegion);
  return TRUE;
}

void RemoveNoActivate(HWND hwnd) {
  const LONG_PTR ex_style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  // Only the no-activate bit is cleared; every other extended style stays as it was.
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex_style & ~WS_EX_NOACTIVATE);
}

}  // namespace

// The draggable region starts empty and belongs to this object for its whole life; updates refill
// the same handle instead of replacing it.
RootWindowWin::RootWindowWin()
    : with_controls_(false),
      always_on_top_(false),
      with_osr_(false),
      with_extension_(false),
      is_popup_(false),
      start_rect_(),
      initialized_(false),
      hwnd_(nullptr),
      draggable_region_(CreateRectRgn(0, 0, 0, 0)),
      called_enable_non_client_dpi_scaling_(false) {}

RootWindowWin::~RootWindowWin() {
  // The native window must already be gone, since its user data would otherwise point at a deleted
  // object.
  DCHECK(!hwnd_);
  DeleteObject(draggable_region_);
}

void RootWindowWin::Init(RootWindow::Delegate* delegate,
                         std::unique_ptr<RootWindowConfig> config,
                         const CefBrowserSettings& settings) {
  DCHECK(delegate);
  DCHECK(!initialized_);

  delegate_ = delegate;
  with_controls_ = config->with_controls;
  always_on_top_ = config->always_on_top;
  with_osr_ = config->with_osr;
  with_extension_ = config->with_extension;

  // Turns position and size into edges: x 100 and width 800 give left 100 and right 900.
  start_rect_.left = config->bounds.x;
  start_rect_.top = config->bounds.y;
  start_rect_.right = config->bounds.x + config->bounds.width;
  start_rect_.bottom = config->bounds.y + config->bounds.height;

  // The browser window object must exist before the native window, because OnCreate, run from
  // WM_CREATE, asks it for the browser.
  CreateBrowserWindow(config->url);

  initialized_ = true;

  if (OnMainThread()) {
    CreateRootWindow(settings, config->initially_hidden);
  } else {
    // The bound reference keeps this object alive until the posted task runs, and the settings
    // travel with the closure by value.
    MainMessageLoop::Get()->PostClosure(base::Bind(
        &RootWindowWin::CreateRootWindow, CefRefPtr<RootWindowWin>(this),
        settings, config->initially_hidden));
  }
}

void RootWindowWin::InitAsPopup(RootWindow::Delegate* delegate,
                                bool with_controls,
                                bool with_osr,
                                const CefPopupFeatures& popup_features,
                                CefWindowInfo& windowInfo,
                                CefRefPtr<CefClient>& client,
                                CefBrowserSettings& settings) {
  DCHECK(delegate);
  DCHECK(!initialized_);

  delegate_ = delegate;
  with_controls_ = with_controls;
  with_osr_ = with_osr;
  is_popup_ = true;

  // start_rect_ starts at zero, so features left unset stay zero; left and top are set before
  // right and bottom, so with only width 400 set the rect spans 0 to 400.
  if (popup_features.xSet)
    start_rect_.left = popup_features.x;
  if (popup_features.ySet)
    start_rect_.top = popup_features.y;
  if (popup_features.widthSet)
    start_rect_.right = start_rect_.left + popup_features.width;
  if (popup_features.heightSet)
    start_rect_.bottom = start_rect_.top + popup_features.height;

  // A popup gets no startup URL; its content comes with the browser the framework creates.
  CreateBrowserWindow(std::string());

  initialized_ = true;

  // The native window follows once the framework has made the browser.
  browser_window_->GetPopupConfig(TempWindowWin::GetWindowHandle(), windowInfo,
                                  client, settings);
}

// Does nothing before the native window exists or after it is destroyed, as do Hide and SetBounds.
void RootWindowWin::Show(ShowMode mode) {
  if (!hwnd_)
    return;

  int command;
  switch (mode) {
    case ShowMinimized:
      command = SW_SHOWMINIMIZED;
      break;
    case ShowMaximized:
      command = SW_SHOWMAXIMIZED;
      break;
    case ShowNoActivate:
      command = SW_SHOWNOACTIVATE;
      break;
    default:
      command = SW_SHOWNORMAL;
      break;
  }
  ShowWindow(hwnd_, command);
  UpdateWindow(hwnd_);
}

void RootWindowWin::Hide() {
  if (hwnd_)
    ShowWindow(hwnd_, SW_HIDE);
}

void RootWindowWin::SetBounds(int x, int y, size_t width, size_t height) {
  if (hwnd_) {
    SetWindowPos(hwnd_, nullptr, x, y, static_cast<int>(width),
                 static_cast<int>(height), SWP_NOZORDER);
  }
}

void RootWindowWin::Close(bool force) {
  if (!hwnd_)
    return;
  // Forcing destroys the window at once, bypassing OnClose and the page's unload handlers;
  // otherwise the posted WM_CLOSE goes through OnClose.
  if (force)
    DestroyWindow(hwnd_);
  else
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void RootWindowWin::SetDeviceScaleFactor(float device_scale_factor) {
  // Only a windowless browser takes a scale from outside; a windowed one follows its screen.
  if (browser_window_ && with_osr_)
    browser_window_->SetDeviceScaleFactor(device_scale_factor);
}

float RootWindowWin::GetDeviceScaleFactor() const {
  if (browser_window_ && with_osr_)
    return browser_window_->GetDeviceScaleFactor();
  // A windowed browser is drawn at the DPI of the screen its window is on;
  // 0 would claim there is no scale at all.
  return hwnd_ ? GetWindowScaleFactor(hwnd_) : 0.0f;
}

CefRefPtr<CefBrowser> RootWindowWin::GetBrowser() const {
  return browser_window_ ? browser_window_->GetBrowser() : nullptr;
}

HWND RootWindowWin::GetWindowHandle() const {
  return hwnd_;
}

bool RootWindowWin::WithWindowlessRendering() const {
  return with_osr_;
}

bool RootWindowWin::WithExtension() const {
  return with_extension_;
}

// Without a MainContext the windowless renderer uses default settings.
void RootWindowWin::CreateBrowserWindow(const std::string& startup_url) {
  if (with_osr_) {
    OsrRendererSettings settings;
    MainContext* context = MainContext::Get();
    if (context)
      context->PopulateOsrSettings(&settings);
    browser_window_ =
        std::make_unique<BrowserWindowOsrWin>(this, startup_url, settings);
    return;
  }
  browser_window_ = std::make_unique<BrowserWindowStdWin>(this, startup_url);
}

// Runs on the main thread: directly or posted from Init, or from OnBrowserCreated for a popup.
void RootWindowWin::CreateRootWindow(const CefBrowserSettings& settings,
                                     bool initially_hidden) {
  DCHECK(!hwnd_);

  HINSTANCE instance = GetModuleHandleW(nullptr);

  const std::wstring window_title =
      ResourceStringOr(IDS_APP_TITLE, kFallbackTitle);
  const std::wstring window_class =
      ResourceStringOr(IDS_WINDOW_CLASS, kFallbackClassName);

  MainContext* context = MainContext::Get();
  const cef_color_t background_color =
      context ? context->GetBackgroundColor() : 0;
  // A fresh brush is made on every call; RegisterRootClass either hands it to the class or deletes
  // it.
  RegisterRootClass(instance, window_class,
                    CreateSolidBrush(RGB(CefColorGetR(background_color),
                                         CefColorGetG(background_color),
                                         CefColorGetB(background_color))));

  DWORD ex_style = 0;
  CefRefPtr<CefCommandLine> command_line =
      CefCommandLine::GetGlobalCommandLine();
  if (command_line && command_line->HasSwitch(kNoActivate))
    ex_style |= WS_EX_NOACTIVATE;
  if (always_on_top_)
    ex_style |= WS_EX_TOPMOST;

  // The outer position and size derive from start_rect_, the styles and whether controls are
  // shown.
  const WindowPlacement placement = PlacementForClientRect(
      start_rect_, kRootWindowStyle, ex_style, with_controls_);

  // Kept in a member because OnCreate, which creates the browser, runs inside CreateWindowExW
  // below and reads it there.
  browser_settings_ = settings;

  // WM_NCCREATE stores this object and the handle; WM_CREATE asks for the
  // browser.
  CreateWindowExW(ex_style, window_class.c_str(), window_title.c_str(),
                  kRootWindowStyle, placement.x, placement.y, placement.width,
                  placement.height, nullptr, nullptr, instance, this);
  // Without its window the application cannot go on; the error tells why
  // the system refused it.
  CHECK(hwnd_) << "the main window could not be created (Windows error "
               << GetLastError() << ")";

  // Taken only when the non-client DPI scaling attempted at WM_NCCREATE did not succeed.
  if (IsProcessPerMonitorDpiAware() && !called_enable_non_client_dpi_scaling_)
    EnableChildWindowDpiMessageIfPresent(hwnd_, true);

  // A hidden window waits for a later Show call or for an auto-resize, which shows it.
  if (!initially_hidden)
    Show(ShowMaximized);
}

// static
void RootWindowWin::RegisterRootClass(HINSTANCE hInstance,
                                      const std::wstring& window_class,
                                      HBRUSH background_brush) {
  // The class, and the brush that goes with it, last for the whole process.
  static bool class_registered = false;
  // Later calls keep the first registration, with its name, icon and brush, and delete the new
  // brush so it does not leak.
  if (class_registered) {
    DeleteObject(background_brush);
    return;
  }
  class_registered = true;

  WNDCLASSEXW wcex = {};
  wcex.cbSize = sizeof(wcex);
  wcex.style = CS_HREDRAW | CS_VREDRAW;
  wcex.lpfnWndProc = RootWndProc;
  wcex.hInstance = hInstance;
  wcex.hIcon = LoadIconW(hInstance, MAKEINTRESOURCEW(IDI_KOVREL));
  wcex.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wcex.hbrBackground = background_brush;
  // The menu is attached to every root window; OnCreate detaches it when the window has no
  // controls.
  wcex.lpszMenuName = MAKEINTRESOURCEW(IDC_KOVREL);
  wcex.lpszClassName = window_class.c_str();
  wcex.hIconSm = LoadIconW(hInstance, MAKEINTRESOURCEW(IDI_SMALL));
  RegisterClassExW(&wcex);
}

// static
LRESULT CALLBACK RootWindowWin::RootWndProc(HWND hWnd,
                                            UINT message,
                                            WPARAM wParam,
                                            LPARAM lParam) {
  RootWindowWin* self = nullptr;
  // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find no user data and get only
  // default handling.
  if (message != WM_NCCREATE) {
    self = GetUserDataPtr<RootWindowWin*>(hWnd);
    if (!self)
      return DefWindowProcW(hWnd, message, wParam, lParam);
    DCHECK_EQ(hWnd, self->hwnd_);
  }

  switch (message) {
    case WM_NCCREATE: {
      CREATESTRUCTW* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // lpCreateParams is the object passed as the last argument to CreateWindowExW. Setting hwnd_
      // here lets OnCreate use it and lets the CHECK after creation pass.
      self = reinterpret_cast<RootWindowWin*>(cs->lpCreateParams);
      DCHECK(self);
      SetUserDataPtr(hWnd, self);
      self->hwnd_ = hWnd;
      if (IsProcessPerMonitorDpiAware()) {
        self->called_enable_non_client_dpi_scaling_ =
            EnableNonClientDpiScalingIfPresent(hWnd);
      }
      break;
    }

    // Cases that break still reach DefWindowProcW at the end; those that return skip it.
    case WM_CREATE:
      self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
      break;

    case WM_SIZE:
      self->OnSize(wParam == SIZE_MINIMIZED);
      break;

    case WM_MOVE:
    case WM_MOVING:
      self->OnMove();
      return 0;

    case WM_ACTIVATE:
      self->OnActivate(LOWORD(wParam) != WA_INACTIVE);
      break;

    case WM_SETFOCUS:
      self->OnFocus();
      return 0;

    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Validates the update region without drawing anything, which stops the system resending
      // WM_PAINT.
      BeginPaint(hWnd, &ps);
      EndPaint(hWnd, &ps);
      return 0;
    }

    case WM_ERASEBKGND:
      // With no browser yet OnEraseBkgnd returns true and the default handler fills the window
      // with the class brush.
      if (self->OnEraseBkgnd())
        break;
      // The browser paints every pixel; erasing first would flicker.
      return 0;

    case WM_CLOSE:
      // Returning 0 keeps DefWindowProcW from destroying the window while the browser decides.
      if (!self->OnClose())
        return 0;
      break;

    case WM_GETOBJECT: {
      // Assistive software asks for the client object: switch the page's
      // accessibility tree on only then, it is costly.
      if (static_cast<LONG>(static_cast<DWORD>(lParam)) ==
          static_cast<LONG>(OBJID_CLIENT)) {
        CefRefPtr<CefBrowser> browser = self->GetBrowser();
        if (browser)
          browser->GetHost()->SetAccessibilityState(STATE_ENABLED);
      }
      break;
    }

    case WM_COMMAND:
      if (self->OnCommand(LOWORD(wParam)))
        return 0;
      break;

    case WM_NCHITTEST: {
      // For the root window itself a client point inside the draggable region answers HTCAPTION,
      // so dragging there moves the window.
      LRESULT hit = DefWindowProcW(hWnd, message, wParam, lParam);
      if (hit == HTCLIENT) {
        POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hWnd, &point);
        if (PtInRegion(self->draggable_region_, point.x, point.y))
          return HTCAPTION;
      }
      return hit;
    }

    case WM_ENTERMENULOOP:
      // Only the window's own menu, not a context menu, runs the framework's
      // work from the menu's modal loop.
      if (!wParam)
        CefSetOSModalLoop(true);
      break;

    case WM_EXITMENULOOP:
      if (!wParam)
        CefSetOSModalLoop(false);
      break;

    case WM_DPICHANGED:
      self->OnDpiChanged(wParam, lParam);
      break;

    case WM_NCDESTROY:
      // User data is cleared before OnDestroyed, so nothing arriving afterwards reaches an object
      // that may already be released.
      SetUserDataPtr(hWnd, nullptr);
      self->hwnd_ = nullptr;
      // May release the last reference to |self|.
      self->OnDestroyed();
      break;
  }

  return DefWindowProcW(hWnd, message, wParam, lParam);
}

void RootWindowWin::OnFocus() {
  // A disabled window, for example behind a modal dialog, does not hand focus to the browser.
  if (browser_window_ && IsWindowEnabled(hwnd_))
    browser_window_->SetFocus(true);
}

void RootWindowWin::OnActivate(bool active) {
  // Deactivation is not reported; only gaining activation reaches the delegate.
  if (active)
    delegate_->OnRootWindowActivated(this);
}

void RootWindowWin::OnSize(bool minimized) {
  if (!browser_window_)
    return;

  // Minimizing hides the browser; the next non-minimized WM_SIZE shows it again and resizes it.
  if (minimized) {
    browser_window_->Hide();
    return;
  }

  browser_window_->Show();

  RECT rect;
  GetClientRect(hwnd_, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;

  // With controls the browser's native window is moved directly; otherwise the browser window
  // object is told its bounds, starting at the client origin.
  if (with_controls_) {
    HWND browser_hwnd = browser_window_->GetWindowHandle();
    if (browser_hwnd) {
      HDWP hdwp = BeginDeferWindowPos(1);
      hdwp = DeferWindowPos(hdwp, browser_hwnd, nullptr, rect.left, rect.top,
                            width, height, SWP_NOZORDER);
      EndDeferWindowPos(hdwp);
    }
  } else {
    browser_window_->SetBounds(0, 0, width, height);
  }
}

void RootWindowWin::OnMove() {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  if (browser)
    browser->GetHost()->NotifyMoveOrResizeStarted();
}

void RootWindowWin::OnDpiChanged(WPARAM wParam, LPARAM lParam) {
  int dpi = 0;
  // Any DPI change whose horizontal and vertical values differ is only logged, leaving scale and
  // bounds as they were.
  if (!SquareDpiFromParam(wParam, &dpi)) {
    LOG(ERROR) << "NOT IMPLEMENTED"
               << "Received non-square scaling factors";
    return;
  }

  if (browser_window_ && with_osr_)
    browser_window_->SetDeviceScaleFactor(static_cast<float>(dpi) / 96.0f);

  // lParam points at the system's suggested outer rectangle; its edges are turned back into
  // position and size for SetBounds.
  const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
  SetBounds(suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top);
}

bool RootWindowWin::OnEraseBkgnd() {
  // True asks for the default erase, which happens only while no browser exists.
  return !GetBrowser();
}

bool RootWindowWin::OnCommand(UINT id) {
  if (id == IDM_EXIT) {
    delegate_->OnExit(this);
    return true;
  }
  if (id >= kFirstTestCommand && id <= kLastTestCommand) {
    delegate_->OnTest(this, static_cast<int>(id));
    return true;
  }
  return false;
}

bool RootWindowWin::OnClose() {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  // False cancels this WM_CLOSE. While the browser window is already closing the call lets
  // WM_CLOSE through, so the framework's repeated message passes.
  if (RootWindowCloseState::ShouldAskBrowserFirst(
          browser_window_ != nullptr,
          browser_window_ && browser_window_->IsClosing(),
          browser != nullptr)) {
    // The page's unload handlers decide; if they agree the framework sends
    // WM_CLOSE again, and then it passes.
    browser->GetHost()->CloseBrowser(false);
    return false;
  }
  return true;
}

void RootWindowWin::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  RECT rect;
  // Client coordinates, so left and top are 0 and right and bottom give the size.
  GetClientRect(hwnd_, &rect);

  if (!with_controls_)
    SetMenu(hwnd_, nullptr);

  // A windowless browser must know the window's scale before it is created or shown.
  if (with_osr_)
    browser_window_->SetDeviceScaleFactor(GetWindowScaleFactor(hwnd_));

  if (is_popup_) {
    // A popup's browser is already being made by the framework; here it only gets this window and
    // its size.
    browser_window_->ShowPopup(hwnd_, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top);
    return;
  }

  CefRefPtr<CefRequestContext> request_context =
      delegate_->GetRequestContext(this);
  const CefRect browser_rect(rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top);
  if (!browser_window_->CreateBrowser(hwnd_, browser_rect, browser_settings_,
                                      nullptr, request_context)) {
    // No browser will come; the window must still be able to close.
    browser_window_.reset();
    close_state_.OnBrowserDestroyed();
  }
}

// Reached from WM_NCDESTROY, after hwnd_ has been cleared.
void RootWindowWin::OnDestroyed() {
  if (browser_window_ && !browser_window_->GetBrowser()) {
    // The window went before its browser arrived. Nothing would ever close
    // a browser that has no window to live in, so stop waiting for it: the
    // browser window detaches from its client on the way out.
    browser_window_.reset();
    close_state_.OnBrowserDestroyed();
  }

  // The delegate hears of the destruction only when the close state reports true for this step,
  // and after that call this object may no longer exist.
  if (close_state_.OnWindowDestroyed())
    delegate_->OnRootWindowDestroyed(this);
}

void RootWindowWin::OnBrowserCreated(CefRefPtr<CefBrowser> browser) {
  // A popup's root window is made only now, with default settings and shown; a normal window just
  // fits the new browser to its client area.
  if (is_popup_)
    CreateRootWindow(CefBrowserSettings(), false);
  else
    OnSize(false);

  delegate_->OnBrowserCreated(this, browser);
}

void RootWindowWin::OnBrowserWindowDestroyed() {
  // Released first, so OnDestroyed and OnEraseBkgnd see no browser window from here on.
  browser_window_.reset();

  if (!close_state_.window_destroyed()) {
    if (hwnd_) {
      // The browser went first (a script closed it); the window follows.
      Close(true);
    } else {
      // A popup whose window was never made has nothing left to destroy.
      close_state_.OnWindowDestroyed();
    }
  }

  // Whichever of window and browser goes last triggers the delegate, here or in OnDestroyed.
  if (close_state_.OnBrowserDestroyed())
    delegate_->OnRootWindowDestroyed(this);
}

void RootWindowWin::OnSetAddress(const std::string& url) {}

void RootWindowWin::OnSetTitle(const std::string& title) {
  if (!hwnd_)
    return;
  // The folder walk writes its progress into the window whose title changed
  // last.
  title_window = hwnd_;
  // CefString carries the UTF-8 title over to the wide string the window API takes.
  const std::wstring text = CefString(title).ToWString();
  SetWindowTextW(hwnd_, text.c_str());
  // Progress handed over before this title is older than it.
  ProgressTitleRelay::Process()->OnPageTitle(hwnd_, text);
}

void RootWindowWin::OnSetFullscreen(bool fullscreen) {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  if (!browser)
    return;
  // Fullscreen is rendered as maximizing the window and leaving it as restoring it.
  WindowTestRunnerWin runner;
  if (fullscreen)
    runner.Maximize(browser);
  else
    runner.Restore(browser);
}

void RootWindowWin::OnAutoResize(const CefSize& new_size) {
  if (!hwnd_)
    return;

  // The page's requested size is scaled for the window, then AdjustWindowRectEx grows it by the
  // frame, caption and menu bar to an outer size.
  const SIZE size = AutoResizeClientSize(new_size.width, new_size.height,
                                         GetWindowScaleFactor(hwnd_));
  RECT rect = {0, 0, size.cx, size.cy};
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  const DWORD ex_style =
      static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  // A child window cannot own a menu, so the menu row is counted only for a top-level window that
  // has one.
  const bool has_menu = !(style & WS_CHILD) && GetMenu(hwnd_) != nullptr;
  AdjustWindowRectEx(&rect, style, has_menu, ex_style);

  // Also shows a window that was created hidden (an extension popup).
  SetWindowPos(hwnd_, nullptr, 0, 0, rect.right - rect.left,
               rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void RootWindowWin::OnSetLoadingState(bool is_loading,
                                      bool can_go_back,
                                      bool can_go_forward) {
  // Updates while still loading are ignored; the first finished load lifts the no-activate style
  // from the root window and the browser's window.
  if (is_loading || !hwnd_)
    return;
  // Once the first page is in, the window behaves like any other.
  if (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_NOACTIVATE) {
    RemoveNoActivate(hwnd_);
    if (browser_window_) {
      HWND browser_hwnd = browser_window_->GetWindowHandle();
      if (browser_hwnd)
        RemoveNoActivate(browser_hwnd);
    }
  }
}

void RootWindowWin::OnSetDraggableRegions(
    const std::vector<CefDraggableRegion>& regions) {
  // The same handle is emptied and refilled, so children subclassed earlier see the new region
  // immediately.
  SetRectRgn(draggable_region_, 0, 0, 0, 0);

  // Later entries win where they overlap earlier ones.
  for (const auto& region : regions) {
    // For a 100 by 30 draggable strip at 0,0 followed by a 20 by 20 non-draggable entry at 10,5,
    // the result is the strip with that square cut out.
    HRGN area = CreateRectRgn(region.bounds.x, region.bounds.y,
                              region.bounds.x + region.bounds.width,
                              region.bounds.y + region.bounds.height);
    CombineRgn(draggable_region_, draggable_region_, area,
               region.draggable ? RGN_OR : RGN_DIFF);
    DeleteObject(area);
  }

  // The region is kept even without a window, so the root window's own hit test has it once the
  // window exists.
  if (!hwnd_)
    return;
  // An empty list restores every child's original procedure; otherwise children not yet subclassed
  // are subclassed with the shared region.
  if (regions.empty()) {
    EnumChildWindows(hwnd_, UnSubclassWindowsProc, 0);
  } else {
    EnumChildWindows(hwnd_, SubclassWindowsProc,
                     reinterpret_cast<LPARAM>(draggable_region_));
  }
}

}  // namespace client
