/*
 * A Win32 child window that paints the page's decoded frames as a GDI bitmap and turns window
 * messages into protocol input for the input dispatcher. Frames arrive through OnFrame or
 * OnSettledFrame, which swap the bitmap under |mutex_| and invalidate the window; WM_PAINT then
 * blits it. A one-shot settle timer asks the screen for a fresh picture once frames have stopped.
 * WindowProc finds the object through GWLP_USERDATA, which is set at WM_NCCREATE and cleared
 * before the window is destroyed. Focus, keyboard and accessibility requests first pass through
 * the client's handlers.
 */
#include "engine/windows/browser_window_win.h"

#include <objbase.h>
#include <windowsx.h>

#include "cdp/input.h"
#include "core/accessible_base_win.h"
#include "engine/accessibility/ax_element_win.h"
#include "engine/browser/input_dispatcher.h"
#include "engine/browser/page_host.h"
#include "engine/browser/screen_frames.h"
#include "engine/browser/view_metrics.h"
#include "engine/ui_task.h"
#include "engine/windows/drop_target_win.h"
#include "include/base/cef_logging.h"
#include "include/cef_client.h"

namespace engine {

namespace {

// Registered once per process by Create.
const wchar_t kWindowClass[] = L"KovrelBrowserWindow";

// The high bit of GetKeyState means the key is held down; the low bit gives the toggle state of
// Caps Lock and Num Lock.
uint32 CefModifiersFromKeyboard() {
  uint32 flags = 0;
  if (GetKeyState(VK_SHIFT) & 0x8000)
    flags |= EVENTFLAG_SHIFT_DOWN;
  if (GetKeyState(VK_CONTROL) & 0x8000)
    flags |= EVENTFLAG_CONTROL_DOWN;
  if (GetKeyState(VK_MENU) & 0x8000)
    flags |= EVENTFLAG_ALT_DOWN;
  if (GetKeyState(VK_CAPITAL) & 1)
    flags |= EVENTFLAG_CAPS_LOCK_ON;
  if (GetKeyState(VK_NUMLOCK) & 1)
    flags |= EVENTFLAG_NUM_LOCK_ON;
  return flags;
}

// Fills in only the type and position; callers add the button, count, modifiers or deltas.
cdp::input::DispatchMouseEvent Mouse(const char* type, int x, int y) {
  cdp::input::DispatchMouseEvent event;
  event.type = type;
  event.x = x;
  event.y = y;
  return event;
}

}  // namespace

BrowserWindow::BrowserWindow(const BrowserWindowParts& parts) : parts_(parts) {}

std::unique_ptr<BrowserWindow> BrowserWindow::Create(
    const BrowserWindowParts& parts,
    const CefWindowInfo& info) {
  // The lambda runs once. If registration fails, every later Create also returns null.
  static bool registered = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered)
    return nullptr;
  std::unique_ptr<BrowserWindow> window(new BrowserWindow(parts));
  // A zero style in |info| selects a visible, tab-stop child window that clips its children and
  // siblings.
  DWORD style = info.style ? info.style
                           : (WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS |
                              WS_TABSTOP | WS_VISIBLE);
  std::wstring name = info.window_name.ToWString();
  // The object is passed as the creation parameter so that WindowProc attaches it at WM_NCCREATE.
  // hwnd_ is therefore set while CreateWindowExW is still running.
  window->hwnd_ =
      CreateWindowExW(info.ex_style, kWindowClass, name.c_str(), style, info.x,
                      info.y, info.width, info.height, info.parent_window,
                      info.menu, GetModuleHandleW(nullptr), window.get());
  if (!window->hwnd_) {
    LOG(ERROR) << "Cannot create the browser window (error " << GetLastError()
               << ").";
    return nullptr;
  }
  window->drop_target_ = DropTarget::Register(window->hwnd_, parts.input);
  return window;
}

IDropTarget* BrowserWindow::drop_target() {
  return drop_target_;
}

// Clears the accessibility state's window, page and click hook so that accessible objects
// outliving this window no longer reach it. GWLP_USERDATA is zeroed before DestroyWindow, so
// messages sent during destruction go to DefWindowProcW instead of this object.
BrowserWindow::~BrowserWindow() {
  if (accessibility_) {
    accessibility_->hwnd = nullptr;
    accessibility_->page.reset();
    accessibility_->click = nullptr;
  }
  if (drop_target_)
    drop_target_->Revoke();
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (frame_)
    DeleteObject(frame_);
}

