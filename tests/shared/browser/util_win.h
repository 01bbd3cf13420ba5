#ifndef KOVREL_SHARED_BROWSER_UTIL_WIN_H_
#define KOVREL_SHARED_BROWSER_UTIL_WIN_H_

#include <windows.h>

#include <string>

namespace client {

// Stores |ptr| in the window's user-data slot. A failure here means the
// window procedure would later find no object, so it is fatal.
void SetUserDataPtr(HWND hWnd, void* ptr);

// The object stored with SetUserDataPtr, or null.
template <typename T>
T GetUserDataPtr(HWND hWnd) {
  return reinterpret_cast<T>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

// Replaces the window procedure and returns the previous one. The last error
// is cleared first, so a null result with no error means there was none.
WNDPROC SetWndProcPtr(HWND hWnd, WNDPROC wndProc);

// A string resource of this module; longer texts are cut at 99 characters.
std::wstring GetResourceString(UINT id);

// True when the process runs per-monitor DPI aware. Decided on the first call
// and never asked again.
bool IsProcessPerMonitorDpiAware();

// The scale factor of the screen the window is on, or the system's scale
// factor when the process is not per-monitor aware.
float GetWindowScaleFactor(HWND hwnd);

// The system-wide scale factor (logical pixels per 96), cached for the life
// of the process.
float GetDeviceScaleFactor();

// The per-monitor DPI entry points are missing from older systems (and from
// parts of Wine), so they are looked up once by name. Each answers false when
// the entry point is missing or the call fails.
bool EnableNonClientDpiScalingIfPresent(HWND hwnd);
bool EnableChildWindowDpiMessageIfPresent(HWND hwnd, bool enable);

}  // namespace client

#endif  // KOVREL_SHARED_BROWSER_UTIL_WIN_H_
