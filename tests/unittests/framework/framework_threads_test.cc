/*
 * Exercises the framework's thread and lifecycle behaviour through its public task, message-loop
 * and initialization calls: the order and timing of posted tasks on the UI and worker threads, the
 * standard, multi-threaded and external-pump loop modes, the rules for shutdown, the engine start
 * hooks and the answer to Widevine registration. FrameworkThreadsTest clears the engine hooks and
 * makes a fresh TestApp in SetUp, and TearDown shuts down only while an Initialize succeeded and
 * no Shutdown followed. TestApp records the framework's callbacks under its own mutex, because
 * both worker threads and the main thread touch it. Signal lets a test wait for work posted to
 * another thread without hanging.
 */
#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/context.h"
#include "framework/framework_test_util.h"
#include "gtest/gtest.h"
#include "include/base/cef_bind.h"
#include "include/cef_app.h"
#include "include/cef_task.h"
#include "include/cef_web_plugin.h"
#include "include/wrapper/cef_closure_task.h"

namespace {

using framework_test::LogCapture;
using framework_test::Signal;
using Clock = std::chrono::steady_clock;

// Records what the framework does with the application object.
class TestApp : public CefApp, public CefBrowserProcessHandler {
 public:
  // Returning this makes one object receive both the application and the browser-process
  // callbacks, so OnContextInitialized and OnScheduleMessagePumpWork arrive here.
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override {
    return this;
  }
  void OnBeforeCommandLineProcessing(
      const CefString& process_type,
      CefRefPtr<CefCommandLine> command_line) override {
    // The field starts as "unset" so that StandardLoopRunsUiTasksInOrderOnTheMainThread can tell a
    // real empty process type from no call at all.
    process_type_seen = process_type;
    command_line->AppendSwitchWithValue("added-by-app", "yes");
  }
  void OnRegisterCustomSchemes(
      CefRawPtr<CefSchemeRegistrar> registrar) override {
    // Registers the scheme once with options, then tries the same name again and a built-in name;
    // CustomSchemesAreRecorded expects both later calls to return false.
    schemes_added = registrar->AddCustomScheme(
        "kovrel", CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_CORS_ENABLED);
    duplicate_refused = !registrar->AddCustomScheme("kovrel", 0);
    builtin_refused = !registrar->AddCustomScheme("http", 0);
  }
  void OnContextInitialized() override {
    // Captured because the thread differs by mode: it is the main thread in the standard loop and
    // a separate thread with multi_threaded_message_loop.
    context_initialized_on_ui = CefCurrentlyOn(TID_UI);
    context_initialized_thread = std::this_thread::get_id();
    Record("context-initialized");
    // Set last, so a thread that waits on the signal sees the fields above already written.
    context_initialized.Set();
  }
  void OnScheduleMessagePumpWork(int64 delay_ms) override {
    std::lock_guard<std::mutex> lock(mutex);
    // May be called from whichever thread posts a UI task when external_message_pump is on; the
    // test expects 0 for immediate work and the delay otherwise.
    pump_requests.push_back(delay_ms);
  }

  void Record(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(what);
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }
  std::vector<int64> PumpRequests() {
    std::lock_guard<std::mutex> lock(mutex);
    return pump_requests;
  }

  CefString process_type_seen = "unset";
  bool schemes_added = false;
  bool duplicate_refused = false;
  bool builtin_refused = false;
  // Atomic because in multi-threaded mode the framework's UI thread writes it while the test
  // thread reads it; context_initialized_thread is read only after waiting on context_initialized.
  std::atomic<bool> context_initialized_on_ui{false};
  std::thread::id context_initialized_thread;
  Signal context_initialized;
  std::mutex mutex;
  std::vector<std::string> events;
  std::vector<int64> pump_requests;

  IMPLEMENT_REFCOUNTING(TestApp);
};

// Counts runs and destruction of a task.
class ProbeTask : public CefTask {
 public:
  // The counters belong to the test and must outlive the task; the shutdown tests rely on the task
  // being released by the time CefShutdown returns.
  ProbeTask(std::atomic<int>* ran, std::atomic<int>* destroyed)
      : ran_(ran), destroyed_(destroyed) {}
  void Execute() override { ++*ran_; }

