#include <windows.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/context.h"
#include "core/context_access.h"
#include "core/global_command_line.h"
#include "core/logging_config.h"
#include "core/message_loop_win.h"
#include "core/pending_ui_tasks.h"
#include "core/wait_win.h"
#include "core/worker_thread.h"
#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "include/wrapper/cef_closure_task.h"

namespace cef_core {

namespace {

const CefThreadId kWorkerThreads[] = {
    TID_IO, TID_FILE_BACKGROUND, TID_FILE_USER_VISIBLE, TID_FILE_USER_BLOCKING,
    TID_PROCESS_LAUNCHER};

// The running framework of the browser process, between CefInitialize and
// CefShutdown. Touched on the main thread only.
struct Runtime {
  DWORD main_thread_id = 0;
  bool multi_threaded = false;
  EngineHooks* hooks = nullptr;
  std::vector<std::shared_ptr<WorkerThread>> workers;
  std::shared_ptr<MessageLoopWin> ui_loop;
  std::thread ui_thread;  // multi-threaded message loop only
  HANDLE ui_thread_exited = nullptr;
};

// Atomic because CefQuitMessageLoop and posting may look at it from other
// threads; it only changes on the main thread.
std::atomic<Runtime*> g_runtime{nullptr};

// Set while the renderer process main runs.
std::shared_ptr<MessageLoopWin>* g_renderer_loop = nullptr;

std::atomic<bool> g_os_modal_loop{false};

struct PendingUiTasks {
  std::mutex mutex;
  std::vector<CefRefPtr<CefTask>> tasks;
};

PendingUiTasks& Pending() {
  static PendingUiTasks* pending = new PendingUiTasks();
  return *pending;
}

void FlushPendingUiTasks() {
  std::vector<CefRefPtr<CefTask>> tasks;
  {
    PendingUiTasks& pending = Pending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    tasks.swap(pending.tasks);
  }
  for (CefRefPtr<CefTask>& task : tasks)
    CefPostTask(TID_UI, task);
}

void UiThreadMain(std::shared_ptr<MessageLoopWin> loop,
                  std::promise<bool>* ready,
                  HANDLE exited) {
  SetCurrentThreadId(TID_UI);
  const bool ok = loop->Init();
  ready->set_value(ok);
  if (ok) {
    // Only a stop ends this thread; a stray WM_QUIT from application code
    // must not leave the UI thread deaf to tasks.
    while (!loop->stop_requested())
      loop->Run();
  }
  loop->Shutdown();
  ClearCurrentThreadId();
  ::SetEvent(exited);
}

// Undoes whatever part of start-up has happened.
void StopRuntime(Runtime* runtime) {
  // Posting fails from here on.
  SetThreadTarget(TID_UI, nullptr);
  for (CefThreadId id : kWorkerThreads)
    SetThreadTarget(id, nullptr);

  if (runtime->ui_loop) {
    runtime->ui_loop->RequestStop();
    if (runtime->multi_threaded) {
      if (runtime->ui_thread.joinable()) {
        WaitPumpingSentMessages(runtime->ui_thread_exited);
        runtime->ui_thread.join();
      }
    } else {
      runtime->ui_loop->Shutdown();
      ClearCurrentThreadId();
    }
  }
  for (std::shared_ptr<WorkerThread>& worker : runtime->workers)
    worker->Stop();
  runtime->workers.clear();
  runtime->ui_loop.reset();

  if (runtime->ui_thread_exited) {
    ::CloseHandle(runtime->ui_thread_exited);
    runtime->ui_thread_exited = nullptr;
  }
  SetGlobalCommandLine(nullptr);
  ContextAccess::Destroy();
}

void NotifyContextInitialized(CefRefPtr<CefBrowserProcessHandler> handler) {
  handler->OnContextInitialized();
}

void QuitUiLoop() {
  Runtime* runtime = g_runtime;
  if (runtime && runtime->ui_loop)
    runtime->ui_loop->Quit();
}

void QuitRendererLoopTask() {
  if (g_renderer_loop && *g_renderer_loop)
    (*g_renderer_loop)->Quit();
}

// The UI loop the calling thread may drive, or null (with the reason
// logged) when |what| is not allowed here.
MessageLoopWin* DrivableUiLoop(const char* what) {
  Runtime* runtime = g_runtime;
  if (!runtime) {
    LOG(ERROR) << what << " called while the framework is not running";
    return nullptr;
  }
  if (runtime->multi_threaded) {
    LOG(ERROR) << what
               << " is not used with the multi-threaded message loop; the "
                  "framework runs its own UI thread";
    return nullptr;
  }
  if (::GetCurrentThreadId() != runtime->main_thread_id) {
    LOG(ERROR) << what << " must be called on the UI thread";
    return nullptr;
  }
  return runtime->ui_loop.get();
}

void RegisterSchemes(CefRefPtr<CefApp> app) {
  ClearCustomSchemes();
  if (app) {
    SchemeRegistrarImpl registrar;
    app->OnRegisterCustomSchemes(&registrar);
  }
}

}  // namespace

void PostUiTaskWhenReady(CefRefPtr<CefTask> task) {
  {
    PendingUiTasks& pending = Pending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    if (!GetThreadTarget(TID_UI)) {
      pending.tasks.push_back(task);
      return;
    }
  }
  CefPostTask(TID_UI, task);
}

void RunRendererLoop() {
  if (!g_renderer_loop || !*g_renderer_loop) {
    LOG(ERROR) << "No renderer message loop on this thread";
    return;
  }
  (*g_renderer_loop)->Run();
}

void QuitRendererLoop() {
  CefPostTask(TID_RENDERER, base::Bind(&QuitRendererLoopTask));
}

}  // namespace cef_core

