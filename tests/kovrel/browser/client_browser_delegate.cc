#include "tests/kovrel/browser/client_browser_delegate.h"

#include "include/cef_crash_util.h"
#include "include/cef_file_util.h"
#include "tests/kovrel/browser/main_context.h"

namespace client {

namespace {

const char kTouchEvents[] = "touch-events";
const char kCrlSetsPath[] = "crl-sets-path";

ClientBrowserDelegate::FrameworkCalls FrameworkFunctions() {
  ClientBrowserDelegate::FrameworkCalls calls;
  calls.crash_reporting_enabled = [] { return CefCrashReportingEnabled(); };
  calls.set_crash_key_value = [](const std::string& key,
                                 const std::string& value) {
    CefSetCrashKeyValue(key, value);
  };
  calls.load_crl_sets_file = [](const std::string& path) {
    CefLoadCRLSetsFile(path);
  };
  calls.global_command_line = [] {
    return CefCommandLine::GetGlobalCommandLine();
  };
  return calls;
}

}  // namespace

ClientBrowserDelegate::ClientBrowserDelegate()
    : ClientBrowserDelegate(FrameworkFunctions()) {}

ClientBrowserDelegate::ClientBrowserDelegate(FrameworkCalls calls)
    : calls_(std::move(calls)) {}

void ClientBrowserDelegate::OnBeforeCommandLineProcessing(
    CefRefPtr<ClientAppBrowser> app,
    CefRefPtr<CefCommandLine> command_line) {
  // The framework reads its own copy of the command line, so the setting has
  // to be passed on to it explicitly.
  MainContext* context = MainContext::Get();
  if (context && context->TouchEventsEnabled())
    command_line->AppendSwitchWithValue(kTouchEvents, "enabled");
}

void ClientBrowserDelegate::OnContextInitialized(
    CefRefPtr<ClientAppBrowser> app) {
  if (calls_.crash_reporting_enabled()) {
    // Known values that show up in crash reports of the browser process, so
    // that crash reporting can be checked end to end.
    static const char* const kCrashKeys[][2] = {
        {"testkey_small1", "value1_small_browser"},
        {"testkey_small2", "value2_small_browser"},
        {"testkey_medium1", "value1_medium_browser"},
        {"testkey_medium2", "value2_medium_browser"},
        {"testkey_large1", "value1_large_browser"},
        {"testkey_large2", "value2_large_browser"},
    };
    for (const auto& entry : kCrashKeys)
      calls_.set_crash_key_value(entry[0], entry[1]);
  }

  CefRefPtr<CefCommandLine> command_line = calls_.global_command_line();
  if (!command_line)
    return;
  const std::string crl_sets_path =
      command_line->GetSwitchValue(kCrlSetsPath).ToString();
  if (!crl_sets_path.empty())
    calls_.load_crl_sets_file(crl_sets_path);
}

}  // namespace client
