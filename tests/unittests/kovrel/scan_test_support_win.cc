#include "tests/unittests/kovrel/scan_test_support_win.h"

namespace kovrel_test {

namespace {

const wchar_t kRecorderClass[] = L"KovrelTestTitleRecorder";

}  // namespace

TitleRecorder::TitleRecorder() {
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = &TitleRecorder::WindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kRecorderClass;
  RegisterClassW(&window_class);  // fails harmlessly when already registered
  // Message-only, so that it works without a display.
  window_ = CreateWindowExW(0, kRecorderClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                            nullptr, GetModuleHandleW(nullptr), this);
}

TitleRecorder::~TitleRecorder() {
  if (window_)
    DestroyWindow(window_);
}

LRESULT CALLBACK TitleRecorder::WindowProc(HWND window,
                                           UINT message,
                                           WPARAM wparam,
                                           LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TitleRecorder*>(
      GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_SETTEXT && self && self->window_ == window)
    self->titles_.push_back(reinterpret_cast<const wchar_t*>(lparam));
  return DefWindowProcW(window, message, wparam, lparam);
}

std::wstring TitleRecorder::text() const {
  wchar_t buffer[512] = {};
  GetWindowTextW(window_, buffer, 512);
  return buffer;
}

std::string Doubled(const std::string& text) {
  std::string doubled;
  for (char c : text) {
    doubled += c;
    if (c == '\\')
      doubled += c;
  }
  return doubled;
}

}  // namespace kovrel_test