using namespace cef_core;

int CefExecuteProcess(const CefMainArgs& args,
                      CefRefPtr<CefApp> application,
                      void* windows_sandbox_info) {
  CefRefPtr<CommandLineImpl> command_line = CommandLineFromProcess();
  if (!command_line->HasSwitch("type"))
    return -1;  // the browser process
  const CefString process_type = command_line->GetSwitchValue("type");
  if (process_type != CefString("renderer")) {
    // The engine's own helper processes are started by the engine itself;
    // nothing of this executable has work to do as one of them.
    return 0;
  }

  if (application)
    application->OnBeforeCommandLineProcessing(process_type,
                                               command_line.get());
  command_line->SetReadOnly();
  SetGlobalCommandLine(command_line);
  RegisterSchemes(application);

  EngineHooks* hooks = GetEngineHooks();
  if (!hooks)
    return 0;

  auto loop = std::make_shared<MessageLoopWin>(TID_RENDERER, nullptr);
  if (!loop->Init())
    return 1;
  SetCurrentThreadId(TID_RENDERER);
  SetThreadTarget(TID_RENDERER, loop);
  g_renderer_loop = &loop;

  const int exit_code = hooks->RunRendererProcess(args, application);

  g_renderer_loop = nullptr;
  SetThreadTarget(TID_RENDERER, nullptr);
  loop->RequestStop();
  loop->Shutdown();
  ClearCurrentThreadId();
  return exit_code;
}

