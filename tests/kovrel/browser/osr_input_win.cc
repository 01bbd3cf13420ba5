/*
 * Turns raw Win32 mouse, keyboard and touch messages into framework input events. Every read of
 * key state, cursor, capture, timing and touch data goes through an OsrInputPlatform, so the logic
 * never calls Windows directly. The free functions work out modifier flags from message bits and
 * the current keyboard state. OsrInputTranslator keeps state between messages: the click series
 * (position, time, button, count), whether leave tracking is armed, whether a Shift+drag tilt is
 * running, and where the last press landed relative to a popup. Its scale factor must be set
 * before events arrive, because BuildMouseEvent and the touch path convert device pixels to
 * logical pixels with it.
 */
#include "tests/kovrel/browser/osr_input_win.h"

#include <windowsx.h>

#include <cstdlib>

#include "tests/kovrel/browser/osr_geometry.h"
#include "tests/kovrel/browser/osr_render_handler_win.h"

namespace client {

namespace {

// Mouse messages that Windows synthesises from touch carry this signature;
// the touch itself arrives as WM_TOUCH.
const LPARAM kTouchSignature = 0xFF515700;

// More points than any screen reports at once: a larger count is not a
// message we trust.
const UINT kMaxTouchPoints = 16;

// Reads the high bit of the state the platform reports. That bit is set while the key is held.
bool IsKeyDown(const OsrInputPlatform& platform, int virtual_key) {
  return (platform.GetKeyState(virtual_key) & 0x8000) != 0;
}

// Reads the low bit, which flips on each press of a toggle key such as Num Lock or Caps Lock.
bool IsKeyToggled(const OsrInputPlatform& platform, int virtual_key) {
  return (platform.GetKeyState(virtual_key) & 0x0001) != 0;
}

// Bit 24 of a key message's lParam marks an extended key.
bool IsExtendedKey(LPARAM lParam) {
  return (lParam & (1 << 24)) != 0;
}

// Which side of the keyboard a left/right pair's key came from.
uint32 SideOf(const OsrInputPlatform& platform, int left_key, int right_key) {
  // When both keys of the pair are down, the left one wins. When neither is down, no side flag is
  // added.
  if (IsKeyDown(platform, left_key))
    return EVENTFLAG_IS_LEFT;
  if (IsKeyDown(platform, right_key))
    return EVENTFLAG_IS_RIGHT;
  return 0;
}

// Sets EVENTFLAG_IS_KEY_PAD in three ways. Enter counts when extended. The doubled navigation keys
// count when not extended. The numeric pad's own keys always count, and every other key never
// does.
bool IsKeyPadKey(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case VK_RETURN:
      // The keypad's Enter is the extended one.
      return IsExtendedKey(lParam);
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
      // These exist twice; the dedicated cluster's are the extended ones.
      return !IsExtendedKey(lParam);
    case VK_NUMLOCK:
    case VK_NUMPAD0:
    case VK_NUMPAD1:
    case VK_NUMPAD2:
    case VK_NUMPAD3:
    case VK_NUMPAD4:
    case VK_NUMPAD5:
    case VK_NUMPAD6:
    case VK_NUMPAD7:
    case VK_NUMPAD8:
    case VK_NUMPAD9:
    case VK_MULTIPLY:
    case VK_ADD:
    case VK_SUBTRACT:
    case VK_DECIMAL:
    case VK_DIVIDE:
    case VK_CLEAR:
      return true;
    default:
      return false;
  }
}

// Any message that does not name the right or middle button maps to the left button, including the
// left-button messages themselves.
CefBrowserHost::MouseButtonType ButtonOf(UINT message) {
  switch (message) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return MBT_RIGHT;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return MBT_MIDDLE;
    default:
      return MBT_LEFT;
  }
}

}  // namespace

