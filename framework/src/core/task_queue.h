#ifndef FRAMEWORK_SRC_CORE_TASK_QUEUE_H_
#define FRAMEWORK_SRC_CORE_TASK_QUEUE_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "include/cef_task.h"

namespace cef_core {

// The tasks of one framework thread, ordered by the time they become due and
// then by posting order. Thread-safe.
class TaskQueue {
 public:
  typedef std::chrono::steady_clock Clock;

  TaskQueue();
  ~TaskQueue();

  // Returns false (dropping |task|) once the queue is closed. A negative
  // delay counts as none.
  bool Push(CefRefPtr<CefTask> task, int64 delay_ms);

  // The next task due at |now|, or null.
  CefRefPtr<CefTask> PopDue(Clock::time_point now);

  // When the earliest task is due; Clock::time_point::max() when empty.
  Clock::time_point NextRunTime();

  // Blocks until a task is due (returning it) or the queue is closed
  // (returning null).
  CefRefPtr<CefTask> WaitForDueTask();

  // Refuses further tasks and releases the queued ones without running them.
  void Close();
  bool IsClosed();

 private:
  typedef std::pair<Clock::time_point, uint64_t> Key;

  std::mutex mutex_;
  std::condition_variable cv_;
  std::map<Key, CefRefPtr<CefTask>> tasks_;
  uint64_t next_sequence_ = 0;
  bool closed_ = false;

  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;
};

}  // namespace cef_core

#endif  // FRAMEWORK_SRC_CORE_TASK_QUEUE_H_