 private:
  // Private destructor, so only the final reference release frees the task; destroyed counts that
  // release whether or not Execute ever ran.
  ~ProbeTask() override { ++*destroyed_; }
  std::atomic<int>* ran_;
  std::atomic<int>* destroyed_;
  IMPLEMENT_REFCOUNTING(ProbeTask);
};

class FrameworkThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears any hooks an earlier test installed, so each test takes the real engine path unless
    // it installs its own.
    cef_core::SetEngineHooksForTesting(nullptr);
    app_ = new TestApp();
  }
  void TearDown() override {
    // Skipped after Shutdown or a failed Initialize, because a second CefShutdown is refused with
    // an error log.
    if (initialized_)
      CefShutdown();
  }

  bool Initialize(const CefSettings& settings) {
    // Passes this executable's module handle as the main args, and remembers the result so
    // TearDown knows whether to shut down.
    initialized_ = CefInitialize(CefMainArgs(::GetModuleHandleW(nullptr)),
                                 settings, app_.get(), nullptr);
    return initialized_;
  }
  void Shutdown() {
    CefShutdown();
    initialized_ = false;
  }

  // Runs the standard loop until |done| is set or |timeout_ms| passes.
  void RunLoopFor(int timeout_ms) {
    // The quit is posted as a delayed UI task before the loop starts, so the loop serves UI tasks
    // for about timeout_ms and then returns.
    CefPostDelayedTask(TID_UI, base::Bind(&CefQuitMessageLoop), timeout_ms);
    CefRunMessageLoop();
  }

  CefRefPtr<TestApp> app_;
  bool initialized_ = false;
};

// A free function, so base::Bind keeps a reference to the app for as long as the task lives.
void RecordEvent(CefRefPtr<TestApp> app, const std::string& what) {
  app->Record(what);
}

TEST_F(FrameworkThreadsTest, StandardLoopRunsUiTasksInOrderOnTheMainThread) {
  ASSERT_TRUE(Initialize(CefSettings()));
  EXPECT_TRUE(CefCurrentlyOn(TID_UI));
  // In the browser process the app is handed an empty process type, which replaces the "unset"
  // default.
  EXPECT_EQ(CefString(""), app_->process_type_seen);

  // Nothing runs before the loop does.
  CefPostTask(TID_UI, base::Bind(&RecordEvent, app_, "a"));
  CefPostTask(TID_UI, base::Bind(&RecordEvent, app_, "b"));
  // The quit is requested before the loop starts: a and b, queued earlier, still run, while
  // after-quit, queued after the request, does not.
  CefQuitMessageLoop();
  CefPostTask(TID_UI, base::Bind(&RecordEvent, app_, "after-quit"));
  // Even OnContextInitialized has not run yet, because in the standard loop it is a UI task too.
  EXPECT_TRUE(app_->Events().empty());

  CefRunMessageLoop();
  // context-initialized comes first because it was queued during CefInitialize, before a and b.
  EXPECT_EQ((std::vector<std::string>{"context-initialized", "a", "b"}),
            app_->Events());
  EXPECT_TRUE(app_->context_initialized_on_ui);
  EXPECT_EQ(std::this_thread::get_id(), app_->context_initialized_thread);
}

TEST_F(FrameworkThreadsTest, QuitFromATaskEndsTheLoopAfterQueuedTasks) {
  ASSERT_TRUE(Initialize(CefSettings()));
  // The first task asks to quit; the second was queued before that request
  // and still runs; the loop then returns.
  CefPostTask(TID_UI, base::Bind(&CefQuitMessageLoop));
  CefPostTask(TID_UI, base::Bind(&RecordEvent, app_, "queued-before-quit"));
  CefRunMessageLoop();
  EXPECT_EQ(
      (std::vector<std::string>{"context-initialized", "queued-before-quit"}),
      app_->Events());
  // A new loop runs again and ends on a new request.
  CefPostTask(TID_UI, base::Bind(&RecordEvent, app_, "second-run"));
  // second-run is queued before this request, so the new loop runs it and then returns.
  CefQuitMessageLoop();
  CefRunMessageLoop();
  EXPECT_EQ("second-run", app_->Events().back());
}

