#include "tests/kovrel/browser/main_message_loop_external_pump_win.h"

#include <algorithm>

#include "include/base/cef_logging.h"
#include "include/cef_app.h"

namespace client {

namespace {

const wchar_t kWndClass[] = L"CEFMainTargetHWND";

// Carries a scheduling request; the delay travels in lParam.
const UINT kMsgHaveWork = WM_USER + 1;
const UINT_PTR kTimerId = 1;

// Framework work still queued when the loop quits gets this many slices,
// this far apart, to finish.
const int kDrainSlices = 10;
const DWORD kDrainSliceIntervalMs = 50;

}  // namespace

MainMessageLoopExternalPumpWin::MainMessageLoopExternalPumpWin() {
  HINSTANCE hInstance = GetModuleHandle(nullptr);

  WNDCLASSEXW wcex = {};
  wcex.cbSize = sizeof(WNDCLASSEXW);
  wcex.lpfnWndProc = WndProc;
  wcex.hInstance = hInstance;
  wcex.lpszClassName = kWndClass;
  // A class left registered by an earlier pump in this process is reused.
  if (!RegisterClassExW(&wcex))
    DCHECK(GetLastError() == ERROR_CLASS_ALREADY_EXISTS);

  main_thread_target_ =
      CreateWindowW(kWndClass, nullptr, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0,
                    HWND_MESSAGE, nullptr, hInstance, nullptr);
  // Without the window no framework work would ever run.
  CHECK(main_thread_target_);

  SetWindowLongPtrW(main_thread_target_, GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(this));
}

MainMessageLoopExternalPumpWin::~MainMessageLoopExternalPumpWin() {
  KillTimer();
  if (main_thread_target_) {
    // Messages still arriving must not reach a half-destroyed object.
    SetWindowLongPtrW(main_thread_target_, GWLP_USERDATA, 0);
    DestroyWindow(main_thread_target_);
  }
}

int MainMessageLoopExternalPumpWin::Run() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  KillTimer();

  for (int i = 0; i < kDrainSlices; ++i) {
    DoMessageLoopWork();
    Sleep(kDrainSliceIntervalMs);
  }

  return 0;
}

void MainMessageLoopExternalPumpWin::Quit() {
  // A thread message: WM_QUIT lands in the calling (main) thread's queue.
  PostMessageW(nullptr, WM_QUIT, 0, 0);
}

void MainMessageLoopExternalPumpWin::OnScheduleMessagePumpWork(int64 delay_ms) {
  // The only entry point used off the main thread; it just posts a message.
  PostMessageW(main_thread_target_, kMsgHaveWork, 0,
               static_cast<LPARAM>(delay_ms));
}

void MainMessageLoopExternalPumpWin::SetTimer(int64 delay_ms) {
  DCHECK(!timer_pending_);
  DCHECK_GT(delay_ms, 0);
  timer_pending_ = true;
  ::SetTimer(main_thread_target_, kTimerId,
             static_cast<UINT>(std::min<int64>(delay_ms, USER_TIMER_MAXIMUM)),
             nullptr);
}

void MainMessageLoopExternalPumpWin::KillTimer() {
  if (timer_pending_) {
    ::KillTimer(main_thread_target_, kTimerId);
    timer_pending_ = false;
  }
}

// static
LRESULT CALLBACK MainMessageLoopExternalPumpWin::WndProc(HWND hwnd,
                                                         UINT msg,
                                                         WPARAM wparam,
                                                         LPARAM lparam) {
  auto* self = reinterpret_cast<MainMessageLoopExternalPumpWin*>(
      GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) {
    if (msg == WM_TIMER && wparam == kTimerId)
      self->OnTimerTimeout();
    else if (msg == kMsgHaveWork)
      self->OnScheduleWork(static_cast<int64>(lparam));
  }
  if (msg == WM_NCDESTROY)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// static
std::unique_ptr<MainMessageLoopExternalPump>
MainMessageLoopExternalPump::Create() {
  return std::make_unique<MainMessageLoopExternalPumpWin>();
}

}  // namespace client
