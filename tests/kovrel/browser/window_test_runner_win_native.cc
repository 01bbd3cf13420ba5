// The Win32 half of the native window test runner: what it does to a
// top-level window once it has one.

#include "tests/kovrel/browser/folder_analysis_handler_rules.h"
#include "tests/kovrel/browser/window_test_runner_win.h"

namespace client {

namespace {

WINDOWPLACEMENT GetPlacement(HWND window) {
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof(placement);
  GetWindowPlacement(window, &placement);
  return placement;
}

}  // namespace

// static
void WindowTestRunnerWin::SetWindowPos(HWND window,
                                       int x,
                                       int y,
                                       int width,
                                       int height) {
  if (!window)
    return;
  WINDOWPLACEMENT placement = GetPlacement(window);

  // The work area of the monitor the window would be restored on, so that a
  // minimised or maximised window is placed where it will reappear.
  HMONITOR monitor =
      MonitorFromRect(&placement.rcNormalPosition, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(monitor, &info);
  const RECT& work = info.rcWork;
  const CefRect fitted = folder_analysis::FitToWorkArea(
      CefRect(work.left, work.top, work.right - work.left,
              work.bottom - work.top),
      CefRect(x, y, width, height));

  if (placement.showCmd == SW_MINIMIZE ||
      placement.showCmd == SW_SHOWMINIMIZED ||
      placement.showCmd == SW_SHOWMAXIMIZED) {
    placement.rcNormalPosition = {fitted.x, fitted.y, fitted.x + fitted.width,
                                  fitted.y + fitted.height};
    SetWindowPlacement(window, &placement);
    ShowWindow(window, SW_RESTORE);
  } else {
    ::SetWindowPos(window, nullptr, fitted.x, fitted.y, fitted.width,
                   fitted.height, SWP_NOZORDER);
  }
}

// static
void WindowTestRunnerWin::MinimizeWindow(HWND window) {
  if (!window)
    return;
  const UINT state = GetPlacement(window).showCmd;
  ShowWindow(window, state == SW_MINIMIZE || state == SW_SHOWMINIMIZED
                         ? SW_RESTORE
                         : SW_MINIMIZE);
}

// static
void WindowTestRunnerWin::MaximizeWindow(HWND window) {
  if (!window)
    return;
  ShowWindow(window, GetPlacement(window).showCmd == SW_SHOWMAXIMIZED
                         ? SW_RESTORE
                         : SW_SHOWMAXIMIZED);
}

// static
void WindowTestRunnerWin::RestoreWindow(HWND window) {
  if (window)
    ShowWindow(window, SW_RESTORE);
}

}  // namespace client