TEST_F(FrameworkThreadsTest, GlobalCommandLineCarriesAppSwitchesAndIsReadOnly) {
  ASSERT_TRUE(Initialize(CefSettings()));
  CefRefPtr<CefCommandLine> global = CefCommandLine::GetGlobalCommandLine();
  ASSERT_TRUE(global);
  EXPECT_EQ(CefString("yes"), global->GetSwitchValue("added-by-app"));
  EXPECT_TRUE(global->IsReadOnly());
  // Appending to the read-only line is ignored rather than reported; HasSwitch confirms that
  // nothing changed.
  global->AppendSwitch("too-late");
  EXPECT_FALSE(global->HasSwitch("too-late"));
}

TEST_F(FrameworkThreadsTest, CustomSchemesAreRecorded) {
  ASSERT_TRUE(Initialize(CefSettings()));
  EXPECT_TRUE(app_->schemes_added);
  EXPECT_TRUE(app_->duplicate_refused);
  EXPECT_TRUE(app_->builtin_refused);
  int options = 0;
  // Lookup ignores case, since the scheme was registered in lower case and is found in upper case,
  // and it returns the options given at registration.
  EXPECT_TRUE(cef_core::FindCustomScheme("KOVREL", &options));
  EXPECT_EQ(CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_CORS_ENABLED,
            options);
  // http was refused at registration, so it is not in the custom list; nullptr is passed for
  // options here.
  EXPECT_FALSE(cef_core::FindCustomScheme("http", nullptr));
  ASSERT_NE(nullptr, cef_core::Context::Get());
  // The context holds the same app object that was passed to CefInitialize.
  EXPECT_EQ(app_.get(), cef_core::Context::Get()->app().get());
}

struct ThreadReport {
  bool on_self = false;
  bool on_ui = false;
  bool runner_matches = false;
  std::thread::id id;
};

// Runs on the target thread and compares the framework's idea of the current thread with expected,
// checking the current runner both ways; done is set last, so the test reads report only after
// every field is written.
void ReportThread(CefThreadId expected, ThreadReport* report, Signal* done) {
  report->on_self = CefCurrentlyOn(expected);
  report->on_ui = CefCurrentlyOn(TID_UI);
  CefRefPtr<CefTaskRunner> runner = CefTaskRunner::GetForCurrentThread();
  report->runner_matches = runner && runner->BelongsToThread(expected) &&
                           runner->BelongsToCurrentThread();
  report->id = std::this_thread::get_id();
  done->Set();
}

TEST_F(FrameworkThreadsTest, EachWorkerThreadKnowsItself) {
  ASSERT_TRUE(Initialize(CefSettings()));
  // Every worker thread except the UI one; the renderer id is checked separately below.
  const CefThreadId kIds[] = {TID_IO, TID_FILE_BACKGROUND,
                              TID_FILE_USER_VISIBLE, TID_FILE_USER_BLOCKING,
                              TID_PROCESS_LAUNCHER};
  // Starts with the main thread's id, so each of the five workers must differ from it and from
  // every earlier worker.
  std::vector<std::thread::id> seen{std::this_thread::get_id()};
  for (CefThreadId id : kIds) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(CefCurrentlyOn(id));
    ThreadReport report;
    Signal done;
    ASSERT_TRUE(
        CefPostTask(id, base::Bind(&ReportThread, id, base::Unretained(&report),
                                   base::Unretained(&done))));
    // Waiting before the next iteration keeps report and done alive until the task has written
    // them.
    ASSERT_TRUE(done.Wait());
    EXPECT_TRUE(report.on_self);
    EXPECT_FALSE(report.on_ui);
    EXPECT_TRUE(report.runner_matches);
    for (const std::thread::id& other : seen)
      EXPECT_NE(other, report.id);
    seen.push_back(report.id);
  }
  // The browser process has no renderer thread: CefCurrentlyOn is false, the post fails and there
  // is no runner.
  EXPECT_FALSE(CefCurrentlyOn(TID_RENDERER));
  EXPECT_FALSE(CefPostTask(TID_RENDERER, base::Bind(&::Sleep, 0)));
  EXPECT_FALSE(CefTaskRunner::GetForThread(TID_RENDERER));
}

