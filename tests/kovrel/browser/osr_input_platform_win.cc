/*
 * Forwards each OsrInputPlatform query and action to the matching Win32 call for the one window
 * given at construction. Its only state beyond that handle is the touch hit-test flag, which the
 * constructor decides once from the system version.
 */
#include "tests/kovrel/browser/osr_input_platform_win.h"

namespace client {

namespace {

// Compares the running system's version with 6.2.
bool IsWindows8OrGreater() {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  info.dwMajorVersion = 6;
  info.dwMinorVersion = 2;
  DWORDLONG mask = 0;
  VER_SET_CONDITION(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  VER_SET_CONDITION(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION, mask) !=
         FALSE;
}

}  // namespace

Win32OsrInputPlatform::Win32OsrInputPlatform(HWND hwnd)
    : hwnd_(hwnd), touch_needs_hit_test_(!IsWindows8OrGreater()) {}

SHORT Win32OsrInputPlatform::GetKeyState(int virtual_key) const {
  return ::GetKeyState(virtual_key);
}

LONG Win32OsrInputPlatform::GetMessageTime() const {
  return ::GetMessageTime();
}

LPARAM Win32OsrInputPlatform::GetMessageExtraInfo() const {
  return ::GetMessageExtraInfo();
}

UINT Win32OsrInputPlatform::GetDoubleClickTime() const {
  return ::GetDoubleClickTime();
}

SIZE Win32OsrInputPlatform::GetDoubleClickSize() const {
  return {GetSystemMetrics(SM_CXDOUBLECLK), GetSystemMetrics(SM_CYDOUBLECLK)};
}

void Win32OsrInputPlatform::SetCapture() {
  ::SetCapture(hwnd_);
}

bool Win32OsrInputPlatform::HasCapture() const {
  return ::GetCapture() == hwnd_;
}

// Releases capture from whichever window of the thread holds it, without checking it is this one.
void Win32OsrInputPlatform::ReleaseCapture() {
  ::ReleaseCapture();
}

void Win32OsrInputPlatform::SetFocus() {
  ::SetFocus(hwnd_);
}

// TME_LEAVE fires once, so the tracking has to be asked for again after each WM_MOUSELEAVE.
void Win32OsrInputPlatform::TrackMouseLeave() {
  TRACKMOUSEEVENT track = {};
  track.cbSize = sizeof(track);
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = hwnd_;
  TrackMouseEvent(&track);
}

POINT Win32OsrInputPlatform::GetCursorClientPos() const {
  POINT point = {};
  GetCursorPos(&point);
  ::ScreenToClient(hwnd_, &point);
  return point;
}

bool Win32OsrInputPlatform::IsWindowAtScreenPoint(POINT screen_point) const {
  return WindowFromPoint(screen_point) == hwnd_;
}

POINT Win32OsrInputPlatform::ScreenToClient(POINT screen_point) const {
  ::ScreenToClient(hwnd_, &screen_point);
  return screen_point;
}

// VkKeyScanExW returns -1 when no key types the character, whose high byte 0xFF is not 6; a
// character that also needs Shift has high byte 7 and is not counted.
bool Win32OsrInputPlatform::CharacterNeedsAltGr(wchar_t character) const {
  const SHORT scan = VkKeyScanExW(character, GetKeyboardLayout(0));
  // High byte 6: Ctrl and Alt both needed.
  return ((scan >> 8) & 0xFF) == (2 | 4);
}

bool Win32OsrInputPlatform::GetTouchInputs(LPARAM touch_handle,
                                           UINT count,
                                           TOUCHINPUT* inputs) {
  return GetTouchInputInfo(reinterpret_cast<HTOUCHINPUT>(touch_handle), count,
                           inputs, sizeof(TOUCHINPUT)) != FALSE;
}

// Each handle read through GetTouchInputs has to be closed here afterwards.
void Win32OsrInputPlatform::CloseTouchInputHandle(LPARAM touch_handle) {
  ::CloseTouchInputHandle(reinterpret_cast<HTOUCHINPUT>(touch_handle));
}

bool Win32OsrInputPlatform::TouchNeedsHitTest() const {
  return touch_needs_hit_test_;
}

// Asks the window's own hit test with screen coordinates packed into 16 bits each; only HTCLIENT
// counts, so frame and caption points are refused.
bool Win32OsrInputPlatform::IsClientHit(POINT screen_point) {
  return SendMessageW(hwnd_, WM_NCHITTEST, 0,
                      MAKELPARAM(screen_point.x, screen_point.y)) == HTCLIENT;
}

}  // namespace client
