#ifndef FRAMEWORK_SRC_CORE_WORKER_THREAD_H_
#define FRAMEWORK_SRC_CORE_WORKER_THREAD_H_

#include <windows.h>

#include <memory>
#include <thread>

#include "core/task_queue.h"
#include "core/thread_registry.h"

namespace cef_core {

// A framework thread without windows (IO, file, process launcher): runs its
// queue's tasks until stopped.
class WorkerThread : public TaskTarget {
 public:
  explicit WorkerThread(CefThreadId id);
  ~WorkerThread() override;

  void Start();
  // Refuses new tasks, drops the queued ones and joins the thread. The task
  // running at the time finishes first.
  void Stop();

  bool PostTask(CefRefPtr<CefTask> task, int64 delay_ms) override;

 private:
  void ThreadMain();

  const CefThreadId id_;
  TaskQueue queue_;
  std::thread thread_;
  // Set when ThreadMain returns, so that Stop can wait without blocking
  // messages sent to the stopping thread.
  HANDLE exited_ = nullptr;
};

}  // namespace cef_core

#endif  // FRAMEWORK_SRC_CORE_WORKER_THREAD_H_
