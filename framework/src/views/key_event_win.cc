/*
 * Turns Win32 keyboard messages into framework key events, with modifier flags read from the
 * thread's keyboard state. KeyEventFromMessage calls CurrentKeyModifiers for each event, then adds
 * Alt from the message itself.
 */
#include "views/key_event_win.h"

namespace views {

uint32 CurrentKeyModifiers() {
  uint32 modifiers = 0;
  // GetKeyState's high bit means the key is down now.
  if (::GetKeyState(VK_SHIFT) & 0x8000)
    modifiers |= EVENTFLAG_SHIFT_DOWN;
  if (::GetKeyState(VK_CONTROL) & 0x8000)
    modifiers |= EVENTFLAG_CONTROL_DOWN;
  if (::GetKeyState(VK_MENU) & 0x8000)
    modifiers |= EVENTFLAG_ALT_DOWN;
  // For Caps Lock and Num Lock the low bit is the toggle, on or off.
  if (::GetKeyState(VK_CAPITAL) & 1)
    modifiers |= EVENTFLAG_CAPS_LOCK_ON;
  if (::GetKeyState(VK_NUMLOCK) & 1)
    modifiers |= EVENTFLAG_NUM_LOCK_ON;
  return modifiers;
}

bool KeyEventFromMessage(const MSG& msg, CefKeyEvent* event) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      event->type = KEYEVENT_RAWKEYDOWN;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      event->type = KEYEVENT_KEYUP;
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      event->type = KEYEVENT_CHAR;
      break;
    default:
      // Any other message leaves |event| unchanged.
      return false;
  }
  event->is_system_key = msg.message == WM_SYSKEYDOWN ||
                         msg.message == WM_SYSKEYUP ||
                         msg.message == WM_SYSCHAR;
  // The whole lParam, with repeat count, scan code and flags, is kept as the native code.
  event->native_key_code = static_cast<int>(msg.lParam);
  event->modifiers = CurrentKeyModifiers();
  // The Alt bit of the message is the truth for system keys even when the
  // keyboard state was read late.
  if (msg.lParam & (1 << 29))
    event->modifiers |= EVENTFLAG_ALT_DOWN;
  // For a character message wParam is already the UTF-16 code unit typed.
  if (event->type == KEYEVENT_CHAR) {
    event->windows_key_code = static_cast<int>(msg.wParam);
    event->character = static_cast<char16>(msg.wParam);
    event->unmodified_character = event->character;
  } else {
    event->windows_key_code = static_cast<int>(msg.wParam);
    // The character the key types, for mnemonics and menu bars.
    const UINT mapped =
        ::MapVirtualKeyW(static_cast<UINT>(msg.wParam), MAPVK_VK_TO_CHAR) &
        0x7FFFFFFF;
    wchar_t ch = static_cast<wchar_t>(mapped);
    // Only Shift decides the case here: VK 'A' with no Shift gives 'a', with Shift gives 'A'.
    if (ch >= L'A' && ch <= L'Z' && !(event->modifiers & EVENTFLAG_SHIFT_DOWN))
      ch = static_cast<wchar_t>(ch - L'A' + L'a');
    event->character = ch;
    event->unmodified_character = ch;
  }
  return true;
}

}  // namespace views