// The page's stream of frames sometimes stops before the last change has
// been sent (seen at the end of short animations on a loaded machine), which
// would leave the window showing a state the page has already left. So once
// the frames have been quiet for a moment the page is asked for one picture
// of what it shows now.
constexpr UINT_PTR kSettleTimer = 1;
// SetTimer with the same id restarts a running timer, so each new frame pushes the check another
// 400 ms out.
constexpr UINT kSettleDelayMs = 400;

// |frames_since_settle_request_| is zeroed when the timer fires. The next frame makes it 1 and
// does not re-arm the timer; the frame after makes it 2 and does.
void BrowserWindow::OnFrame(const DecodedFrame& frame) {
  picture_expected_ = false;
  ShowFrame(frame);
  if (!hwnd_)
    return;
  // The picture request makes the page send one frame of its own; asking
  // again for that one would never end.
  if (++frames_since_settle_request_ > 1)
    SetTimer(hwnd_, kSettleTimer, kSettleDelayMs, nullptr);
}

// Shows the frame without re-arming the settle timer.
void BrowserWindow::OnSettledFrame(const DecodedFrame& frame) {
  picture_expected_ = false;
  ShowFrame(frame);
}

// Makes the next timer firing request a picture even when the screen reports nothing missing.
void BrowserWindow::ExpectPicture() {
  picture_expected_ = true;
  if (hwnd_)
    SetTimer(hwnd_, kSettleTimer, kSettleDelayMs, nullptr);
}

// Takes ownership of |frame.bitmap| and deletes the previous one under the lock, because Paint
// blits from the same handle. Passing FALSE leaves the background unerased.
void BrowserWindow::ShowFrame(const DecodedFrame& frame) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (frame_)
      DeleteObject(frame_);
    frame_ = frame.bitmap;
    ++frame_serial_;
    frame_width_ = frame.width;
    frame_height_ = frame.height;
  }
  if (hwnd_)
    InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT CALLBACK BrowserWindow::WindowProc(HWND hwnd,
                                           UINT message,
                                           WPARAM w,
                                           LPARAM l) {
  // Messages that come before WM_NCCREATE find no pointer in GWLP_USERDATA and go to
  // DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
    auto* self = static_cast<BrowserWindow*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self =
      reinterpret_cast<BrowserWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self)
    return DefWindowProcW(hwnd, message, w, l);
  return self->HandleMessage(message, w, l);
}

// |state| must not be null, since its window is set at once.
void BrowserWindow::SetAccessibility(std::shared_ptr<AxWindowState> state,
                                     std::function<void()> enable) {
  accessibility_ = std::move(state);
  accessibility_->hwnd = hwnd_;
  enable_accessibility_ = std::move(enable);
}

// Only OBJID_CLIENT requests are answered. Both sides are compared as LONG because the negative
// object id arrives in a wider LPARAM.
LRESULT BrowserWindow::OnGetObject(WPARAM w, LPARAM l) {
  if (static_cast<LONG>(l) != static_cast<LONG>(OBJID_CLIENT) ||
      !accessibility_) {
    return DefWindowProcW(hwnd_, WM_GETOBJECT, w, l);
  }
  if (accessibility_->page && accessibility_->page->root_id >= 0) {
    IAccessible* root =
        CreateAxElement(accessibility_, accessibility_->page->root_id);
    // LresultFromObject takes a reference of its own, so the one from CreateAxElement is released.
    LRESULT result = LresultFromObject(core::kAccessibleIid, w, root);
    root->Release();
    return result;
  }
  // The first question turns accessibility on; until the page's tree has
  // been read the window answers as a plain one.
  if (enable_accessibility_)
    enable_accessibility_();
  return DefWindowProcW(hwnd_, WM_GETOBJECT, w, l);
}