// Appends the name and the time under mutex, and sets done only when one is given, so only the
// last expected task ends a wait.
void RecordAt(std::mutex* mutex,
              std::vector<std::pair<std::string, Clock::time_point>>* out,
              const std::string& name,
              Signal* done) {
  std::lock_guard<std::mutex> lock(*mutex);
  out->push_back({name, Clock::now()});
  if (done)
    done->Set();
}

TEST_F(FrameworkThreadsTest, DelayedTasksRunInDueOrderAndNeverEarly) {
  ASSERT_TRUE(Initialize(CefSettings()));
  std::mutex mutex;
  std::vector<std::pair<std::string, Clock::time_point>> order;
  Signal done;
  const Clock::time_point start = Clock::now();
  // Posted in reverse order of due time (late at 150 ms, early at 60 ms, now at once), so the IO
  // thread must run them by due time and not by post order.
  CefPostDelayedTask(TID_IO,
                     base::Bind(&RecordAt, &mutex, &order, "late", &done), 150);
  CefPostDelayedTask(TID_IO,
                     base::Bind(&RecordAt, &mutex, &order, "early",
                                static_cast<Signal*>(nullptr)),
                     60);
  CefPostTask(TID_IO, base::Bind(&RecordAt, &mutex, &order, "now",
                                 static_cast<Signal*>(nullptr)));
  ASSERT_TRUE(done.Wait());
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(3u, order.size());
  EXPECT_EQ("now", order[0].first);
  EXPECT_EQ("early", order[1].first);
  EXPECT_EQ("late", order[2].first);
  // start is taken before posting, so these are lower bounds; a run of early at 59 ms would fail.
  EXPECT_GE(order[1].second - start, std::chrono::milliseconds(60));
  EXPECT_GE(order[2].second - start, std::chrono::milliseconds(150));
}

TEST_F(FrameworkThreadsTest, DelayedUiTaskWaitsForItsTime) {
  ASSERT_TRUE(Initialize(CefSettings()));
  std::mutex mutex;
  std::vector<std::pair<std::string, Clock::time_point>> order;
  const Clock::time_point start = Clock::now();
  CefPostDelayedTask(TID_UI,
                     base::Bind(&RecordAt, &mutex, &order, "delayed",
                                static_cast<Signal*>(nullptr)),
                     80);
  // Wakes the loop well before the first task is due: it must not run it.
  CefPostDelayedTask(TID_UI,
                     base::Bind(&RecordAt, &mutex, &order, "earlier",
                                static_cast<Signal*>(nullptr)),
                     40);
  // The quit comes at 120 ms, after both tasks are due at 40 and 80 ms, so the loop returns with
  // both recorded; no lock is needed below because the loop ran on this thread.
  CefPostDelayedTask(TID_UI, base::Bind(&CefQuitMessageLoop), 120);
  CefRunMessageLoop();
  ASSERT_EQ(2u, order.size());
  EXPECT_EQ("earlier", order[0].first);
  EXPECT_GE(order[0].second - start, std::chrono::milliseconds(40));
  EXPECT_EQ("delayed", order[1].first);
  EXPECT_GE(order[1].second - start, std::chrono::milliseconds(80));
}

