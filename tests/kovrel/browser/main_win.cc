#include "tests/kovrel/browser/main_win.h"

#include "include/base/cef_logging.h"
#include "tests/kovrel/browser/client_app_browser.h"
#include "tests/kovrel/browser/early_script_win.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/kovrel/browser/main_context_impl.h"
#include "tests/kovrel/browser/main_message_loop_external_pump.h"
#include "tests/kovrel/browser/main_message_loop_multithreaded_win.h"
#include "tests/kovrel/browser/main_message_loop_std.h"
#include "tests/kovrel/browser/root_window_manager.h"
#include "tests/kovrel/browser/test_runner.h"
#include "tests/kovrel/common/client_app_other.h"
#include "tests/kovrel/renderer/client_app_renderer.h"

namespace client {

namespace {

// Identifies the application to the system's scanning of downloaded files.
const char kApplicationClientIdForFileScanning[] =
    "9A8DE24D-B822-4C6C-8259-5A848FEA1E68";

const char kAlwaysOnTop[] = "always-on-top";
const char kHideControls[] = "hide-controls";
const char kNoErrorDialogs[] = "no-error-dialogs";

const int kStartupFailedExitCode = 1;

void ShowErrorMessageBox(const std::wstring& message) {
  MessageBoxW(nullptr, message.c_str(), L"Kovrel", MB_OK | MB_ICONERROR);
}

}  // namespace

const wchar_t kStartupFailedMessage[] =
    L"Kovrel could not start: the embedded browser engine failed to "
    L"initialise. Check that the browser engine is installed and can run, "
    L"then start Kovrel again.";

CefRefPtr<ClientApp> CreateClientApp(ClientApp::ProcessType process_type) {
  switch (process_type) {
    case ClientApp::BrowserProcess:
      return new ClientAppBrowser();
    case ClientApp::RendererProcess:
      return new ClientAppRenderer();
    case ClientApp::OtherProcess:
      break;
  }
  return new ClientAppOther();
}

CefSettings CreateFrameworkSettings(MainContext* context) {
  CefSettings settings;
  settings.no_sandbox = 1;
  settings.application_client_id_for_file_scanning =
      kApplicationClientIdForFileScanning;
  context->PopulateSettings(&settings);
  return settings;
}

std::unique_ptr<MainMessageLoop> CreateMainMessageLoop(
    const CefSettings& settings) {
  if (settings.multi_threaded_message_loop)
    return std::make_unique<MainMessageLoopMultithreadedWin>();
  if (settings.external_message_pump)
    return MainMessageLoopExternalPump::Create();
  return std::make_unique<MainMessageLoopStd>();
}

std::unique_ptr<RootWindowConfig> CreateFirstWindowConfig(
    CefRefPtr<CefCommandLine> command_line,
    const CefSettings& settings) {
  auto config = std::make_unique<RootWindowConfig>();
  config->always_on_top = command_line->HasSwitch(kAlwaysOnTop);
  config->with_controls = !command_line->HasSwitch(kHideControls);
  config->with_osr = settings.windowless_rendering_enabled != 0;
  return config;
}

int ReportStartupFailure(CefRefPtr<CefCommandLine> command_line,
                         bool interactive_session,
                         const StartupErrorDisplay& display) {
  LOG(ERROR) << CefString(kStartupFailedMessage).ToString();
  if (interactive_session && !command_line->HasSwitch(kNoErrorDialogs) &&
      display) {
    display(kStartupFailedMessage);
  }
  return kStartupFailedExitCode;
}

bool IsInteractiveSession() {
  HWINSTA station = GetProcessWindowStation();
  if (!station)
    return false;
  USEROBJECTFLAGS flags = {};
  if (!GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof(flags),
                                 nullptr)) {
    return false;
  }
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

int RunMain(HINSTANCE hInstance, int nCmdShow) {
  // Before anything else, in every process, so that no window is created
  // with the wrong scaling.
  CefEnableHighDPISupport();

  CefMainArgs main_args(hInstance);

  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  const wchar_t* process_command_line = GetCommandLineW();
  command_line->InitFromString(process_command_line ? process_command_line
                                                    : L"");

  CefRefPtr<CefApp> app =
      CreateClientApp(ClientApp::GetProcessType(command_line));

  // Sub-processes end here with the framework's exit code.
  const int exit_code = CefExecuteProcess(main_args, app, nullptr);
  if (exit_code >= 0)
    return exit_code;

  auto context = std::make_unique<MainContextImpl>(command_line, true);

  // A folder given on the command line is walked while the browser starts
  // and the first page loads; the page's request takes the script if it
  // asks for that folder's.
  DataScript first_script;
  if (!selected_folder.empty() &&
      DataScriptOfPage(context->GetMainURL(), &first_script)) {
    EarlyScriptSlot::Process()->Start(first_script, selected_folder,
                                      ScanEnvironment::Process());
  }

  CefSettings settings = CreateFrameworkSettings(context.get());

  // Before the framework starts, so that the loop is reachable from its first
  // callback on.
  std::unique_ptr<MainMessageLoop> message_loop =
      CreateMainMessageLoop(settings);

  if (!context->Initialize(main_args, settings, app, nullptr)) {
    // Nothing can be shown without the engine; say so instead of exiting
    // without a word.
    EarlyScriptSlot::Process()->Drop();
    message_loop.reset();
    context.reset();
    return ReportStartupFailure(command_line, IsInteractiveSession(),
                                ShowErrorMessageBox);
  }

  test_runner::RegisterSchemes();

  // The manager keeps its own reference to the window.
  context->GetRootWindowManager()->CreateRootWindow(
      CreateFirstWindowConfig(command_line, settings));

  const int result = message_loop->Run();

  // A script nobody asked for is not waited for.
  EarlyScriptSlot::Process()->Drop();

  context->Shutdown();

  message_loop.reset();
  context.reset();

  return result;
}

}  // namespace client
