/*
 * Keeps tasks in a map keyed by (due time, sequence number), so begin() is always the earliest due
 * task and tasks due at the same time keep their posting order. Every member shares one mutex.
 * Push signals the condition variable so that a blocked WaitForDueTask checks the queue again.
 * Close is final: from then on Push refuses tasks and waiters return null.
 */
#include "core/task_queue.h"

#include <vector>

namespace cef_core {

namespace {

// Longer delays are clamped so that the time arithmetic cannot overflow; a
// task a year away is as good as never.
const int64 kMaxDelayMs = 365LL * 24 * 60 * 60 * 1000;

}  // namespace

TaskQueue::TaskQueue() {}

TaskQueue::~TaskQueue() {
  Close();
}

bool TaskQueue::Push(CefRefPtr<CefTask> task, int64 delay_ms) {
  if (!task)
    return false;
  // Example: a delay of -5 runs like 0, and a delay of two years is cut to one year.
  if (delay_ms < 0)
    delay_ms = 0;
  if (delay_ms > kMaxDelayMs)
    delay_ms = kMaxDelayMs;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_)
      return false;
    const Clock::time_point run_at =
        Clock::now() + std::chrono::milliseconds(delay_ms);
    // The sequence number breaks ties between equal due times and keeps every key unique.
    tasks_.emplace(Key(run_at, next_sequence_++), std::move(task));
  }
  // The notification is sent after the lock is released, so the woken waiter does not block on the
  // mutex at once.
  cv_.notify_one();
  return true;
}

CefRefPtr<CefTask> TaskQueue::PopDue(Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (tasks_.empty() || tasks_.begin()->first.first > now)
    return nullptr;
  CefRefPtr<CefTask> task = std::move(tasks_.begin()->second);
  tasks_.erase(tasks_.begin());
  return task;
}

TaskQueue::Clock::time_point TaskQueue::NextRunTime() {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.empty() ? Clock::time_point::max()
                        : tasks_.begin()->first.first;
}

CefRefPtr<CefTask> TaskQueue::WaitForDueTask() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (closed_)
      return nullptr;
    if (tasks_.empty()) {
      // Untimed wait: only Push or Close (or a spurious wakeup) brings the loop back to check
      // again.
      cv_.wait(lock);
      continue;
    }
    const Clock::time_point run_at = tasks_.begin()->first.first;
    if (run_at <= Clock::now()) {
      CefRefPtr<CefTask> task = std::move(tasks_.begin()->second);
      tasks_.erase(tasks_.begin());
      return task;
    }
    // Wakes at the due time, or earlier when Push adds a task that may be due sooner or Close
    // runs; the loop then re-examines the head.
    cv_.wait_until(lock, run_at);
  }
}

void TaskQueue::Close() {
  std::map<Key, CefRefPtr<CefTask>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    // The tasks are moved out under the lock, leaving the queue empty and closed in one step.
    dropped.swap(tasks_);
  }
  cv_.notify_all();
  // |dropped| is released here, outside the lock: a task's destructor may
  // post another task.
}

bool TaskQueue::IsClosed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

}  // namespace cef_core