TEST_F(FrameworkThreadsTest, TasksPostedFromManyThreadsKeepPerThreadOrder) {
  ASSERT_TRUE(Initialize(CefSettings()));
  std::mutex mutex;
  std::vector<std::pair<std::string, Clock::time_point>> order;
  // 4 posters times 50 tasks gives 200 UI tasks; they may interleave across threads, but each
  // poster's tasks must keep their posting order.
  const int kPosters = 4;
  const int kEach = 50;
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) {
        CefPostTask(TID_UI,
                    base::Bind(&RecordAt, &mutex, &order,
                               std::to_string(p) + ":" + std::to_string(i),
                               static_cast<Signal*>(nullptr)));
      }
    });
  }
  for (std::thread& t : posters)
    t.join();
  // Every poster has been joined, so all 200 tasks are queued before the quit request and all of
  // them run.
  CefQuitMessageLoop();
  CefRunMessageLoop();
  ASSERT_EQ(size_t(kPosters * kEach), order.size());
  std::vector<int> next(kPosters, 0);
  for (const auto& entry : order) {
    // Names have the form p:i, so splitting at the colon gives the poster and its index; for
    // example 2:17 gives p 2 and i 17, and 17 must equal next[2].
    const int p = std::stoi(entry.first.substr(0, entry.first.find(':')));
    const int i = std::stoi(entry.first.substr(entry.first.find(':') + 1));
    EXPECT_EQ(next[p], i);
    next[p] = i + 1;
  }
}

TEST_F(FrameworkThreadsTest, UiTasksRunInsideAModalLoop) {
  ASSERT_TRUE(Initialize(CefSettings()));
  // A nested Win32 loop that is not the framework's (as a dialog's would
  // be) still gets UI tasks through the message window.
  std::atomic<bool> ran{false};
  // The task posts WM_QUIT, which makes GetMessageW return 0 and ends the loop below.
  CefPostTask(TID_UI, base::Bind(
                          [](std::atomic<bool>* flag) {
                            *flag = true;
                            ::PostQuitMessage(0);
                          },
                          &ran));
  MSG msg;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  // The deadline is checked only between messages, because GetMessageW blocks until a message
  // arrives.
  while (Clock::now() < deadline && ::GetMessageW(&msg, nullptr, 0, 0) > 0)
    ::DispatchMessageW(&msg);
  EXPECT_TRUE(ran);
}

TEST_F(FrameworkThreadsTest, MultiThreadedLoopHasItsOwnUiThread) {
  CefSettings settings;
  settings.multi_threaded_message_loop = 1;
  ASSERT_TRUE(Initialize(settings));
  // With multi_threaded_message_loop the main thread is not the UI thread.
  EXPECT_FALSE(CefCurrentlyOn(TID_UI));

  // Context initialisation arrives without the main thread pumping.
  ASSERT_TRUE(app_->context_initialized.Wait());
  EXPECT_TRUE(app_->context_initialized_on_ui);
  EXPECT_NE(std::this_thread::get_id(), app_->context_initialized_thread);

  ThreadReport report;
  Signal done;
  ASSERT_TRUE(CefPostTask(
      TID_UI, base::Bind(&ReportThread, TID_UI, base::Unretained(&report),
                         base::Unretained(&done))));
  ASSERT_TRUE(done.Wait());
  EXPECT_TRUE(report.on_self);
  // The thread that ran the task is the same one that ran OnContextInitialized.
  EXPECT_EQ(app_->context_initialized_thread, report.id);

  LogCapture log;
  // In this mode both calls return at once; the test expects an error log mentioning
  // multi-threaded from at least one of them.
  CefRunMessageLoop();  // must return at once, not hang
  CefDoMessageLoopWork();
  EXPECT_TRUE(log.Contains(cef_logging::LOG_ERROR, "multi-threaded"));
}

TEST_F(FrameworkThreadsTest, MultiThreadedShutdownDropsQueuedUiTasks) {
  CefSettings settings;
  settings.multi_threaded_message_loop = 1;
  ASSERT_TRUE(Initialize(settings));
  std::atomic<int> ran{0}, destroyed{0};
  ASSERT_TRUE(
      CefPostDelayedTask(TID_UI, new ProbeTask(&ran, &destroyed), 60000));
  Shutdown();
  EXPECT_EQ(0, ran);
  EXPECT_EQ(1, destroyed);
}

