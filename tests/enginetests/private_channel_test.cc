// How the framework reaches the browser: over the browser's own pipe, with a
// debugging endpoint only for a user who asks for remote debugging.

#include <winsock2.h>

#include <windows.h>

#include <string>

#include "devtools/websocket_client.h"
#include "engine/engine.h"
#include "engine_session.h"
#include "gtest/gtest.h"
#include "host_shell.h"

namespace enginetest {
namespace {

// The shared test app's scheme, plus the switch a user would give.
class DebuggingApp : public CefApp {
 public:
  explicit DebuggingApp(int port) : port_(port) {}
  void OnRegisterCustomSchemes(
      CefRawPtr<CefSchemeRegistrar> registrar) override {
    registrar->AddCustomScheme(
        "kovrel", CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_CORS_ENABLED);
  }
  void OnBeforeCommandLineProcessing(
      const CefString& process_type,
      CefRefPtr<CefCommandLine> command_line) override {
    command_line->AppendSwitchWithValue("remote-debugging-port",
                                        std::to_string(port_));
  }

 private:
  int port_;
  IMPLEMENT_REFCOUNTING(DebuggingApp);
};

TEST(PrivateChannelTest, NoSocketOfTheBrowsersListensWhileBrowsersRun) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/private.html", "text/html",
              "<html><body><iframe src='/private.html?frame'></iframe>"
              "</body></html>");
  CefRefPtr<RecordingClient> client = new RecordingClient();
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client, "kovrel://test.page/private.html");
  ASSERT_TRUE(browser);
  ASSERT_NE("", client->WaitFor("OnLoadingStateChange done"));
  // The page works, so the framework speaks with the browser.
  EXPECT_EQ("2", Evaluate(browser, "String(1 + 1)"));

  const std::string profile = engine::Engine::Get()->process().profile_dir();
  ASSERT_FALSE(profile.empty());
  EXPECT_EQ(0, engine::Engine::Get()->process().devtools_port());
  EXPECT_FALSE(HostPathExists(profile + "/DevToolsActivePort"));
  const std::string states = TcpStatesOfBrowserTree(profile);
  EXPECT_EQ(std::string::npos, states.find("0A")) << states;
  // The pipe itself is seen, so the look at the sockets is not blind.
  EXPECT_NE(std::string::npos, states.find("01")) << states;
  CloseTestBrowser(client);
}

TEST(PrivateChannelTest, TheRemoteDebuggingSwitchOpensALoopbackEndpointOnly) {
  StopFramework();
  const unsigned short port = UnusedLoopbackPort();
  ASSERT_NE(0, port);
  CefSettings settings;
  settings.no_sandbox = 1;
  settings.multi_threaded_message_loop = 1;
  settings.log_severity = LOGSEVERITY_WARNING;
  ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), settings,
                            new DebuggingApp(port), nullptr));
  const chromium::ChromiumProcess& process = engine::Engine::Get()->process();
  EXPECT_EQ(port, process.devtools_port());

  // Only on the loopback address.
  const std::string listening = Trimmed(RunOnHost(
      "ss -Hltn 'sport = :" + std::to_string(port) + "' | awk '{print $4}'"));
  EXPECT_EQ("127.0.0.1:" + std::to_string(port), listening);

  std::string error;
  devtools::WebSocketClient web_page;
  EXPECT_FALSE(web_page.Connect("127.0.0.1", port, process.devtools_path(),
                                "https://example.com", &error));
  EXPECT_NE(std::string::npos, error.find("403")) << error;
  devtools::WebSocketClient debugger;
  EXPECT_TRUE(
      debugger.Connect("127.0.0.1", port, process.devtools_path(), "", &error))
      << error;
  debugger.Abort();

  CefShutdown();
  // The shared framework starts again, without the switch, for the next
  // tests.
  EXPECT_TRUE(EnsureFrameworkRunning());
  EXPECT_EQ(0, engine::Engine::Get()->process().devtools_port());
}

}  // namespace
}  // namespace enginetest
