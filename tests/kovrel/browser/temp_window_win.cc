#include "tests/kovrel/browser/temp_window_win.h"

#include "include/base/cef_logging.h"

namespace client {

namespace {

const wchar_t kWindowClassName[] = L"Client_TempWindow";

TempWindowWin* g_temp_window = nullptr;

void RegisterTempWindowClass(HINSTANCE instance) {
  WNDCLASSEXW wcex = {};
  wcex.cbSize = sizeof(wcex);
  wcex.lpfnWndProc = DefWindowProcW;
  wcex.hInstance = instance;
  wcex.lpszClassName = kWindowClassName;
  // Registering again (a second instance later in the process) fails with
  // ERROR_CLASS_ALREADY_EXISTS, which is fine: the class is the same.
  RegisterClassExW(&wcex);
}

}  // namespace

TempWindowWin::TempWindowWin() : hwnd_(nullptr) {
  DCHECK(!g_temp_window);
  g_temp_window = this;

  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterTempWindowClass(instance);

  hwnd_ = CreateWindowExW(0, kWindowClassName, nullptr,
                          WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1, 1,
                          nullptr, nullptr, instance, nullptr);
  CHECK(hwnd_);
}

TempWindowWin::~TempWindowWin() {
  g_temp_window = nullptr;
  DCHECK(hwnd_);
  DestroyWindow(hwnd_);
}

// static
HWND TempWindowWin::GetWindowHandle() {
  DCHECK(g_temp_window);
  return g_temp_window ? g_temp_window->hwnd_ : nullptr;
}

}  // namespace client
