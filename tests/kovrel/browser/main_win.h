#ifndef KOVREL_BROWSER_MAIN_WIN_H_
#define KOVREL_BROWSER_MAIN_WIN_H_

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "include/cef_app.h"
#include "include/cef_command_line.h"
#include "tests/kovrel/browser/main_message_loop.h"
#include "tests/kovrel/browser/root_window.h"
#include "tests/kovrel/common/client_app.h"

namespace client {

class MainContext;

// Entry of every process the executable runs as. Returns the exit code.
int RunMain(HINSTANCE hInstance, int nCmdShow);

// The application object for a process kind.
CefRefPtr<ClientApp> CreateClientApp(ClientApp::ProcessType process_type);

// The framework settings of the browser process, filled from |context|.
CefSettings CreateFrameworkSettings(MainContext* context);

// The main message loop that the filled |settings| ask for. The multi-
// threaded loop wins over the external pump.
std::unique_ptr<MainMessageLoop> CreateMainMessageLoop(
    const CefSettings& settings);

// The configuration of the first window.
std::unique_ptr<RootWindowConfig> CreateFirstWindowConfig(
    CefRefPtr<CefCommandLine> command_line,
    const CefSettings& settings);

// Shows a start-up failure to the user.
using StartupErrorDisplay = std::function<void(const std::wstring& message)>;

// What the user is told when the browser engine does not start.
extern const wchar_t kStartupFailedMessage[];

// Reports that the framework could not be initialised and returns the exit
// code for it. The message is always logged; it is shown through |display|
// only in an interactive session and unless the "no-error-dialogs" switch
// asks for silence (unattended runs must not wait for a click).
int ReportStartupFailure(CefRefPtr<CefCommandLine> command_line,
                         bool interactive_session,
                         const StartupErrorDisplay& display);

// True when the process can show windows to a user.
bool IsInteractiveSession();

}  // namespace client

#endif  // KOVREL_BROWSER_MAIN_WIN_H_