TEST_F(FrameworkThreadsTest, ExternalPumpIsAskedForEveryUiTask) {
  CefSettings settings;
  settings.external_message_pump = 1;
  ASSERT_TRUE(Initialize(settings));
  // OnContextInitialized was posted during CefInitialize: an immediate
  // request.
  std::vector<int64> requests = app_->PumpRequests();
  ASSERT_FALSE(requests.empty());
  // OnContextInitialized was queued during initialization, so the last request so far has a delay
  // of 0.
  EXPECT_EQ(0, requests.back());

  CefPostTask(TID_UI, base::Bind(&RecordEvent, app_, "immediate"));
  Signal posted;
  // Posts the delayed UI task from the IO thread, so a pump request comes from a thread other than
  // main; posted is set after the post returns, so the request is already recorded when the wait
  // ends.
  CefPostTask(TID_IO, base::Bind(
                          [](CefRefPtr<TestApp> app, Signal* s) {
                            CefPostDelayedTask(
                                TID_UI,
                                base::Bind(&RecordEvent, app, "delayed"), 40);
                            s->Set();
                          },
                          app_, &posted));
  ASSERT_TRUE(posted.Wait());
  requests = app_->PumpRequests();
  ASSERT_GE(requests.size(), 3u);
  // The last two requests are 0 for immediate and then 40 for delayed, because the IO task was
  // posted after immediate; the size check of 3 also counts the request made at initialization.
  EXPECT_EQ(0, requests[requests.size() - 2]);
  EXPECT_EQ(40, requests.back());
  EXPECT_TRUE(app_->Events().empty()) << "tasks ran without a pump slice";

  // One slice runs only the tasks that are due; delayed is still 40 ms off and stays queued.
  CefDoMessageLoopWork();
  EXPECT_EQ((std::vector<std::string>{"context-initialized", "immediate"}),
            app_->Events());

  ::Sleep(60);
  // After the 60 ms sleep the 40 ms task is due, so this slice runs it.
  CefDoMessageLoopWork();
  EXPECT_EQ(
      (std::vector<std::string>{"context-initialized", "immediate", "delayed"}),
      app_->Events());
}

TEST_F(FrameworkThreadsTest, ShutdownReleasesQueuedTasksAndRefusesNewOnes) {
  ASSERT_TRUE(Initialize(CefSettings()));
  std::atomic<int> ran{0}, destroyed{0};
  // Two tasks far in the future on IO and UI, plus one immediate UI task that never runs because
  // no loop pumps before Shutdown; all three must be released.
  ASSERT_TRUE(
      CefPostDelayedTask(TID_IO, new ProbeTask(&ran, &destroyed), 60000));
  ASSERT_TRUE(
      CefPostDelayedTask(TID_UI, new ProbeTask(&ran, &destroyed), 60000));
  ASSERT_TRUE(CefPostTask(TID_UI, new ProbeTask(&ran, &destroyed)));
  Shutdown();
  EXPECT_EQ(0, ran);
  EXPECT_EQ(3, destroyed);

  EXPECT_FALSE(CefCurrentlyOn(TID_UI));
  // After shutdown posts fail, and each refused task is still released, which takes destroyed from
  // 3 to 5.
  EXPECT_FALSE(CefPostTask(TID_UI, new ProbeTask(&ran, &destroyed)));
  EXPECT_FALSE(CefPostTask(TID_IO, new ProbeTask(&ran, &destroyed)));
  EXPECT_EQ(5, destroyed);
  EXPECT_EQ(nullptr, cef_core::Context::Get());
}

TEST_F(FrameworkThreadsTest, SecondInitializeFailsAndShutdownAllowsAnother) {
  ASSERT_TRUE(Initialize(CefSettings()));
  {
    LogCapture log;
    // A second CefInitialize while the framework runs returns false and logs an error.
    EXPECT_FALSE(
        CefInitialize(CefMainArgs(), CefSettings(), app_.get(), nullptr));
    EXPECT_TRUE(log.Contains(cef_logging::LOG_ERROR, "already running"));
  }
  Shutdown();
  {
    LogCapture log;
    CefShutdown();  // a second shutdown is refused, not a crash
    EXPECT_TRUE(log.Contains(cef_logging::LOG_ERROR, "not running"));
  }
  // After a full shutdown the framework can be initialized again in the same process.
  ASSERT_TRUE(Initialize(CefSettings()));
  EXPECT_TRUE(CefCurrentlyOn(TID_UI));
}

