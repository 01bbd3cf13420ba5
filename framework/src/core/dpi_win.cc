#include <windows.h>

#include "include/cef_app.h"

namespace {

// DPI_AWARENESS_CONTEXT values, spelled out because older SDK headers lack
// them.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(-4);
const HANDLE kPerMonitorAware = reinterpret_cast<HANDLE>(-3);
const int kProcessPerMonitorDpiAware = 2;

}  // namespace

void CefEnableHighDPISupport() {
  // Each API is looked up at run time: older systems (and Wine versions)
  // lack the newer ones, and a missing one must not stop the process from
  // starting.
  HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  if (!user32)
    user32 = ::LoadLibraryW(L"user32.dll");
  if (user32) {
    typedef BOOL(WINAPI * SetContextFn)(HANDLE);
    auto set_context = reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(
        ::GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (set_context &&
        (set_context(kPerMonitorAwareV2) || set_context(kPerMonitorAware))) {
      return;
    }
  }
  if (HMODULE shcore = ::LoadLibraryW(L"shcore.dll")) {
    typedef HRESULT(WINAPI * SetAwarenessFn)(int);
    auto set_awareness =
        reinterpret_cast<SetAwarenessFn>(reinterpret_cast<void*>(
            ::GetProcAddress(shcore, "SetProcessDpiAwareness")));
    if (set_awareness) {
      const HRESULT hr = set_awareness(kProcessPerMonitorDpiAware);
      // E_ACCESSDENIED: awareness was already set (by a manifest or an
      // earlier call), which is as good.
      if (SUCCEEDED(hr) || hr == E_ACCESSDENIED)
        return;
    }
  }
  if (user32) {
    typedef BOOL(WINAPI * SetAwareFn)();
    auto set_aware = reinterpret_cast<SetAwareFn>(reinterpret_cast<void*>(
        ::GetProcAddress(user32, "SetProcessDPIAware")));
    if (set_aware)
      set_aware();
  }
}