// The held and toggled flags come from the platform's key state at the time of the call, not from
// the message. wParam and lParam only decide the keypad flag and the side. For example, a right
// Shift press with Caps Lock on gives SHIFT_DOWN, CAPS_LOCK_ON and IS_RIGHT.
uint32 KeyboardModifiers(const OsrInputPlatform& platform,
                         WPARAM wParam,
                         LPARAM lParam) {
  uint32 modifiers = 0;
  if (IsKeyDown(platform, VK_SHIFT))
    modifiers |= EVENTFLAG_SHIFT_DOWN;
  if (IsKeyDown(platform, VK_CONTROL))
    modifiers |= EVENTFLAG_CONTROL_DOWN;
  if (IsKeyDown(platform, VK_MENU))
    modifiers |= EVENTFLAG_ALT_DOWN;
  if (IsKeyToggled(platform, VK_NUMLOCK))
    modifiers |= EVENTFLAG_NUM_LOCK_ON;
  if (IsKeyToggled(platform, VK_CAPITAL))
    modifiers |= EVENTFLAG_CAPS_LOCK_ON;

  if (IsKeyPadKey(wParam, lParam))
    modifiers |= EVENTFLAG_IS_KEY_PAD;

  // Only the modifier keys themselves get a side. The Windows keys take it from their key code;
  // Shift, Control and Alt take it from whichever physical key is down.
  switch (wParam) {
    case VK_SHIFT:
      modifiers |= SideOf(platform, VK_LSHIFT, VK_RSHIFT);
      break;
    case VK_CONTROL:
      modifiers |= SideOf(platform, VK_LCONTROL, VK_RCONTROL);
      break;
    case VK_MENU:
      modifiers |= SideOf(platform, VK_LMENU, VK_RMENU);
      break;
    case VK_LWIN:
      modifiers |= EVENTFLAG_IS_LEFT;
      break;
    case VK_RWIN:
      modifiers |= EVENTFLAG_IS_RIGHT;
      break;
  }
  return modifiers;
}

// Control, Shift and the buttons come from the MK_ bits the mouse message carries. Alt and the
// lock keys have no such bits, so they are read from the keyboard state instead.
uint32 MouseModifiers(const OsrInputPlatform& platform, WPARAM wParam) {
  uint32 modifiers = 0;
  if (wParam & MK_CONTROL)
    modifiers |= EVENTFLAG_CONTROL_DOWN;
  if (wParam & MK_SHIFT)
    modifiers |= EVENTFLAG_SHIFT_DOWN;
  if (IsKeyDown(platform, VK_MENU))
    modifiers |= EVENTFLAG_ALT_DOWN;
  if (wParam & MK_LBUTTON)
    modifiers |= EVENTFLAG_LEFT_MOUSE_BUTTON;
  if (wParam & MK_MBUTTON)
    modifiers |= EVENTFLAG_MIDDLE_MOUSE_BUTTON;
  if (wParam & MK_RBUTTON)
    modifiers |= EVENTFLAG_RIGHT_MOUSE_BUTTON;
  if (IsKeyToggled(platform, VK_NUMLOCK))
    modifiers |= EVENTFLAG_NUM_LOCK_ON;
  if (IsKeyToggled(platform, VK_CAPITAL))
    modifiers |= EVENTFLAG_CAPS_LOCK_ON;
  return modifiers;
}

OsrInputTranslator::OsrInputTranslator(OsrInputPlatform* platform)
    : platform_(platform) {}

// Coordinates arrive in device pixels of the window. The popup shift is added first, still in
// device pixels, and only then is the point scaled to logical pixels with the translator's factor.
CefMouseEvent OsrInputTranslator::BuildMouseEvent(
    int x,
    int y,
    WPARAM wParam,
    OsrRenderHandlerWin* renderer) const {
  CefMouseEvent event;
  event.x = x;
  event.y = y;
  // The popup is drawn shifted to fit the view; the framework knows it at
  // the place it asked for.
  if (renderer && renderer->IsOverPopup(x, y)) {
    event.x += renderer->PopupOffsetX();
    event.y += renderer->PopupOffsetY();
  }
  event = ToLogicalPixels(event, device_scale_factor_);
  event.modifiers = MouseModifiers(*platform_, wParam);
  return event;
}