LRESULT BrowserWindow::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_GETOBJECT:
      return OnGetObject(w, l);
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Returning 1 leaves the background alone; Paint fills every pixel of the client area.
      return 1;
    case WM_TIMER:
      // Other timers go to DefWindowProcW.
      if (w != kSettleTimer)
        break;
      KillTimer(hwnd_, kSettleTimer);
      // Zeroed so that the requested picture's frame, arriving as the first frame afterwards, does
      // not start the timer again.
      frames_since_settle_request_ = 0;
      // A picture costs the page a frame's work while it may be answering
      // the application; it is only asked for when the window could
      // otherwise keep showing a state the page has left.
      if (picture_expected_ || parts_.screen->FrameMayBeMissing()) {
        picture_expected_ = false;
        parts_.screen->RequestSettled();
      }
      return 0;
    case WM_SIZE:
      // For WM_SIZE, the low and high words of lParam are the new client width and height.
      parts_.metrics->OnViewResized(LOWORD(l), HIWORD(l));
      return 0;
    case WM_SETFOCUS:
      // When OnSetFocus returns true, focus goes back to the window that had it (wParam), the page
      // is not focused, and OnGotFocus is not called.
      if (CefRefPtr<CefClient> client = parts_.host->handlers().client()) {
        if (auto focus = client->GetFocusHandler()) {
          // The client may keep the focus where it was.
          if (focus->OnSetFocus(parts_.host->browser(), FOCUS_SOURCE_SYSTEM)) {
            HWND previous = reinterpret_cast<HWND>(w);
            if (previous && ::IsWindow(previous) && previous != hwnd_)
              ::SetFocus(previous);
            return 0;
          }
        }
      }
      parts_.input->Focus(true);
      if (CefRefPtr<CefClient> client = parts_.host->handlers().client()) {
        if (auto focus = client->GetFocusHandler())
          focus->OnGotFocus(parts_.host->browser());
      }
      return 0;
    case WM_KILLFOCUS:
      parts_.input->Focus(false);
      return 0;
    case WM_MOUSEACTIVATE:
      ::SetFocus(hwnd_);
      return MA_ACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      OnMouse(message, w, l);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
      OnKey(message, w, l);
      // Alt combinations still reach the menu of the top-level window.
      if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ||
          message == WM_SYSCHAR) {
        return DefWindowProcW(hwnd_, message, w, l);
      }
      return 0;
    case WM_GETDLGCODE:
      // Asks for every key so that Tab, arrows and characters reach the page even inside a dialog.
      return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
  }
  return DefWindowProcW(hwnd_, message, w, l);
}

// The lock is held while blitting so that ShowFrame cannot delete the bitmap mid-copy.
// |painted_frames_| counts distinct frames, so repainting the same frame leaves it unchanged.
void BrowserWindow::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client;
  GetClientRect(hwnd_, &client);
  std::lock_guard<std::mutex> lock(mutex_);
  if (frame_) {
    if (painted_serial_ != frame_serial_) {
      painted_serial_ = frame_serial_;
      ++painted_frames_;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, frame_);
    BitBlt(dc, 0, 0, frame_width_, frame_height_, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    // Whatever the frame does not cover stays white, like an empty page.
    RECT right = {frame_width_, 0, client.right, client.bottom};
    RECT below = {0, frame_height_, frame_width_, client.bottom};
    FillRect(dc, &right, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(dc, &below, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  } else {
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  EndPaint(hwnd_, &ps);
}

void BrowserWindow::OnMouse(UINT message, WPARAM w, LPARAM l) {
  int x = GET_X_LPARAM(l);
  int y = GET_Y_LPARAM(l);
  // Lock states have no protocol bit.
  int modifiers =
      cdp::input::ModifiersFromEventFlags(CefModifiersFromKeyboard());
  const char* button = "none";
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
      message == WM_LBUTTONDBLCLK) {
    button = "left";
  } else if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ||
             message == WM_RBUTTONDBLCLK) {
    button = "right";
  } else if (message == WM_MBUTTONDOWN || message == WM_MBUTTONUP ||
             message == WM_MBUTTONDBLCLK) {
    button = "middle";
  } else if (message == WM_MOUSEMOVE) {
    // A move reports the held button, checking left, then right, then middle.
    button = (w & MK_LBUTTON)   ? "left"
             : (w & MK_RBUTTON) ? "right"
             : (w & MK_MBUTTON) ? "middle"
                                : "none";
  }
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      bool dbl = message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK ||
                 message == WM_MBUTTONDBLCLK;
      // Double-click messages give 2, other presses 1. The matching release reuses the count and
      // falls back to 1.
      click_count_ = dbl ? 2 : 1;
      // Capture makes the release arrive here even when the pointer has left the window.
      SetCapture(hwnd_);
      ::SetFocus(hwnd_);
      cdp::input::DispatchMouseEvent press = Mouse("mousePressed", x, y);
      press.button = button;
      press.click_count = click_count_;
      press.modifiers = modifiers;
      parts_.input->Mouse(press);
      break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      if (GetCapture() == hwnd_)
        ReleaseCapture();
      cdp::input::DispatchMouseEvent release = Mouse("mouseReleased", x, y);
      release.button = button;
      release.click_count = click_count_ ? click_count_ : 1;
      release.modifiers = modifiers;
      parts_.input->Mouse(release);
      break;
    }
    case WM_MOUSEMOVE: {
      if (!mouse_tracking_) {
        // TrackMouseEvent arms one WM_MOUSELEAVE. That message clears the flag, so the next move
        // arms it again.
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd_, 0};
        mouse_tracking_ = TrackMouseEvent(&track) != 0;
      }
      cdp::input::DispatchMouseEvent move = Mouse("mouseMoved", x, y);
      move.button = button;
      move.modifiers = modifiers;
      parts_.input->Mouse(move);
      break;
    }
    case WM_MOUSELEAVE:
      mouse_tracking_ = false;
      break;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      // Wheel positions are in screen coordinates.
      POINT point = {x, y};
      ScreenToClient(hwnd_, &point);
      int delta = GET_WHEEL_DELTA_WPARAM(w);
      bool horizontal = message == WM_MOUSEHWHEEL;
      cdp::input::DispatchMouseEvent wheel =
          Mouse("mouseWheel", point.x, point.y);
      wheel.delta_x = horizontal ? delta : 0;
      // Windows counts a vertical turn away from the user as positive, while the protocol's
      // positive deltaY scrolls down, so the sign is flipped; horizontal deltas keep their sign.
      wheel.delta_y = horizontal ? 0 : -delta;
      wheel.modifiers = modifiers;
      parts_.input->Mouse(wheel);
      break;
    }
  }
}

