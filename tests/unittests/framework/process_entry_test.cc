/*
 * Checks the process entry point, crash keys and DPI setup. CefExecuteProcess is driven in child
 * runs of this same executable. RunChild starts the child with extra switches and an environment
 * flag. The child runs one disabled test that installs the renderer hooks or none, calls
 * CefExecuteProcess with a ChildApp, and exits with a code that packs what happened. The crash key
 * tests set reporting on or off through test setters, then restore -1 and clear the keys so later
 * tests start clean.
 */
#include <windows.h>

#include <string>

#include "core/context.h"
#include "core/crash_keys.h"
#include "gtest/gtest.h"
#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "include/cef_crash_util.h"
#include "include/wrapper/cef_closure_task.h"

namespace {

// CefExecuteProcess reads the real process command line, so it is tested in
// a child run of this executable that runs one disabled test and reports
// through its exit code:
//   100 + CefExecuteProcess's result + 10 when schemes were registered
//   + 20 when the app saw the process type "renderer".
const wchar_t kChildTest[] =
    L"--gtest_also_run_disabled_tests "
    L"--gtest_filter=ExecuteProcessChild.DISABLED_Run";

// The flag is set before CreateProcessW, whose null environment argument makes the child inherit
// it, and is cleared afterwards. A child that cannot start gives 0xFFFFFFFF, and one killed after
// 60 seconds gives 0xFFFFFFFE, so neither matches an expected code.
DWORD RunChild(const std::wstring& extra_args, const wchar_t* with_hooks) {
  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring command =
      L"\"" + std::wstring(exe) + L"\" " + kChildTest + L" " + extra_args;
  ::SetEnvironmentVariableW(L"KOVREL_TEST_RENDERER_HOOKS", with_hooks);
  STARTUPINFOW startup = {sizeof(startup)};
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process)) {
    return 0xFFFFFFFF;
  }
  DWORD code = 0xFFFFFFFE;
  if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
    ::GetExitCodeProcess(process.hProcess, &code);
  else
    ::TerminateProcess(process.hProcess, 1);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  ::SetEnvironmentVariableW(L"KOVREL_TEST_RENDERER_HOOKS", nullptr);
  return code;
}

class ChildApp : public CefApp {
 public:
  void OnBeforeCommandLineProcessing(const CefString& process_type,
                                     CefRefPtr<CefCommandLine>) override {
    // The comparison is exact, so --type=Renderer does not count as a renderer.
    saw_renderer = process_type == CefString("renderer");
  }
  void OnRegisterCustomSchemes(
      CefRawPtr<CefSchemeRegistrar> registrar) override {
    registered = registrar->AddCustomScheme("kovrel", 0);
  }
  bool saw_renderer = false;
  bool registered = false;
  IMPLEMENT_REFCOUNTING(ChildApp);
};

void QuitRenderer() {
  cef_core::QuitRendererLoop();
}

// A renderer main that proves its thread is TID_RENDERER with a working
// loop, then exits with 7.
class RendererHooks : public cef_core::EngineHooks {
 public:
  bool Start(std::string*) override { return true; }
  void Stop() override {}
  // Returns 50 unless it runs on TID_RENDERER and finds the kovrel scheme the app registered,
  // which keeps that failure apart from the 7 of success.
  int RunRendererProcess(const CefMainArgs&, CefRefPtr<CefApp>) override {
    if (!CefCurrentlyOn(TID_RENDERER) ||
        !cef_core::FindCustomScheme("kovrel", nullptr)) {
      return 50;
    }
    // The task posted 20 ms ahead is what quits the loop, so 7 is reached only if the loop really
    // runs tasks on this thread.
    CefPostDelayedTask(TID_RENDERER, base::Bind(&QuitRenderer), 20);
    cef_core::RunRendererLoop();
    return 7;
  }
};

TEST(ExecuteProcessChild, DISABLED_Run) {
  static RendererHooks hooks;
  wchar_t flag[8] = {};
  // Only the value "1" installs the hooks; "0" or an unset variable runs without them.
  const bool with_hooks =
      ::GetEnvironmentVariableW(L"KOVREL_TEST_RENDERER_HOOKS", flag, 8) > 0 &&
      flag[0] == L'1';
  cef_core::SetEngineHooksForTesting(with_hooks ? &hooks : nullptr);
  CefRefPtr<ChildApp> app = new ChildApp();
  // ExitProcess ends the child before gtest can report, so the exit code is the only result. For
  // example, a renderer with hooks gives 100 + 7 + 10 + 20 = 137.
  const int result = CefExecuteProcess(CefMainArgs(::GetModuleHandleW(nullptr)),
                                       app.get(), nullptr);
  ::ExitProcess(100 + result + (app->registered ? 10 : 0) +
                (app->saw_renderer ? 20 : 0));
}

