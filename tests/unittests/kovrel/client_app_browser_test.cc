/*
 * Tests cover ClientAppBrowser and ClientBrowserDelegate in the browser process. A parameterised
 * table feeds command lines through OnBeforeCommandLineProcessing and compares the resulting
 * switches. A MainContextImpl built from the same switches answers the touch-events question.
 * Separate tests check that sub-process command lines are untouched and that touch events are
 * switched on only when a main context enables them. Through FakeFramework's injected callbacks,
 * they also check which crash keys are set and which CRL file is loaded when the context
 * initializes.
 */
#include "tests/kovrel/browser/client_app_browser.h"

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/kovrel/browser/client_browser_delegate.h"
#include "tests/kovrel/browser/main_context_impl.h"

namespace client {
namespace {

// Builds a command line from |switches|, with a program name in front, because InitFromString
// takes the first token as the program and not as a switch.
CefRefPtr<CefCommandLine> CommandLine(const std::string& switches) {
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromString("Kovrel.exe " + switches);
  return command_line;
}

// The switches as "name=value" (or "name"), in a stable order.
std::vector<std::string> Switches(CefRefPtr<CefCommandLine> command_line) {
  // SwitchMap is a map keyed by name, so the result comes out sorted by switch name, which is why
  // every expected list below is alphabetical.
  CefCommandLine::SwitchMap switches;
  command_line->GetSwitches(switches);
  std::vector<std::string> result;
  for (const auto& entry : switches) {
    std::string text = entry.first.ToString();
    // A switch with no value is written as its bare name.
    if (!entry.second.empty())
      text += "=" + entry.second.ToString();
    result.push_back(text);
  }
  return result;
}

struct CommandLineCase {
  const char* switches;
  std::vector<std::string> expected;
};

class BrowserCommandLineTest : public testing::TestWithParam<CommandLineCase> {
};

TEST_P(BrowserCommandLineTest, AddsWhatTheFrameworkNeeds) {
  // The delegate asks the main context about touch events.
  CefRefPtr<CefCommandLine> command_line = CommandLine(GetParam().switches);
  // Built from the same switches, so the context sees touch-events exactly as the command line
  // does.
  MainContextImpl context(CommandLine(GetParam().switches), true);

  CefRefPtr<ClientAppBrowser> app = new ClientAppBrowser();
  // An empty process type means the browser process, the only one the app changes.
  app->OnBeforeCommandLineProcessing(CefString(), command_line);

  EXPECT_EQ(GetParam().expected, Switches(command_line)) << GetParam().switches;
}

const char kNoShaderCache[] = "disable-gpu-shader-disk-cache";

// In the expected lists, the shader disk cache is switched off only when no cache path is given,
// and never twice. Off-screen rendering adds the two GPU-disabling switches unless shared textures
// or enable-gpu are asked for. use-views gets a non-material top-chrome-md unless one is given.
// Touch-events values pass through unchanged in either case.
INSTANTIATE_TEST_SUITE_P(
    Table,
    BrowserCommandLineTest,
    testing::Values(
        CommandLineCase{"", {kNoShaderCache}},
        CommandLineCase{"--cache-path=C:\\cache", {"cache-path=C:\\cache"}},
        CommandLineCase{"--disable-gpu-shader-disk-cache", {kNoShaderCache}},
        CommandLineCase{"--off-screen-rendering-enabled",
                        {"disable-gpu", "disable-gpu-compositing",
                         kNoShaderCache, "off-screen-rendering-enabled"}},
        CommandLineCase{
            "--off-screen-rendering-enabled --shared-texture-enabled",
            {kNoShaderCache, "off-screen-rendering-enabled",
             "shared-texture-enabled"}},
        CommandLineCase{
            "--off-screen-rendering-enabled --enable-gpu",
            {kNoShaderCache, "enable-gpu", "off-screen-rendering-enabled"}},
        CommandLineCase{
            "--use-views",
            {kNoShaderCache, "top-chrome-md=non-material", "use-views"}},
        CommandLineCase{
            "--use-views --top-chrome-md=material",
            {kNoShaderCache, "top-chrome-md=material", "use-views"}},
        CommandLineCase{"--touch-events=enabled --cache-path=x",
                        {"cache-path=x", "touch-events=enabled"}},
        CommandLineCase{"--touch-events=Enabled --cache-path=x",
                        {"cache-path=x", "touch-events=Enabled"}}));

TEST(ClientAppBrowserTest, SubProcessCommandLinesAreLeftAlone) {
  MainContextImpl context(CommandLine("--touch-events=enabled"), true);
  CefRefPtr<ClientAppBrowser> app = new ClientAppBrowser();
  // Each non-empty process type leaves the command line exactly as given, even with touch events
  // enabled in the main context.
  for (const char* type : {"renderer", "gpu-process", "utility"}) {
    CefRefPtr<CefCommandLine> command_line =
        CommandLine("--off-screen-rendering-enabled --use-views");
    app->OnBeforeCommandLineProcessing(type, command_line);
    EXPECT_EQ(
        (std::vector<std::string>{"off-screen-rendering-enabled", "use-views"}),
        Switches(command_line))
        << type;
  }
}

TEST(ClientAppBrowserTest, TouchEventsAreSwitchedOnWhenEnabled) {
  MainContextImpl context(CommandLine("--touch-events=enabled"), true);
  CefRefPtr<ClientBrowserDelegate> delegate = new ClientBrowserDelegate();

  // The framework's own command line need not carry the switch yet.
  CefRefPtr<CefCommandLine> framework_command_line = CommandLine("");
  // The delegate reads touch-events from the main context's command line and copies "enabled" onto
  // the framework's one.
  delegate->OnBeforeCommandLineProcessing(nullptr, framework_command_line);
  EXPECT_EQ("enabled",
            framework_command_line->GetSwitchValue("touch-events").ToString());
}

TEST(ClientAppBrowserTest, TouchEventsStayOffWithoutAMainContext) {
  CefRefPtr<ClientBrowserDelegate> delegate = new ClientBrowserDelegate();
  CefRefPtr<CefCommandLine> command_line = CommandLine("");
  // With no MainContextImpl alive, the switch is not added.
  delegate->OnBeforeCommandLineProcessing(nullptr, command_line);
  EXPECT_FALSE(command_line->HasSwitch("touch-events"));
}

// Stands in for the framework's crash-key and CRL functions.
struct FakeFramework {
  // Every lambda captures |this|, so the FakeFramework must outlive any delegate built from these
  // calls. Members are read at call time, not copied here.
  ClientBrowserDelegate::FrameworkCalls Calls() {
    ClientBrowserDelegate::FrameworkCalls calls;
    calls.crash_reporting_enabled = [this] { return crash_reporting; };
    calls.set_crash_key_value = [this](const std::string& key,
                                       const std::string& value) {
      crash_keys.emplace_back(key, value);
    };
    calls.load_crl_sets_file = [this](const std::string& path) {
      crl_files.push_back(path);
    };
    calls.global_command_line = [this] { return global_command_line; };
    return calls;
  }

