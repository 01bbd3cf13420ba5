/*
 * Tests the Windows startup helpers. It checks which main loop CreateMainMessageLoop picks from
 * the settings that CreateFrameworkSettings builds, and which of those settings are fixed and
 * which are passed through from the main context. It also checks how CreateFirstWindowConfig turns
 * command-line switches into the first window's config, and how ReportStartupFailure logs and
 * shows its error. Each case first builds a MainContextImpl from a parsed command line, since the
 * settings are read from that context. RecordingLoop takes the place of the main loop so that a
 * quit the root window manager posts can be seen and run on demand.
 */
#include "tests/kovrel/browser/main_win.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "include/base/cef_logging.h"
#include "tests/kovrel/browser/main_context_impl.h"
#include "tests/kovrel/browser/main_message_loop_external_pump_win.h"
#include "tests/kovrel/browser/main_message_loop_multithreaded_win.h"
#include "tests/kovrel/browser/main_message_loop_std.h"
#include "tests/kovrel/browser/root_window_manager.h"

namespace client {
namespace {

// A program name is put in front because InitFromString reads the first token as the program, so
// only what follows is parsed as switches.
CefRefPtr<CefCommandLine> CommandLine(const std::string& switches) {
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromString("Kovrel.exe " + switches);
  return command_line;
}

enum class LoopKind { Std, MultiThreaded, ExternalPump };

struct LoopCase {
  const char* switches;
  LoopKind expected;
};

class LoopSelectionTest : public testing::TestWithParam<LoopCase> {};

TEST_P(LoopSelectionTest, SettingsChooseTheLoop) {
  // The context must exist before the settings are built, because CreateFrameworkSettings reads
  // its values from it.
  MainContextImpl context(CommandLine(GetParam().switches), true);
  const CefSettings settings = CreateFrameworkSettings(&context);

  std::unique_ptr<MainMessageLoop> loop = CreateMainMessageLoop(settings);
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop.get(), MainMessageLoop::Get());

  MainMessageLoop* raw = loop.get();
  // The standard loop must not also be an external pump. In the pump case, the external-pump
  // accessor must return the very loop that was created.
  switch (GetParam().expected) {
    case LoopKind::Std:
      EXPECT_NE(nullptr, dynamic_cast<MainMessageLoopStd*>(raw));
      EXPECT_EQ(nullptr, dynamic_cast<MainMessageLoopExternalPump*>(raw));
      break;
    case LoopKind::MultiThreaded:
      EXPECT_NE(nullptr, dynamic_cast<MainMessageLoopMultithreadedWin*>(raw));
      break;
    case LoopKind::ExternalPump:
      EXPECT_NE(nullptr, dynamic_cast<MainMessageLoopExternalPumpWin*>(raw));
      EXPECT_EQ(raw, MainMessageLoopExternalPump::Get());
      break;
  }
  // Whatever loop is chosen, the external-pump accessor returns non-null only when the external
  // pump was selected.
  EXPECT_EQ(GetParam().expected == LoopKind::ExternalPump,
            MainMessageLoopExternalPump::Get() != nullptr);
}

// The last row shows that when both switches are given, the multi-threaded loop wins over the
// external pump.
INSTANTIATE_TEST_SUITE_P(
    Table,
    LoopSelectionTest,
    testing::Values(
        LoopCase{"", LoopKind::Std},
        LoopCase{"--multi-threaded-message-loop", LoopKind::MultiThreaded},
        LoopCase{"--external-message-pump", LoopKind::ExternalPump},
        LoopCase{"--external-message-pump --multi-threaded-message-loop",
                 LoopKind::MultiThreaded}));

TEST(FrameworkSettingsTest, RunWithoutSandboxAndWithTheScanningId) {
  MainContextImpl context(
      CommandLine("--cache-path=C:\\c --off-screen-rendering-enabled"), true);
  const CefSettings settings = CreateFrameworkSettings(&context);
  // The sandbox flag and the scanning id are set whatever the switches say. The cache path and
  // windowless rendering follow the switches given here.
  EXPECT_EQ(1, settings.no_sandbox);
  EXPECT_EQ("9A8DE24D-B822-4C6C-8259-5A848FEA1E68",
            settings.application_client_id_for_file_scanning.ToString());
  // The rest comes from the main context.
  EXPECT_EQ("C:\\c", settings.cache_path.ToString());
  EXPECT_EQ(1, settings.windowless_rendering_enabled);
  // No switch touches the background colour or the multi-threaded flag, so these are the context's
  // values when neither is asked for.
  EXPECT_EQ(0xFFFFFFFF, settings.background_color);
  EXPECT_EQ(0, settings.multi_threaded_message_loop);
}

struct WindowCase {
  const char* switches;
  bool always_on_top;
  bool with_controls;
  bool with_osr;
};

class FirstWindowConfigTest : public testing::TestWithParam<WindowCase> {};

TEST_P(FirstWindowConfigTest, FollowsSwitchesAndSettings) {
  CefRefPtr<CefCommandLine> command_line = CommandLine(GetParam().switches);
  MainContextImpl context(command_line, true);
  const CefSettings settings = CreateFrameworkSettings(&context);

  // The config is built from the same command line as the context, so its URL is expected to match
  // the context's main URL.
  std::unique_ptr<RootWindowConfig> config =
      CreateFirstWindowConfig(command_line, settings);

  EXPECT_EQ(GetParam().always_on_top, config->always_on_top);
  EXPECT_EQ(GetParam().with_controls, config->with_controls);
  EXPECT_EQ(GetParam().with_osr, config->with_osr);
  // Only the three switch-driven flags vary between rows; the extension flag, the hidden state and
  // the bounds keep their defaults in every case.
  EXPECT_FALSE(config->with_extension);
  EXPECT_FALSE(config->initially_hidden);
  EXPECT_TRUE(config->bounds.IsEmpty());
  EXPECT_EQ(context.GetMainURL(), config->url);
}

// Each switch controls one flag on its own. The last row combines all three and adds --url, which
// changes none of the flags.
INSTANTIATE_TEST_SUITE_P(
    Table,
    FirstWindowConfigTest,
    testing::Values(
        WindowCase{"", false, true, false},
        WindowCase{"--always-on-top", true, true, false},
        WindowCase{"--hide-controls", false, false, false},
        WindowCase{"--off-screen-rendering-enabled", false, true, true},
        WindowCase{"--always-on-top --hide-controls "
                   "--off-screen-rendering-enabled --url=kovrel://a.html",
                   true, false, true}));

// The --url switch sets the context's main URL, and the first window takes its URL from there.
TEST(FirstWindowConfigTest, UrlIsTheMainUrl) {
  CefRefPtr<CefCommandLine> command_line =
      CommandLine("--url=kovrel://treesize.html");
  MainContextImpl context(command_line, true);
  auto config =
      CreateFirstWindowConfig(command_line, CreateFrameworkSettings(&context));
  EXPECT_EQ("kovrel://treesize.html", config->url);
}

class StartupFailureTest : public testing::Test {
 protected:
  StartupFailureTest() {
    // Only ERROR-severity messages are captured, so a test can see that a failure is on record
    // even when no dialog appears. The destructor removes the sink so that later tests log as
    // usual.
    cef_logging::SetLogSinkForTesting(
        [this](int severity, const char*, int, const std::string& message) {
          if (severity == cef_logging::LOG_ERROR)
            errors_.push_back(message);
        });
  }
  ~StartupFailureTest() override { cef_logging::SetLogSinkForTesting(nullptr); }

