/*
 * Windows helpers for the shared browser code: keeping a pointer or a procedure in a window's
 * slots, reading string resources, and working out DPI scale factors. LookUp finds DPI entry
 * points by name, and each caller keeps the result in a function-local static, so each lookup is
 * done once per process. The process's DPI awareness and the system scale factor are cached the
 * same way. GetWindowScaleFactor uses the window's own DPI only when the process is per-monitor
 * aware and GetDpiForWindow exists; otherwise it falls back to GetDeviceScaleFactor.
 */
#include "tests/shared/browser/util_win.h"

#include <shellscalingapi.h>

#include "include/base/cef_logging.h"

namespace client {

namespace {

// The DPI at a scale factor of 1.0. A window at 144 DPI, for example, scales by 144 / 96 = 1.5.
const float kDefaultDpi = 96.0f;

// Looked up by name once per process; null when the entry point is absent.
template <typename Function>
Function LookUp(const wchar_t* library, const char* name) {
  // A library already in the process is reused, and it is loaded only when it is not there yet. A
  // library that cannot be loaded gives null.
  HMODULE module = GetModuleHandleW(library);
  if (!module)
    module = LoadLibraryW(library);
  if (!module)
    return nullptr;
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(module, name)));
}

typedef HRESULT(WINAPI* GetProcessDpiAwarenessPtr)(HANDLE,
                                                   PROCESS_DPI_AWARENESS*);
typedef UINT(WINAPI* GetDpiForWindowPtr)(HWND);
typedef BOOL(WINAPI* EnableNonClientDpiScalingPtr)(HWND);
typedef BOOL(WINAPI* EnableChildWindowDpiMessagePtr)(HWND, BOOL);

bool AskPerMonitorDpiAware() {
  auto get_awareness = LookUp<GetProcessDpiAwarenessPtr>(
      L"shcore.dll", "GetProcessDpiAwareness");
  if (!get_awareness)
    return false;
  // A null process handle asks about the current process. A failed call counts as not per-monitor
  // aware.
  PROCESS_DPI_AWARENESS awareness = PROCESS_DPI_UNAWARE;
  return SUCCEEDED(get_awareness(nullptr, &awareness)) &&
         awareness == PROCESS_PER_MONITOR_DPI_AWARE;
}

}  // namespace

void SetUserDataPtr(HWND hWnd, void* ptr) {
  // SetWindowLongPtrW returns the slot's previous value, which is 0 both when the slot held null
  // and when the call fails. Clearing the last error first lets the CHECK tell the two apart.
  SetLastError(ERROR_SUCCESS);
  LONG_PTR result =
      SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(ptr));
  CHECK(result != 0 || GetLastError() == ERROR_SUCCESS);
}

WNDPROC SetWndProcPtr(HWND hWnd, WNDPROC wndProc) {
  // The previous procedure comes back as the result; clearing the last error
  // tells a null result apart from a failure.
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wndProc)));
}

std::wstring GetResourceString(UINT id) {
  const int kMaxSize = 100;
  wchar_t buffer[kMaxSize];
  int length = LoadStringW(GetModuleHandleW(nullptr), id, buffer, kMaxSize);
  // LoadStringW returns 0 when the resource is missing, which gives an empty string.
  return std::wstring(buffer, length > 0 ? length : 0);
}

bool IsProcessPerMonitorDpiAware() {
  static const bool aware = AskPerMonitorDpiAware();
  return aware;
}

float GetWindowScaleFactor(HWND hwnd) {
  if (hwnd && IsProcessPerMonitorDpiAware()) {
    static const GetDpiForWindowPtr get_dpi_for_window =
        LookUp<GetDpiForWindowPtr>(L"user32.dll", "GetDpiForWindow");
    // For example, a window on a 120 DPI monitor gives 120 / 96 = 1.25.
    if (get_dpi_for_window)
      return static_cast<float>(get_dpi_for_window(hwnd)) / kDefaultDpi;
  }
  return GetDeviceScaleFactor();
}

float GetDeviceScaleFactor() {
  // The lambda runs once, on the first call. With no screen DC, or with a DPI that is not
  // positive, the factor is 1.0.
  static const float scale_factor = [] {
    HDC screen_dc = GetDC(nullptr);
    const int dpi_x = screen_dc ? GetDeviceCaps(screen_dc, LOGPIXELSX) : 0;
    if (screen_dc)
      ReleaseDC(nullptr, screen_dc);
    return dpi_x > 0 ? static_cast<float>(dpi_x) / kDefaultDpi : 1.0f;
  }();
  return scale_factor;
}

bool EnableNonClientDpiScalingIfPresent(HWND hwnd) {
  static const EnableNonClientDpiScalingPtr enable =
      LookUp<EnableNonClientDpiScalingPtr>(L"user32.dll",
                                           "EnableNonClientDpiScaling");
  return enable && enable(hwnd);
}

bool EnableChildWindowDpiMessageIfPresent(HWND hwnd, bool enable) {
  static const EnableChildWindowDpiMessagePtr function =
      LookUp<EnableChildWindowDpiMessagePtr>(L"user32.dll",
                                             "EnableChildWindowDpiMessage");
  return function && function(hwnd, enable);
}

}  // namespace client
