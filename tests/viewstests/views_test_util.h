// Shared helpers of the Views tests: views of fixed sizes, and running the
// thread's messages while the windows work.

#ifndef KOVREL_TESTS_VIEWSTESTS_VIEWS_TEST_UTIL_H_
#define KOVREL_TESTS_VIEWSTESTS_VIEWS_TEST_UTIL_H_

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "include/views/cef_panel.h"

namespace viewstest {

// A view that wants |preferred| and can shrink to |minimum|.
class SizedDelegate : public CefPanelDelegate {
 public:
  SizedDelegate(CefSize preferred, CefSize minimum)
      : preferred_(preferred), minimum_(minimum) {}
  CefSize GetPreferredSize(CefRefPtr<CefView> view) override {
    return preferred_;
  }
  CefSize GetMinimumSize(CefRefPtr<CefView> view) override { return minimum_; }

 private:
  CefSize preferred_;
  CefSize minimum_;
  IMPLEMENT_REFCOUNTING(SizedDelegate);
};

inline CefRefPtr<CefPanel> SizedView(int width,
                                     int height,
                                     int min_width = 0,
                                     int min_height = 0) {
  return CefPanel::CreatePanel(new SizedDelegate(
      CefSize(width, height), CefSize(min_width, min_height)));
}

// Starts the framework (and so Chromium) on this thread with the standard
// message loop, once; false when it cannot start.
bool EnsureFramework();
void StopFramework();

// Runs the thread's messages for |ms| milliseconds.
inline void Pump(DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (::GetTickCount64() < end);
}

// Runs messages until |done| or |ms| pass; answers |done|.
inline bool PumpUntil(const std::function<bool()>& done, DWORD ms = 5000) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (!done()) {
    if (::GetTickCount64() >= end)
      return false;
    Pump(10);
  }
  return true;
}

// A key pressed on |hwnd| as the keyboard would queue it; |alt| marks it
// as a system key with Alt held.
inline void PostKey(HWND hwnd, WPARAM key, bool alt = false) {
  const UINT scan = ::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
  LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
  if (alt)
    down |= 1 << 29;
  ::PostMessageW(hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, down);
  ::PostMessageW(hwnd, alt ? WM_SYSKEYUP : WM_KEYUP, key,
                 down | (1 << 30) | (1u << 31));
}

}  // namespace viewstest

#endif  // KOVREL_TESTS_VIEWSTESTS_VIEWS_TEST_UTIL_H_
