#include "core/worker_thread.h"

#include "core/wait_win.h"

namespace cef_core {

WorkerThread::WorkerThread(CefThreadId id) : id_(id) {}

WorkerThread::~WorkerThread() {
  Stop();
  if (exited_)
    ::CloseHandle(exited_);
}

void WorkerThread::Start() {
  if (thread_.joinable())
    return;
  if (!exited_)
    exited_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread_ = std::thread(&WorkerThread::ThreadMain, this);
}

void WorkerThread::Stop() {
  queue_.Close();
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();  // stopped from its own task; it ends by itself
    else {
      if (exited_)
        WaitPumpingSentMessages(exited_);
      thread_.join();
    }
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
  if (exited_)
    ::SetEvent(exited_);
}

}  // namespace cef_core
