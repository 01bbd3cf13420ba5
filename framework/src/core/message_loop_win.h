#ifndef FRAMEWORK_SRC_CORE_MESSAGE_LOOP_WIN_H_
#define FRAMEWORK_SRC_CORE_MESSAGE_LOOP_WIN_H_

#include <windows.h>

#include <atomic>

#include "core/task_queue.h"
#include "core/thread_registry.h"
#include "include/cef_browser_process_handler.h"

namespace cef_core {

// A framework thread that also pumps Win32 messages: the UI thread, and the
// main thread of a renderer process. Tasks are announced to a hidden
// message-only window, so they also run while a modal loop of the system
// (a dialog, a menu, a window move) owns the thread.
//
// With an external pump handler, posting does not wake the window but asks
// the application (OnScheduleMessagePumpWork) to call DoWork itself.
//
// Everything except PostTask, RequestStop and IsStopRequested must be
// called on the loop's own thread.
class MessageLoopWin : public TaskTarget {
 public:
  MessageLoopWin(CefThreadId id,
                 CefRefPtr<CefBrowserProcessHandler> pump_handler);
  ~MessageLoopWin() override;

  // Creates the message window on the calling thread, which becomes the
  // loop's thread. Returns false when the window cannot be created.
  bool Init();

  // Pumps messages and tasks until Quit, RequestStop or WM_QUIT.
  void Run();

  // Makes the innermost Run return once the current task has finished.
  void Quit();

  // Runs the due tasks and (with |pump_messages|) the messages waiting now,
  // without blocking.
  void DoWork(bool pump_messages);

  // Any thread: refuses further tasks, drops the queued ones and makes Run
  // return.
  void RequestStop();

  // Destroys the window; the queue must have been stopped.
  void Shutdown();

  bool PostTask(CefRefPtr<CefTask> task, int64 delay_ms) override;

  bool running() const { return run_depth_ > 0; }
  // True while Run runs or a task executes (on the loop's thread).
  bool busy() const { return run_depth_ > 0 || executing_ > 0; }
  bool stop_requested() const { return stop_requested_; }
  DWORD thread_id() const { return thread_id_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd,
                                     UINT message,
                                     WPARAM wparam,
                                     LPARAM lparam);

  void RunDueTasks();
  // Arranges for the next task: a wake message, a timer or a pump request.
  void ScheduleNext();
  void Wake();

  const CefThreadId id_;
  CefRefPtr<CefBrowserProcessHandler> pump_handler_;
  TaskQueue queue_;
  std::atomic<HWND> hwnd_{nullptr};
  DWORD thread_id_ = 0;
  std::atomic<bool> wake_pending_{false};
  std::atomic<bool> stop_requested_{false};
  std::atomic<int> run_depth_{0};
  int executing_ = 0;
  bool quit_requested_ = false;
  bool timer_set_ = false;

  MessageLoopWin(const MessageLoopWin&) = delete;
  MessageLoopWin& operator=(const MessageLoopWin&) = delete;
};

}  // namespace cef_core

#endif  // FRAMEWORK_SRC_CORE_MESSAGE_LOOP_WIN_H_
