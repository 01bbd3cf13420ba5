/*
 * Runs one framework thread's task queue on a Win32 thread and uses a hidden message-only window
 * to wake it. PostTask pushes into the queue and then either posts a private wake message or, when
 * a pump handler exists and Run is not active, asks the handler to schedule DoWork. Both paths end
 * in RunDueTasks. It runs the tasks due when it started, and then ScheduleNext chooses a wake
 * message, a one-shot timer or a pump request for the next due time. Init must run on the loop's
 * thread before any wake can be delivered, and Shutdown detaches the window from the object before
 * destroying it.
 */
#include "core/message_loop_win.h"

#include <chrono>

#include "include/base/cef_logging.h"

namespace cef_core {

namespace {

const wchar_t kWindowClass[] = L"CefFrameworkMessageWindow";
// Posted to the message window to make WindowProc run RunDueTasks; the WM_APP range keeps it apart
// from system-defined messages.
const UINT kWakeMessage = WM_APP + 0x3C1;
const UINT_PTR kTimerId = 1;
// Messages handled by one DoWork call, so that a steady stream of messages
// cannot keep an external pump's slice from returning.
const int kMaxMessagesPerSlice = 100;

bool RegisterWindowClass() {
  // The lambda runs once per process, because static local initialisation happens only once.
  // ERROR_CLASS_ALREADY_EXISTS counts as success, so a class registered earlier in the process is
  // reused.
  static bool registered = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // Init installs the real procedure through GWLP_WNDPROC, after the instance pointer has been
    // stored.
    wc.lpfnWndProc = DefWindowProcW;  // replaced per window
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    return ::RegisterClassExW(&wc) != 0 ||
           ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

}  // namespace

MessageLoopWin::MessageLoopWin(CefThreadId id,
                               CefRefPtr<CefBrowserProcessHandler> pump_handler)
    : id_(id), pump_handler_(pump_handler) {}

MessageLoopWin::~MessageLoopWin() {
  queue_.Close();
}

bool MessageLoopWin::Init() {
  thread_id_ = ::GetCurrentThreadId();
  if (!RegisterWindowClass()) {
    LOG(ERROR) << "Cannot register the framework's message window class ("
               << ::GetLastError() << ")";
    return false;
  }
  HWND hwnd =
      ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                        nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) {
    LOG(ERROR) << "Cannot create the framework's message window ("
               << ::GetLastError() << ")";
    return false;
  }
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(&MessageLoopWin::WindowProc));
  hwnd_ = hwnd;
  // Tasks may have been queued before the window existed.
  ScheduleNext();
  return true;
}

