#include "tests/kovrel/common/client_app.h"

#include "tests/kovrel/common/scheme_registration.h"

namespace client {

namespace {

const char kProcessType[] = "type";
const char kRendererProcess[] = "renderer";

}  // namespace

ClientApp::ClientApp() {}

// static
ClientApp::ProcessType ClientApp::GetProcessType(
    CefRefPtr<CefCommandLine> command_line) {
  // The browser process is the one the user started: nobody gave it a type.
  if (!command_line->HasSwitch(kProcessType))
    return BrowserProcess;

  const std::string process_type =
      command_line->GetSwitchValue(kProcessType).ToString();
  if (process_type == kRendererProcess)
    return RendererProcess;
  return OtherProcess;
}

void ClientApp::OnRegisterCustomSchemes(
    CefRawPtr<CefSchemeRegistrar> registrar) {
  scheme_handler::RegisterCustomSchemes(registrar);
}

}  // namespace client
