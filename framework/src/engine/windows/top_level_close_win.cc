/*
 * Asks the root window above a browser or parent window to close, sending WM_CLOSE when the
 * calling thread owns it and posting it otherwise.
 */
#include "engine/windows/top_level_close_win.h"

namespace engine {

namespace {

void Close(HWND top) {
  // Sending to another thread's window would block the caller until that thread handles the
  // message.
  if (GetWindowThreadProcessId(top, nullptr) == GetCurrentThreadId())
    SendMessageW(top, WM_CLOSE, 0, 0);
  else
    PostMessageW(top, WM_CLOSE, 0, 0);
}

}  // namespace

void CloseTopLevelWindow(HWND browser_window) {
  if (!browser_window || !IsWindow(browser_window))
    return;
  HWND top = GetAncestor(browser_window, GA_ROOT);
  // A browser window that is its own root has no holder window to close.
  if (!top || top == browser_window)
    return;
  Close(top);
}

void CloseTopLevelWindowOf(HWND parent) {
  if (!parent || !IsWindow(parent))
    return;
  HWND top = GetAncestor(parent, GA_ROOT);
  if (top && IsWindowVisible(top))
    Close(top);
}

}  // namespace engine