TEST_F(FrameworkThreadsTest, ShutdownOffTheMainThreadIsRefused) {
  ASSERT_TRUE(Initialize(CefSettings()));
  LogCapture log;
  Signal done;
  CefPostTask(TID_IO, base::Bind(
                          [](Signal* s) {
                            // Runs on the IO thread, so shutdown is refused with a log; the later
                            // post to IO succeeding shows that nothing was stopped.
                            CefShutdown();
                            s->Set();
                          },
                          &done));
  ASSERT_TRUE(done.Wait());
  EXPECT_TRUE(log.Contains(cef_logging::LOG_ERROR, "must be called"));
  EXPECT_TRUE(CefPostTask(TID_IO, base::Bind(&::Sleep, 0)));
}

TEST_F(FrameworkThreadsTest, ShutdownFromInsideAUiTaskIsRefused) {
  ASSERT_TRUE(Initialize(CefSettings()));
  LogCapture log;
  // Queued ahead of still-running; the refused shutdown must not keep the loop from running the
  // next task.
  CefPostTask(TID_UI, base::Bind(&CefShutdown));
  CefPostTask(TID_UI, base::Bind(&RecordEvent, app_, "still-running"));
  CefQuitMessageLoop();
  CefRunMessageLoop();
  EXPECT_TRUE(log.Contains(cef_logging::LOG_ERROR, "must not be called"));
  EXPECT_EQ("still-running", app_->Events().back());
  // The framework is still up here, so TearDown does the real shutdown.
  EXPECT_TRUE(CefCurrentlyOn(TID_UI));
}

// A framework thread that sends a message to a main-thread window while
// the main thread is shutting down must not deadlock the shutdown.
void SetTitleSlowly(HWND hwnd, Signal* started) {
  // Sets the signal before sleeping, so the test enters Shutdown while this thread is about to
  // send WM_SETTEXT to the main thread's window.
  started->Set();
  ::Sleep(100);  // the main thread is inside CefShutdown by now
  ::SetWindowTextW(hwnd, L"set during shutdown");
}

TEST_F(FrameworkThreadsTest, ShutdownAnswersMessagesSentByStoppingThreads) {
  // Runs once with the standard loop and once multi-threaded, where the separate UI thread is also
  // a sender.
  for (int multi_threaded = 0; multi_threaded < 2; ++multi_threaded) {
    SCOPED_TRACE(multi_threaded);
    CefSettings settings;
    settings.multi_threaded_message_loop = multi_threaded;
    ASSERT_TRUE(Initialize(settings));
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FrameworkTestTitleWindow";
    ::RegisterClassW(&wc);  // fails harmlessly the second time
    // Message-only: no display is needed, and WM_SETTEXT is still sent
    // across threads.
    HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"before", 0, 0, 0, 0, 0,
                                  HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, hwnd);
    Signal io_started, ui_started;
    CefPostTask(TID_IO, base::Bind(&SetTitleSlowly, hwnd, &io_started));
    // Only in multi-threaded mode is the UI thread separate from main; in standard mode a UI task
    // would never run, because no loop pumps before Shutdown.
    if (multi_threaded) {
      CefPostTask(TID_UI, base::Bind(&SetTitleSlowly, hwnd, &ui_started));
      ASSERT_TRUE(ui_started.Wait());
    }
    ASSERT_TRUE(io_started.Wait());
    // Shutdown must keep answering the WM_SETTEXT sent to this thread while the senders stop; the
    // new title shows that a send finished before it returned.
    Shutdown();
    wchar_t title[64] = {};
    ::GetWindowTextW(hwnd, title, 64);
    EXPECT_STREQ(L"set during shutdown", title);
    ::DestroyWindow(hwnd);
  }
}