void MessageLoopWin::Run() {
  ++run_depth_;
  // With an external pump nobody is asked to wake us while Run runs.
  Wake();
  for (;;) {
    if (quit_requested_ || stop_requested_)
      break;
    MSG msg;
    const BOOL result = ::GetMessageW(&msg, nullptr, 0, 0);
    if (result == 0) {
      // Someone else's quit; an outer loop must see it too.
      if (run_depth_ > 1)
        ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (result == -1) {
      LOG(ERROR) << "GetMessage failed (" << ::GetLastError() << ")";
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // Reset on the way out, so that a Quit ends only the innermost Run and the outer one keeps
  // pumping.
  quit_requested_ = false;
  --run_depth_;
}

void MessageLoopWin::Quit() {
  if (run_depth_ == 0) {
    LOG(WARNING) << "No message loop is running to quit";
    return;
  }
  quit_requested_ = true;
}

void MessageLoopWin::DoWork(bool pump_messages) {
  RunDueTasks();
  if (!pump_messages || stop_requested_)
    return;
  MSG msg;
  // The cap bounds one slice. For example, with 300 messages queued, three DoWork calls are needed
  // to drain them.
  for (int i = 0; i < kMaxMessagesPerSlice &&
                  ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
       ++i) {
    if (msg.message == WM_QUIT) {
      // Not ours: leave it for the application's loop.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

void MessageLoopWin::RequestStop() {
  // Closing first makes PostTask fail from now on. The wake message makes a blocked GetMessage
  // return, so Run sees stop_requested_.
  queue_.Close();
  stop_requested_ = true;
  HWND hwnd = hwnd_;
  if (hwnd)
    ::PostMessageW(hwnd, kWakeMessage, 0, 0);
}

void MessageLoopWin::Shutdown() {
  queue_.Close();
  // Clearing the atomic first makes concurrent Wake and RequestStop calls from other threads stop
  // posting to a window that is about to be destroyed.
  HWND hwnd = hwnd_.exchange(nullptr);
  if (hwnd) {
    if (timer_set_)
      ::KillTimer(hwnd, kTimerId);
    timer_set_ = false;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd);
  }
}

bool MessageLoopWin::PostTask(CefRefPtr<CefTask> task, int64 delay_ms) {
  if (!queue_.Push(task, delay_ms))
    return false;
  // With an external pump, and outside Run, the application drives the loop, so the wake message
  // is replaced by a pump request; Run's own Wake covers tasks queued before it started.
  if (pump_handler_ && run_depth_ == 0) {
    pump_handler_->OnScheduleMessagePumpWork(delay_ms > 0 ? delay_ms : 0);
    return true;
  }
  Wake();
  return true;
}

void MessageLoopWin::Wake() {
  HWND hwnd = hwnd_;
  // The exchange collapses a burst of posts into one wake message. It is reset when PostMessageW
  // fails so that a later post retries, and RunDueTasks clears it.
  if (hwnd && !wake_pending_.exchange(true)) {
    if (!::PostMessageW(hwnd, kWakeMessage, 0, 0))
      wake_pending_ = false;
  }
}

void MessageLoopWin::RunDueTasks() {
  // Cleared before popping, so a task posted during this round sends a fresh wake instead of being
  // lost behind a stale flag.
  wake_pending_ = false;
  // Only what is due now: tasks posted meanwhile wait for the next round,
  // so that window messages are not starved.
  const TaskQueue::Clock::time_point now = TaskQueue::Clock::now();
  while (!stop_requested_) {
    CefRefPtr<CefTask> task = queue_.PopDue(now);
    if (!task)
      break;
    // Counted so that busy() reports true while a task runs, even outside Run (for example from
    // DoWork).
    ++executing_;
    task->Execute();
    // The task is released here, inside the executing_ count, so its destructor also runs while
    // the loop counts as busy.
    task = nullptr;
    --executing_;
    // A Quit from inside a task ends this round at once, so Run can check the flag before anything
    // else is due.
    if (quit_requested_)
      break;
  }
  ScheduleNext();
}

void MessageLoopWin::ScheduleNext() {
  if (stop_requested_)
    return;
  const TaskQueue::Clock::time_point next = queue_.NextRunTime();
  // The queue is empty, so any armed timer is stopped and nothing is scheduled.
  if (next == TaskQueue::Clock::time_point::max()) {
    if (timer_set_ && hwnd_)
      ::KillTimer(hwnd_.load(), kTimerId);
    timer_set_ = false;
    return;
  }
  const TaskQueue::Clock::time_point now = TaskQueue::Clock::now();
  int64 delay_ms = 0;
  // Worked example: if the task is due in 2.3 ms, 2300 µs plus 999 µs truncates to 3 ms. If it is
  // due in 1 ns, the sum truncates to 0 ms, which is why values below 1 are raised to 1.
  if (next > now) {
    // Rounded up: a timer may fire a little early, and a task must not run
    // before its time (RunDueTasks re-checks and re-arms if it does).
    delay_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                   next - now + std::chrono::microseconds(999))
                   .count();
    if (delay_ms < 1)
      delay_ms = 1;
  }
  // The same condition as in PostTask, so the pump handler sees every rescheduling while Run is
  // not active.
  if (pump_handler_ && run_depth_ == 0) {
    pump_handler_->OnScheduleMessagePumpWork(delay_ms);
    return;
  }
  if (delay_ms == 0) {
    Wake();
    return;
  }
  if (hwnd_) {
    // Longer delays are clamped to the system's timer maximum. When that timer fires early,
    // RunDueTasks finds nothing due and ScheduleNext arms the timer again for the rest.
    const UINT elapse =
        delay_ms > USER_TIMER_MAXIMUM ? USER_TIMER_MAXIMUM : UINT(delay_ms);
    ::SetTimer(hwnd_.load(), kTimerId, elapse, nullptr);
    timer_set_ = true;
  }
}

// static
LRESULT CALLBACK MessageLoopWin::WindowProc(HWND hwnd,
                                            UINT message,
                                            WPARAM wparam,
                                            LPARAM lparam) {
  // |self| is null before Init stores the pointer and after Shutdown clears it; such messages go
  // to DefWindowProcW.
  MessageLoopWin* self = reinterpret_cast<MessageLoopWin*>(
      ::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) {
    if (message == kWakeMessage) {
      self->RunDueTasks();
      return 0;
    }
    if (message == WM_TIMER && wparam == kTimerId) {
      ::KillTimer(hwnd, kTimerId);
      self->timer_set_ = false;
      self->RunDueTasks();
      return 0;
    }
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace cef_core