void OsrInputTranslator::OnMouseEvent(UINT message,
                                      WPARAM wParam,
                                      LPARAM lParam,
                                      CefBrowserHost* host,
                                      OsrRenderHandlerWin* renderer) {
  // A message carrying the touch signature is dropped before any state changes. It therefore
  // neither counts as a click nor moves the pointer.
  if ((platform_->GetMessageExtraInfo() & kTouchSignature) == kTouchSignature)
    return;

  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  const LONG current_time = platform_->GetMessageTime();

  // A move, press or leave breaks the click series if it strays more than half the double-click
  // rectangle from the first click, or comes later than the double-click time. With a 4 by 4
  // rectangle, a press 3 pixels away starts a new series; one 2 pixels away does not.
  bool cancel_previous_click = false;
  if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN ||
      message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
      message == WM_MOUSELEAVE) {
    const SIZE double_click = platform_->GetDoubleClickSize();
    cancel_previous_click =
        std::abs(last_click_x_ - x) > double_click.cx / 2 ||
        std::abs(last_click_y_ - y) > double_click.cy / 2 ||
        (current_time - last_click_time_) > platform_->GetDoubleClickTime();
    // Only moves and leaves reset the series outright. A press decides further down whether to
    // start a new series at its own position.
    if (cancel_previous_click &&
        (message == WM_MOUSEMOVE || message == WM_MOUSELEAVE)) {
      last_click_count_ = 1;
      last_click_x_ = 0;
      last_click_y_ = 0;
      last_click_time_ = 0;
    }
  }

  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      // Capture keeps move and release messages coming to this window while the drag is outside
      // it.
      platform_->SetCapture();
      platform_->SetFocus();
      // The tilting press starts no click series and sends nothing to the host.
      if (wParam & MK_SHIFT) {
        // Shift+drag tilts the view instead of reaching the page.
        current_mouse_pos_ = {x, y};
        last_mouse_pos_ = current_mouse_pos_;
        mouse_rotation_ = true;
        break;
      }
      const CefBrowserHost::MouseButtonType button = ButtonOf(message);
      // The series position stays at the first click, so later clicks are measured from it. The
      // same button within range raises the count: the third quick left press sends a count of 3.
      if (cancel_previous_click || button != last_click_button_) {
        last_click_count_ = 1;
        last_click_x_ = x;
        last_click_y_ = y;
      } else {
        ++last_click_count_;
      }
      last_click_time_ = current_time;
      last_click_button_ = button;

      if (host) {
        // Remembers whether the press landed outside the popup. The release check below reads
        // this.
        last_mouse_down_on_view_ = !(renderer && renderer->IsOverPopup(x, y));
        host->SendMouseClickEvent(BuildMouseEvent(x, y, wParam, renderer),
                                  button, false, last_click_count_);
      }
      break;
    }

    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      if (platform_->HasCapture())
        platform_->ReleaseCapture();
      // Ending a tilt puts the view back level. Like the press that began it, it sends nothing to
      // the host.
      if (mouse_rotation_) {
        mouse_rotation_ = false;
        if (renderer)
          renderer->SetRotation(0, 0);
        break;
      }
      if (!host)
        break;
      // A press on the view released over a popup that was moved to fit:
      // the framework would see the release where the popup really is not.
      if (last_mouse_down_on_view_ && renderer && renderer->IsOverPopup(x, y) &&
          (renderer->PopupOffsetX() != 0 || renderer->PopupOffsetY() != 0)) {
        break;
      }
      // The release carries the count of its press series, so the release of a double-click also
      // reports 2.
      host->SendMouseClickEvent(BuildMouseEvent(x, y, wParam, renderer),
                                ButtonOf(message), true, last_click_count_);
      break;
    }

    case WM_MOUSEMOVE:
      // While tilting, each move adds the change since the previous move, in device pixels. The
      // page gets no move event.
      if (mouse_rotation_) {
        current_mouse_pos_ = {x, y};
        if (renderer) {
          renderer->AddRotation(
              static_cast<float>(current_mouse_pos_.x - last_mouse_pos_.x),
              static_cast<float>(current_mouse_pos_.y - last_mouse_pos_.y));
        }
        last_mouse_pos_ = current_mouse_pos_;
        break;
      }
      // Asks once for a WM_MOUSELEAVE. The flag stops the request from repeating on every move
      // until that message has arrived.
      if (!mouse_tracking_) {
        platform_->TrackMouseLeave();
        mouse_tracking_ = true;
      }
      if (host) {
        host->SendMouseMoveEvent(BuildMouseEvent(x, y, wParam, renderer),
                                 false);
      }
      break;

    case WM_MOUSELEAVE:
      // The system ended the tracking when it sent this.
      mouse_tracking_ = false;
      if (host) {
        // Sends the cursor's present client position, with no popup shift, as a move marked as
        // leaving.
        const POINT point = platform_->GetCursorClientPos();
        CefMouseEvent event;
        event.x = point.x;
        event.y = point.y;
        event = ToLogicalPixels(event, device_scale_factor_);
        event.modifiers = MouseModifiers(*platform_, wParam);
        host->SendMouseMoveEvent(event, true);
      }
      break;

    case WM_MOUSEWHEEL: {
      if (!host)
        break;
      // Wheel messages carry screen coordinates. A wheel over another window is ignored; otherwise
      // the point is made client-relative before BuildMouseEvent.
      const POINT screen_point = {x, y};
      if (!platform_->IsWindowAtScreenPoint(screen_point))
        break;
      const POINT point = platform_->ScreenToClient(screen_point);
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      // With Shift held the wheel scrolls sideways: the delta goes to the horizontal argument and
      // the vertical one is zero.
      const bool shift = IsKeyDown(*platform_, VK_SHIFT);
      host->SendMouseWheelEvent(
          BuildMouseEvent(point.x, point.y, wParam, renderer),
          shift ? delta : 0, shift ? 0 : delta);
      break;
    }
  }
}