  int Report(const std::string& switches, bool interactive) {
    // Passes a callback in place of the real dialog, collecting the wide-string messages that
    // would have been shown.
    return ReportStartupFailure(
        CommandLine(switches), interactive,
        [this](const std::wstring& message) { shown_.push_back(message); });
  }

  std::vector<std::string> errors_;
  std::vector<std::wstring> shown_;
};

TEST_F(StartupFailureTest, UserIsToldAndTheExitCodeIsNonZero) {
  EXPECT_EQ(1, Report("", true));
  ASSERT_EQ(1u, shown_.size());
  // find returning 0 means the shown message starts with this text; more text may follow it.
  EXPECT_EQ(0u, shown_[0].find(L"Kovrel could not start: the embedded browser "
                               L"engine failed to initialise."));
  ASSERT_EQ(1u, errors_.size());
  EXPECT_NE(std::string::npos, errors_[0].find("Kovrel could not start"));
}

TEST_F(StartupFailureTest, NoDialogWhenAskedOrWhenNobodyCanSeeIt) {
  // Both ways of suppressing the dialog still return exit code 1 and log one error each: the
  // --no-error-dialogs switch, and a run that is not interactive.
  EXPECT_EQ(1, Report("--no-error-dialogs", true));
  EXPECT_EQ(1, Report("", false));
  EXPECT_TRUE(shown_.empty());
  // Still on record.
  EXPECT_EQ(2u, errors_.size());
}

// Stands in for the main loop: keeps posted tasks and notes a quit.
class RecordingLoop : public MainMessageLoop {
 public:
  int Run() override { return 0; }
  void Quit() override { ++quits; }
  void PostTask(CefRefPtr<CefTask> task) override { tasks.push_back(task); }
  bool RunsTasksOnCurrentThread() const override { return true; }

  void RunPostedTasks() {
    // The queue is swapped out before running, so tasks posted while running wait for the next
    // call instead of changing the vector being iterated.
    std::vector<CefRefPtr<CefTask>> to_run;
    to_run.swap(tasks);
    for (auto& task : to_run)
      task->Execute();
  }

  std::vector<CefRefPtr<CefTask>> tasks;
  int quits = 0;
};

TEST(RootWindowManagerTest, WithoutAnyWindowTheLoopQuitsLater) {
  // The loop is built first, so it is the process-wide loop the manager posts its quit to.
  RecordingLoop loop;
  MainContextImpl context(CommandLine(""), true);
  RootWindowManager manager(true);

  // A default config yields no window here. A manager built with true does not quit at once; it
  // posts a task that calls Quit.
  CefRefPtr<RootWindow> window =
      manager.CreateRootWindow(std::make_unique<RootWindowConfig>());

  EXPECT_FALSE(window.get());
  // Not at once: the caller still has to reach Run.
  EXPECT_EQ(0, loop.quits);
  loop.RunPostedTasks();
  EXPECT_EQ(1, loop.quits);
}

TEST(RootWindowManagerTest, StaysUpWhenNotMeantToEndWithItsWindows) {
  RecordingLoop loop;
  MainContextImpl context(CommandLine(""), true);
  // Built with false, the manager posts no quit after the same creation attempt, so running the
  // posted tasks leaves the quit count at zero.
  RootWindowManager manager(false);
  manager.CreateRootWindow(std::make_unique<RootWindowConfig>());
  loop.RunPostedTasks();
  EXPECT_EQ(0, loop.quits);
}

}  // namespace
}  // namespace client
