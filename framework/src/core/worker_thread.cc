#include "core/worker_thread.h"

namespace cef_core {

WorkerThread::WorkerThread(CefThreadId id) : id_(id) {}

WorkerThread::~WorkerThread() {
  Stop();
}

void WorkerThread::Start() {
  if (!thread_.joinable())
    thread_ = std::thread(&WorkerThread::ThreadMain, this);
}

void WorkerThread::Stop() {
  queue_.Close();
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();  // stopped from its own task; it ends by itself
    else
      thread_.join();
  }
}

bool WorkerThread::PostTask(CefRefPtr<CefTask> task, int64 delay_ms) {
  return queue_.Push(task, delay_ms);
}

void WorkerThread::ThreadMain() {
  SetCurrentThreadId(id_);
  while (CefRefPtr<CefTask> task = queue_.WaitForDueTask()) {
    task->Execute();
    // |task| is released here, on this thread, before waiting again.
  }
  ClearCurrentThreadId();
}

}  // namespace cef_core
