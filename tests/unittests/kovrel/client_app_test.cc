/*
 * Checks how the client picks its process role and application object: GetProcessType reads a
 * command line built from text, CreateClientApp turns a role into an application object, and each
 * object's handlers and custom schemes are checked. The cases run independently, and each one
 * builds its own command line or application.
 */
#include "tests/kovrel/common/client_app.h"

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "include/cef_scheme.h"
#include "tests/kovrel/browser/client_app_browser.h"
#include "tests/kovrel/browser/main_win.h"
#include "tests/kovrel/common/client_app_other.h"
#include "tests/kovrel/renderer/client_app_renderer.h"

namespace client {
namespace {

// Builds a command line from one string; the first token is the program name, so each case starts
// with "Kovrel.exe".
CefRefPtr<CefCommandLine> CommandLine(const std::string& text) {
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromString(text);
  return command_line;
}

// One table row: the command-line text and the process role GetProcessType must return for it.
struct ProcessTypeCase {
  const char* command_line;
  ClientApp::ProcessType expected;
};

class ProcessTypeTest : public testing::TestWithParam<ProcessTypeCase> {};

TEST_P(ProcessTypeTest, FollowsTheTypeSwitch) {
  EXPECT_EQ(GetParam().expected,
            ClientApp::GetProcessType(CommandLine(GetParam().command_line)))
      << GetParam().command_line;
}

// Only the exact lowercase value "renderer" maps to the renderer role. "Renderer" and "renderer2"
// show that the match is case-sensitive and whole-word. A missing --type switch means the browser,
// even when other switches are present.
INSTANTIATE_TEST_SUITE_P(
    Table,
    ProcessTypeTest,
    testing::Values(
        ProcessTypeCase{"Kovrel.exe", ClientApp::BrowserProcess},
        ProcessTypeCase{"Kovrel.exe --url=kovrel://index.html",
                        ClientApp::BrowserProcess},
        ProcessTypeCase{"Kovrel.exe --type=renderer",
                        ClientApp::RendererProcess},
        ProcessTypeCase{"Kovrel.exe --type=Renderer", ClientApp::OtherProcess},
        ProcessTypeCase{"Kovrel.exe --type=renderer2", ClientApp::OtherProcess},
        ProcessTypeCase{"Kovrel.exe --type=gpu-process",
                        ClientApp::OtherProcess},
        ProcessTypeCase{"Kovrel.exe --type=utility", ClientApp::OtherProcess},
        // Present but empty is still a sub-process, not the browser.
        ProcessTypeCase{"Kovrel.exe --type=", ClientApp::OtherProcess},
        ProcessTypeCase{"Kovrel.exe --type", ClientApp::OtherProcess}));

// dynamic_cast shows the concrete class behind each role, so a factory that returned the wrong
// subclass fails here.
TEST(CreateClientAppTest, EachProcessKindGetsItsOwnApplication) {
  CefRefPtr<ClientApp> browser = CreateClientApp(ClientApp::BrowserProcess);
  CefRefPtr<ClientApp> renderer = CreateClientApp(ClientApp::RendererProcess);
  CefRefPtr<ClientApp> other = CreateClientApp(ClientApp::OtherProcess);

  EXPECT_NE(nullptr, dynamic_cast<ClientAppBrowser*>(browser.get()));
  EXPECT_NE(nullptr, dynamic_cast<ClientAppRenderer*>(renderer.get()));
  EXPECT_NE(nullptr, dynamic_cast<ClientAppOther*>(other.get()));

  // Only the matching process handler is offered to the framework.
  EXPECT_TRUE(browser->GetBrowserProcessHandler().get());
  // Each application offers at most one handler. The other-process application offers neither the
  // browser handler nor the renderer handler.
  EXPECT_FALSE(browser->GetRenderProcessHandler().get());
  EXPECT_TRUE(renderer->GetRenderProcessHandler().get());
  EXPECT_FALSE(renderer->GetBrowserProcessHandler().get());
  EXPECT_FALSE(other->GetBrowserProcessHandler().get());
  EXPECT_FALSE(other->GetRenderProcessHandler().get());
}

// Stands in for the framework's registrar and keeps every (scheme, options) pair it is given, in
// call order. It always reports success.
class RecordingRegistrar : public CefSchemeRegistrar {
 public:
  bool AddCustomScheme(const CefString& scheme_name, int options) override {
    added.emplace_back(scheme_name.ToString(), options);
    return true;
  }
  std::vector<std::pair<std::string, int>> added;
};

// All three roles are looped over because the scheme must be registered, with the same options,
// whatever process the application runs in.
TEST(ClientAppTest, EveryProcessKindRegistersTheContentScheme) {
  for (auto type : {ClientApp::BrowserProcess, ClientApp::RendererProcess,
                    ClientApp::OtherProcess}) {
    RecordingRegistrar registrar;
    CreateClientApp(type)->OnRegisterCustomSchemes(&registrar);
    // The test expects exactly one registration, so a duplicate or an extra scheme fails it.
    ASSERT_EQ(1u, registrar.added.size()) << "process type " << type;
    EXPECT_EQ("kovrel", registrar.added[0].first);
    EXPECT_EQ(CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_CORS_ENABLED,
              registrar.added[0].second);
  }
}

}  // namespace
}  // namespace client