TEST(ExecuteProcess, ProcessTypeDecidesWhatRuns) {
  struct Case {
    const wchar_t* args;
    const wchar_t* hooks;
    DWORD exit_code;
  };
  // The browser process gets -1, so 100 - 1 = 99. A renderer without hooks gives 100 + 0 + 10 + 20
  // = 130. The gpu, utility (even with hooks) and wrong-case types add nothing and leave 100.
  const Case kCases[] = {
      // Browser process: -1, nothing else called.
      {L"", L"0", 99},
      // Renderer without an engine: schemes registered, then 0.
      {L"--type=renderer", L"0", 130},
      // Renderer with an engine: its main runs on a TID_RENDERER loop.
      {L"--type=renderer", L"1", 137},
      // Other sub-processes have nothing to do here.
      {L"--type=gpu-process", L"0", 100},
      {L"--type=utility --utility-sub-type=x", L"1", 100},
      {L"--type=Renderer", L"0", 100},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(CefString(c.args).ToString());
    EXPECT_EQ(c.exit_code, RunChild(c.args, c.hooks));
  }
}

TEST(CrashKeys, StoredOnlyWhenReportingIsEnabled) {
  cef_core::ClearCrashKeysForTesting();
  // With reporting off, setting a key stores nothing.
  cef_core::SetCrashReportingEnabledForTesting(0);
  EXPECT_FALSE(CefCrashReportingEnabled());
  CefSetCrashKeyValue("testkey_small1", "value1_small_browser");
  EXPECT_EQ("", cef_core::GetCrashKeyValue("testkey_small1"));

  cef_core::SetCrashReportingEnabledForTesting(1);
  EXPECT_TRUE(CefCrashReportingEnabled());
  CefSetCrashKeyValue("testkey_small1", "value1_small_browser");
  EXPECT_EQ("value1_small_browser",
            cef_core::GetCrashKeyValue("testkey_small1"));
  // Setting an empty value clears the key.
  CefSetCrashKeyValue("testkey_small1", "");
  EXPECT_EQ("", cef_core::GetCrashKeyValue("testkey_small1"));

  // Oversized values are cut at a character boundary.
  std::string big(3000, 'x');
  // The expected size of 1023 means the two-byte character at indices 1023 and 1024 was dropped
  // whole rather than split.
  big[1023] = '\xc3';
  big[1024] = '\xa9';
  CefSetCrashKeyValue("testkey_large1", big);
  const std::string stored = cef_core::GetCrashKeyValue("testkey_large1");
  EXPECT_EQ(1023u, stored.size());

  cef_core::SetCrashReportingEnabledForTesting(-1);
  cef_core::ClearCrashKeysForTesting();
}

TEST(CrashKeysDeathTest, FatalErrorsReportTheCrashKeys) {
  cef_core::SetCrashReportingEnabledForTesting(1);
  CefSetCrashKeyValue("testkey_medium1", "value1_medium_browser");
  // EXPECT_EXIT runs the fatal log in a child and requires exit code 3 and the key and its value
  // in the child's output.
  EXPECT_EXIT(LOG(FATAL) << "boom", ::testing::ExitedWithCode(3),
              "testkey_medium1 = value1_medium_browser");
  cef_core::SetCrashReportingEnabledForTesting(-1);
  cef_core::ClearCrashKeysForTesting();
}

TEST(HighDpi, ProcessBecomesPerMonitorAware) {
  CefEnableHighDPISupport();
  CefEnableHighDPISupport();  // again: already aware, still no failure
  typedef HANDLE(WINAPI * GetContextFn)();
  typedef int(WINAPI * AwarenessFn)(HANDLE);
  HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  // Both functions are looked up at run time because a system may lack them; then the test skips
  // rather than fails.
  auto get_context = reinterpret_cast<GetContextFn>(reinterpret_cast<void*>(
      ::GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
  auto awareness = reinterpret_cast<AwarenessFn>(reinterpret_cast<void*>(
      ::GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  if (!get_context || !awareness)
    GTEST_SKIP() << "the system cannot report DPI awareness";
  const int kPerMonitorAware = 2;
  EXPECT_EQ(kPerMonitorAware, awareness(get_context()));
}

}  // namespace