  bool crash_reporting = false;
  CefRefPtr<CefCommandLine> global_command_line = CommandLine("");
  std::vector<std::pair<std::string, std::string>> crash_keys;
  std::vector<std::string> crl_files;
};

// The exact keys, values and order expected from the browser process; the check is a vector
// equality, so order matters.
const std::vector<std::pair<std::string, std::string>> kBrowserCrashKeys = {
    {"testkey_small1", "value1_small_browser"},
    {"testkey_small2", "value2_small_browser"},
    {"testkey_medium1", "value1_medium_browser"},
    {"testkey_medium2", "value2_medium_browser"},
    {"testkey_large1", "value1_large_browser"},
    {"testkey_large2", "value2_large_browser"},
};

TEST(ClientBrowserDelegateTest, SetsCrashKeysAndLoadsCrlSets) {
  FakeFramework framework;
  framework.crash_reporting = true;
  framework.global_command_line = CommandLine("--crl-sets-path=C:\\crl.bin");
  CefRefPtr<ClientBrowserDelegate> delegate =
      new ClientBrowserDelegate(framework.Calls());

  // Initialization sets the crash keys when reporting is on and loads the file named by
  // crl-sets-path.
  delegate->OnContextInitialized(nullptr);

  EXPECT_EQ(kBrowserCrashKeys, framework.crash_keys);
  EXPECT_EQ(std::vector<std::string>{"C:\\crl.bin"}, framework.crl_files);
}

TEST(ClientBrowserDelegateTest, NoCrashKeysWhenReportingIsOffButCrlStillLoads) {
  FakeFramework framework;
  framework.global_command_line = CommandLine("--crl-sets-path=C:\\crl.bin");
  CefRefPtr<ClientBrowserDelegate> delegate =
      new ClientBrowserDelegate(framework.Calls());

  delegate->OnContextInitialized(nullptr);

  EXPECT_TRUE(framework.crash_keys.empty());
  EXPECT_EQ(std::vector<std::string>{"C:\\crl.bin"}, framework.crl_files);
}

TEST(ClientBrowserDelegateTest, NoCrlLoadWithoutAPath) {
  // No switch, an empty value and a switch without a value all count as no path, while crash keys
  // are still set.
  for (const char* switches : {"", "--crl-sets-path=", "--crl-sets-path"}) {
    FakeFramework framework;
    framework.crash_reporting = true;
    framework.global_command_line = CommandLine(switches);
    CefRefPtr<ClientBrowserDelegate> delegate =
        new ClientBrowserDelegate(framework.Calls());
    delegate->OnContextInitialized(nullptr);
    EXPECT_TRUE(framework.crl_files.empty()) << switches;
    EXPECT_EQ(kBrowserCrashKeys, framework.crash_keys) << switches;
  }
}

TEST(ClientBrowserDelegateTest, MissingGlobalCommandLineIsNotACrash) {
  FakeFramework framework;
  // A null global command line must be tolerated and leaves nothing loaded.
  framework.global_command_line = nullptr;
  CefRefPtr<ClientBrowserDelegate> delegate =
      new ClientBrowserDelegate(framework.Calls());
  delegate->OnContextInitialized(nullptr);
  EXPECT_TRUE(framework.crl_files.empty());
}

TEST(ClientAppBrowserTest, ContextInitializedLeavesNoPrintHandler) {
  CefRefPtr<ClientAppBrowser> app = new ClientAppBrowser();
  // The app serves as its own browser process handler.
  EXPECT_EQ(app.get(), app->GetBrowserProcessHandler().get());
  app->OnContextInitialized();
  EXPECT_FALSE(app->GetPrintHandler().get());
}

}  // namespace
}  // namespace client