bool CefInitialize(const CefMainArgs& args,
                   const CefSettings& settings,
                   CefRefPtr<CefApp> application,
                   void* windows_sandbox_info) {
  if (g_runtime) {
    LOG(ERROR) << "CefInitialize called while the framework is already "
                  "running; call CefShutdown first";
    return false;
  }
  ConfigureLogging(settings.log_file.wstr(), settings.log_severity);
  if (CommandLineFromProcess()->HasSwitch("type")) {
    // A sub-process that skipped CefExecuteProcess would start a second
    // browser process of its own.
    LOG(ERROR) << "CefInitialize called in a sub-process; call "
                  "CefExecuteProcess first";
    return false;
  }

  // The application adjusts the command line before anything reads it.
  CefRefPtr<CommandLineImpl> command_line;
  if (settings.command_line_args_disabled) {
    command_line = new CommandLineImpl();
    command_line->SetProgram(CommandLineFromProcess()->GetProgram());
  } else {
    command_line = CommandLineFromProcess();
  }
  if (application)
    application->OnBeforeCommandLineProcessing(CefString(), command_line.get());
  command_line->SetReadOnly();
  SetGlobalCommandLine(command_line);

  RegisterSchemes(application);

  Context* context =
      ContextAccess::Create(args, settings, application, command_line.get());
  ContextAccess::Install(context);

  Runtime* runtime = new Runtime();
  runtime->main_thread_id = ::GetCurrentThreadId();
  runtime->multi_threaded = settings.multi_threaded_message_loop != 0;

  for (CefThreadId id : kWorkerThreads) {
    auto worker = std::make_shared<WorkerThread>(id);
    worker->Start();
    runtime->workers.push_back(worker);
    SetThreadTarget(id, worker);
  }

  if (runtime->multi_threaded) {
    runtime->ui_loop = std::make_shared<MessageLoopWin>(TID_UI, nullptr);
    // Registered before the thread runs: tasks posted meanwhile wait in the
    // queue and run once its window exists.
    SetThreadTarget(TID_UI, runtime->ui_loop);
    std::promise<bool> ready;
    std::future<bool> ready_result = ready.get_future();
    runtime->ui_thread_exited = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    runtime->ui_thread = std::thread(&UiThreadMain, runtime->ui_loop, &ready,
                                     runtime->ui_thread_exited);
    if (!ready_result.get()) {
      LOG(ERROR) << "The framework's UI thread could not start";
      StopRuntime(runtime);
      delete runtime;
      return false;
    }
  } else {
    CefRefPtr<CefBrowserProcessHandler> pump_handler;
    if (settings.external_message_pump)
      pump_handler = context->browser_process_handler();
    runtime->ui_loop = std::make_shared<MessageLoopWin>(TID_UI, pump_handler);
    if (!runtime->ui_loop->Init()) {
      StopRuntime(runtime);
      delete runtime;
      return false;
    }
    SetCurrentThreadId(TID_UI);
    SetThreadTarget(TID_UI, runtime->ui_loop);
  }

  runtime->hooks = GetEngineHooks();
  if (runtime->hooks) {
    std::string error;
    if (!runtime->hooks->Start(&error)) {
      LOG(ERROR) << "The browser engine could not start: "
                 << (error.empty() ? std::string("no reason given") : error);
      StopRuntime(runtime);
      delete runtime;
      return false;
    }
  }
  g_runtime = runtime;

  if (CefRefPtr<CefBrowserProcessHandler> handler =
          context->browser_process_handler()) {
    CefPostTask(TID_UI, base::Bind(&NotifyContextInitialized, handler));
  }
  FlushPendingUiTasks();
  return true;
}

void CefShutdown() {
  Runtime* runtime = g_runtime;
  if (!runtime) {
    LOG(ERROR) << "CefShutdown called while the framework is not running";
    return;
  }
  if (::GetCurrentThreadId() != runtime->main_thread_id) {
    LOG(ERROR) << "CefShutdown must be called on the thread that called "
                  "CefInitialize";
    return;
  }
  if (runtime->ui_loop && !runtime->multi_threaded &&
      runtime->ui_loop->busy()) {
    // The loop and the task calling us would be destroyed under our feet.
    LOG(ERROR) << "CefShutdown must not be called from inside the message "
                  "loop or a UI task";
    return;
  }
  if (runtime->hooks)
    runtime->hooks->Stop();
  g_runtime = nullptr;
  StopRuntime(runtime);
  delete runtime;
}

void CefDoMessageLoopWork() {
  if (MessageLoopWin* loop = DrivableUiLoop("CefDoMessageLoopWork"))
    loop->DoWork(true);
}

void CefRunMessageLoop() {
  if (MessageLoopWin* loop = DrivableUiLoop("CefRunMessageLoop"))
    loop->Run();
}

void CefQuitMessageLoop() {
  Runtime* runtime = g_runtime;
  if (!runtime || runtime->multi_threaded) {
    LOG(ERROR) << "CefQuitMessageLoop has no framework message loop to quit";
    return;
  }
  // As a task, so that what is already queued runs first.
  CefPostTask(TID_UI, base::Bind(&QuitUiLoop));
}

void CefSetOSModalLoop(bool os_modal_loop) {
  // Tasks reach the UI thread through window messages, which modal loops
  // dispatch too; the flag is only remembered.
  g_os_modal_loop = os_modal_loop;
}