// Builds a CefKeyEvent for the client's OnPreKeyEvent; a true answer consumes the key before the
// page sees it.
void BrowserWindow::OnKey(UINT message, WPARAM w, LPARAM l) {
  CefKeyEvent event;
  event.windows_key_code = static_cast<int>(w);
  event.native_key_code = static_cast<int>(l);
  event.is_system_key = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ||
                        message == WM_SYSCHAR;
  event.modifiers = CefModifiersFromKeyboard();
  const char* type;
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    event.type = KEYEVENT_RAWKEYDOWN;
    type = "rawKeyDown";
  } else if (message == WM_KEYUP || message == WM_SYSKEYUP) {
    event.type = KEYEVENT_KEYUP;
    type = "keyUp";
  } else {
    event.type = KEYEVENT_CHAR;
    // Only character messages carry a character, taken from wParam as one UTF-16 unit.
    event.character = static_cast<char16>(w);
    event.unmodified_character = static_cast<char16>(w);
    type = "char";
  }
  // The MSG lets the keyboard handler and sent_keys see the native message with its time.
  MSG msg = {hwnd_, message, w, l, static_cast<DWORD>(GetMessageTime()), {}};
  CefRefPtr<CefClient> client = parts_.host->handlers().client();
  if (CefRefPtr<CefKeyboardHandler> keyboard =
          client ? client->GetKeyboardHandler() : nullptr) {
    bool shortcut = false;
    if (keyboard->OnPreKeyEvent(parts_.host->browser(), event, &msg, &shortcut))
      return;
  }
  cdp::input::DispatchKeyEvent key;
  key.type = type;
  key.modifiers = cdp::input::ModifiersFromEventFlags(event.modifiers);
  key.windows_virtual_key_code = event.windows_key_code;
  key.native_virtual_key_code = event.windows_key_code;
  key.is_system_key = event.is_system_key != 0;
  if (event.type == KEYEVENT_CHAR) {
    if (w < 0x20 && w != '\r')
      return;  // control characters come as their key events
    // The carriage return is kept as text so that Enter also arrives as a character.
    wchar_t text[2] = {static_cast<wchar_t>(w == '\r' ? L'\r' : w), 0};
    key.text = CefString(std::wstring(text)).ToString();
    key.unmodified_text = key.text;
  }
  // The key is recorded with its native message before it is sent to the page.
  parts_.input->sent_keys().Note(event, &msg);
  parts_.input->Key(key);
}

}  // namespace engine