class RecordingHooks : public cef_core::EngineHooks {
 public:
  // Counts the call, records whether the IO thread already has a runner when the engine starts,
  // and fails with error when fail is set.
  bool Start(std::string* error) override {
    ++starts;
    io_thread_running_at_start = CefTaskRunner::GetForThread(TID_IO) != nullptr;
    if (fail) {
      *error = "test engine refused";
      return false;
    }
    return true;
  }
  void Stop() override {
    ++stops;
    // Threads still accept work while the engine stops.
    io_accepts_at_stop = CefPostTask(TID_IO, base::Bind(&::Sleep, 0));
  }
  int RunRendererProcess(const CefMainArgs&, CefRefPtr<CefApp>) override {
    return 0;
  }

  bool fail = false;
  int starts = 0;
  int stops = 0;
  bool io_thread_running_at_start = false;
  bool io_accepts_at_stop = false;
};

TEST_F(FrameworkThreadsTest, EngineStartFailureFailsInitialize) {
  RecordingHooks hooks;
  hooks.fail = true;
  cef_core::SetEngineHooksForTesting(&hooks);
  LogCapture log;
  // Start is called once and its error text is logged; after a failed start nothing is running, so
  // the post fails and no thread is UI.
  EXPECT_FALSE(Initialize(CefSettings()));
  EXPECT_EQ(1, hooks.starts);
  EXPECT_TRUE(log.Contains(cef_logging::LOG_ERROR, "test engine refused"));
  EXPECT_FALSE(CefPostTask(TID_IO, base::Bind(&::Sleep, 0)));
  EXPECT_FALSE(CefCurrentlyOn(TID_UI));

  // Same hooks object, now succeeding: the IO thread must exist before Start, and Stop runs once
  // during Shutdown while IO still accepts tasks.
  hooks.fail = false;
  ASSERT_TRUE(Initialize(CefSettings()));
  EXPECT_TRUE(hooks.io_thread_running_at_start);
  Shutdown();
  EXPECT_EQ(1, hooks.stops);
  EXPECT_TRUE(hooks.io_accepts_at_stop);
  // Clears the pointer to hooks before the local object goes out of scope.
  cef_core::SetEngineHooksForTesting(nullptr);
}

class CdmCallback : public CefRegisterCdmCallback {
 public:
  void OnCdmRegistrationComplete(cef_cdm_registration_error_t result,
                                 const CefString& message) override {
    this->result = result;
    this->message = message;
    on_ui = CefCurrentlyOn(TID_UI);
    ++calls;
  }
  cef_cdm_registration_error_t result = CEF_CDM_REGISTRATION_ERROR_NONE;
  CefString message;
  bool on_ui = false;
  int calls = 0;
  IMPLEMENT_REFCOUNTING(CdmCallback);
};

TEST_F(FrameworkThreadsTest, WidevineRegistrationReportsNotSupported) {
  // Registered before initialisation, as the application does; answered
  // on the UI thread once it exists.
  CefRefPtr<CdmCallback> early = new CdmCallback();
  // Registered before CefInitialize, so the callback is held rather than called and is answered
  // only once the UI loop runs.
  CefRegisterWidevineCdm("C:\\cdm", early.get());
  EXPECT_EQ(0, early->calls);
  ASSERT_TRUE(Initialize(CefSettings()));
  CefRefPtr<CdmCallback> late = new CdmCallback();
  CefRegisterWidevineCdm("C:\\cdm", late.get());
  // Both answers arrive as UI tasks, so the loop must run for them to be delivered.
  RunLoopFor(100);
  for (CdmCallback* cb : {early.get(), late.get()}) {
    EXPECT_EQ(1, cb->calls);
    EXPECT_EQ(CEF_CDM_REGISTRATION_ERROR_NOT_SUPPORTED, cb->result);
    EXPECT_FALSE(cb->message.empty());
    EXPECT_TRUE(cb->on_ui);
  }
  LogCapture log;
  // A null callback still produces a warning mentioning Widevine.
  CefRegisterWidevineCdm("C:\\cdm", nullptr);
  EXPECT_TRUE(log.Contains(cef_logging::LOG_WARNING, "Widevine"));
}

}  // namespace
