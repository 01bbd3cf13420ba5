#include "tests/kovrel/browser/main_message_loop_multithreaded_win.h"

#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"

namespace client {

namespace {

const wchar_t kWndClass[] = L"Client_MessageWindow";
const wchar_t kTaskMessageName[] = L"Client_CustomTask";

// Each Run() creates its window anew, so a class left registered by an earlier
// loop in the same process is fine.
bool RegisterMessageWindowClass(HINSTANCE instance, WNDPROC proc) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.lpszClassName = kWndClass;
  return RegisterClassExW(&wc) != 0 ||
         GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void QuitMessageLoop() {
  PostQuitMessage(0);
}

class AutoLock {
 public:
  explicit AutoLock(CRITICAL_SECTION* lock) : lock_(lock) {
    EnterCriticalSection(lock_);
  }
  ~AutoLock() { LeaveCriticalSection(lock_); }

 private:
  CRITICAL_SECTION* lock_;
};

}  // namespace

MainMessageLoopMultithreadedWin::MainMessageLoopMultithreadedWin()
    : thread_id_(GetCurrentThreadId()),
      task_message_id_(RegisterWindowMessageW(kTaskMessageName)) {
  InitializeCriticalSection(&lock_);
}

MainMessageLoopMultithreadedWin::~MainMessageLoopMultithreadedWin() {
  {
    AutoLock lock_scope(&lock_);
    DCHECK(!message_hwnd_);
    // Tasks posted after Run() ended are dropped unexecuted.
    while (!pending_tasks_.empty())
      pending_tasks_.pop();
  }
  DeleteCriticalSection(&lock_);
}

int MainMessageLoopMultithreadedWin::Run() {
  DCHECK(RunsTasksOnCurrentThread());

  HINSTANCE hInstance = ::GetModuleHandle(nullptr);

  {
    AutoLock lock_scope(&lock_);

    RegisterMessageWindowClass(hInstance, MessageWndProc);
    message_hwnd_ = CreateWindowW(kWndClass, nullptr, 0, 0, 0, 0, 0,
                                  HWND_MESSAGE, nullptr, hInstance, nullptr);
    CHECK(message_hwnd_);

    SetWindowLongPtrW(message_hwnd_, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(this));

    // Tasks posted before the window existed run first, in posting order.
    while (!pending_tasks_.empty()) {
      PostTaskInternal(pending_tasks_.front());
      pending_tasks_.pop();
    }
  }

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  {
    AutoLock lock_scope(&lock_);
    ReclaimQueuedTasks();
    DestroyWindow(message_hwnd_);
    message_hwnd_ = nullptr;
  }

  return static_cast<int>(msg.wParam);
}

void MainMessageLoopMultithreadedWin::Quit() {
  // As a task, so that whatever was posted before the quit still runs.
  PostClosure(base::Bind(&QuitMessageLoop));
}

void MainMessageLoopMultithreadedWin::PostTask(CefRefPtr<CefTask> task) {
  AutoLock lock_scope(&lock_);
  PostTaskInternal(task);
}

bool MainMessageLoopMultithreadedWin::RunsTasksOnCurrentThread() const {
  return thread_id_ == GetCurrentThreadId();
}

void MainMessageLoopMultithreadedWin::PostTaskInternal(
    CefRefPtr<CefTask> task) {
  if (!message_hwnd_) {
    pending_tasks_.push(task);
    return;
  }

  // The message carries a reference of its own; the window procedure drops
  // it once the task has run.
  task->AddRef();
  if (!PostMessageW(message_hwnd_, task_message_id_,
                    reinterpret_cast<WPARAM>(task.get()), 0)) {
    // The thread's queue is full or the window is gone: the task cannot run,
    // and that must not pass unnoticed.
    LOG(ERROR) << "Could not post a task to the main thread (error "
               << GetLastError() << ")";
    task->Release();
  }
}

void MainMessageLoopMultithreadedWin::ReclaimQueuedTasks() {
  MSG msg;
  while (PeekMessageW(&msg, message_hwnd_, task_message_id_, task_message_id_,
                      PM_REMOVE)) {
    CefTask* task = reinterpret_cast<CefTask*>(msg.wParam);
    pending_tasks_.push(task);
    task->Release();
  }
}

// static
LRESULT CALLBACK
MainMessageLoopMultithreadedWin::MessageWndProc(HWND hWnd,
                                                UINT message,
                                                WPARAM wParam,
                                                LPARAM lParam) {
  MainMessageLoopMultithreadedWin* self =
      reinterpret_cast<MainMessageLoopMultithreadedWin*>(
          GetWindowLongPtrW(hWnd, GWLP_USERDATA));

  if (self && message == self->task_message_id_) {
    CefTask* task = reinterpret_cast<CefTask*>(wParam);
    task->Execute();
    task->Release();
  } else if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
  }

  return DefWindowProcW(hWnd, message, wParam, lParam);
}

}  // namespace client
