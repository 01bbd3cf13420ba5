#ifndef KOVREL_BROWSER_MAIN_MESSAGE_LOOP_MULTITHREADED_WIN_H_
#define KOVREL_BROWSER_MAIN_MESSAGE_LOOP_MULTITHREADED_WIN_H_

#include <windows.h>

#include <queue>

#include "tests/kovrel/browser/main_message_loop.h"

namespace client {

// Main loop for when the framework runs its UI thread by itself: the main
// thread pumps ordinary Win32 messages, and tasks reach it as messages to a
// hidden message window.
class MainMessageLoopMultithreadedWin : public MainMessageLoop {
 public:
  MainMessageLoopMultithreadedWin();
  ~MainMessageLoopMultithreadedWin() override;

  // MainMessageLoop methods.
  int Run() override;
  void Quit() override;
  void PostTask(CefRefPtr<CefTask> task) override;
  bool RunsTasksOnCurrentThread() const override;

 private:
  static LRESULT CALLBACK MessageWndProc(HWND hWnd,
                                         UINT message,
                                         WPARAM wParam,
                                         LPARAM lParam);

  // Must be called with |lock_| held.
  void PostTaskInternal(CefRefPtr<CefTask> task);

  // Moves task messages still queued for the window into |pending_tasks_|,
  // so their references are released rather than lost with the window.
  // Must be called with |lock_| held.
  void ReclaimQueuedTasks();

  const DWORD thread_id_;
  const UINT task_message_id_;

  // Guards |message_hwnd_| and |pending_tasks_|; never held while a task
  // runs.
  CRITICAL_SECTION lock_;

  // Exists only while Run() runs.
  HWND message_hwnd_ = nullptr;
  std::queue<CefRefPtr<CefTask>> pending_tasks_;

  DISALLOW_COPY_AND_ASSIGN(MainMessageLoopMultithreadedWin);
};

}  // namespace client

#endif  // KOVREL_BROWSER_MAIN_MESSAGE_LOOP_MULTITHREADED_WIN_H_