void OsrInputTranslator::OnKeyEvent(UINT message,
                                    WPARAM wParam,
                                    LPARAM lParam,
                                    CefBrowserHost* host) {
  // With no host nothing is built. Unlike the mouse path, key handling keeps no state.
  if (!host)
    return;

  CefKeyEvent event;
  // For key messages wParam is the virtual key; for WM_CHAR and WM_SYSCHAR it is the character
  // code. lParam is passed whole, scan code and flags included.
  event.windows_key_code = static_cast<int>(wParam);
  event.native_key_code = static_cast<int>(lParam);
  event.is_system_key = message == WM_SYSCHAR || message == WM_SYSKEYDOWN ||
                        message == WM_SYSKEYUP;
  // Key down maps to RAWKEYDOWN and key up to KEYUP. Every other message, meaning the character
  // messages, becomes CHAR.
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    event.type = KEYEVENT_RAWKEYDOWN;
  } else if (message == WM_KEYUP || message == WM_SYSKEYUP) {
    event.type = KEYEVENT_KEYUP;
  } else {
    event.type = KEYEVENT_CHAR;
    // The character itself, for engines that read it rather than derive
    // it from the key code.
    event.character = static_cast<char16>(wParam);
    event.unmodified_character = static_cast<char16>(wParam);
  }
  event.modifiers = KeyboardModifiers(*platform_, wParam, lParam);

  // AltGr arrives as right Alt plus Control; a character that needs both is
  // typed with AltGr, not a Ctrl+Alt shortcut.
  if (event.type == KEYEVENT_CHAR && IsKeyDown(*platform_, VK_RMENU) &&
      platform_->CharacterNeedsAltGr(static_cast<wchar_t>(wParam))) {
    event.modifiers &= ~(EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN);
    event.modifiers |= EVENTFLAG_ALTGR_DOWN;
  }

  host->SendKeyEvent(event);
}

bool OsrInputTranslator::OnTouchEvent(WPARAM wParam,
                                      LPARAM lParam,
                                      CefBrowserHost* host) {
  // The low word of wParam is the number of points. A count larger than the array is refused
  // before anything is read.
  const UINT count = LOWORD(wParam);
  if (count > kMaxTouchPoints)
    return false;

  TOUCHINPUT inputs[kMaxTouchPoints];
  if (!platform_->GetTouchInputs(lParam, count, inputs))
    return false;

  cef_touch_event_type_t previous_type = CEF_TET_RELEASED;
  for (UINT i = 0; i < count; ++i) {
    const TOUCHINPUT& input = inputs[i];
    // Positions come in hundredths of a screen pixel.
    POINT point = {input.x / 100, input.y / 100};

    // When the platform asks for a hit test, a point outside the client area ends the call with
    // false and the handle still open.
    if (platform_->TouchNeedsHitTest() && !platform_->IsClientHit(point))
      return false;

    point = platform_->ScreenToClient(point);

    CefTouchEvent event;
    event.id = static_cast<int>(input.dwID);
    event.x =
        static_cast<float>(ToLogicalPixels(point.x, device_scale_factor_));
    event.y =
        static_cast<float>(ToLogicalPixels(point.y, device_scale_factor_));
    // DOWN takes precedence over MOVE, and MOVE over UP. A point with none of the three takes the
    // type of the point before it; if it is the first point, it counts as released.
    if (input.dwFlags & TOUCHEVENTF_DOWN)
      event.type = CEF_TET_PRESSED;
    else if (input.dwFlags & TOUCHEVENTF_MOVE)
      event.type = CEF_TET_MOVED;
    else if (input.dwFlags & TOUCHEVENTF_UP)
      event.type = CEF_TET_RELEASED;
    else
      event.type = previous_type;
    previous_type = event.type;
    event.pointer_type = CEF_POINTER_TYPE_TOUCH;

    if (host)
      host->SendTouchEvent(event);
  }

  // The handle is closed only on this path. Every false return leaves it to the default
  // processing.
  platform_->CloseTouchInputHandle(lParam);
  return true;
}

}  // namespace client
