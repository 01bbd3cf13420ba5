#include "chromium/chromium_process.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <thread>

#include "devtools/devtools_connection.h"
#include "devtools/pipe_transport.h"
#include "devtools/websocket_client.h"
#include "gtest/gtest.h"
#include "host_shell.h"

namespace {

using chromium::ChromiumProcess;
using chromium::LaunchOptions;

LaunchOptions DefaultOptions() {
  LaunchOptions options;
  options.no_sandbox = true;
  return options;
}

// Every listening socket on |port|, from the host's socket tables, as
// "address:port" in the kernel's hex notation.
std::vector<std::string> ListenersOn(uint16_t port) {
  char hex_port[8];
  snprintf(hex_port, sizeof(hex_port), "%04X", port);
  std::vector<std::string> found;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::istringstream lines(RunOnHost(std::string("cat ") + table));
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      size_t colon = local.find(':');
      if (colon != std::string::npos && local.substr(colon + 1) == hex_port &&
          state == "0A") {
        found.push_back(local);
      }
    }
  }
  return found;
}

TEST(ChromiumProcessTest, SpeaksOverItsPipeWithNoListeningSocketAndCleansUp) {
  ChromiumProcess process;
  std::string error;
  ASSERT_TRUE(process.Start(DefaultOptions(), &error)) << error;
  EXPECT_EQ(0, process.devtools_port());
  EXPECT_EQ(0, process.launcher_port());  // the launcher's port closed too
  const std::string profile = process.profile_dir();
  ASSERT_FALSE(profile.empty());
  EXPECT_TRUE(HostPathExists(profile));
  EXPECT_EQ("700", Trimmed(RunOnHost("stat -c %a -- '" + profile + "'")));
  EXPECT_FALSE(HostPathExists(profile + "/DevToolsActivePort"));

  {
    std::string already_received;
    SOCKET pipe = process.TakePipe(&already_received);
    ASSERT_NE(INVALID_SOCKET, pipe);
    EXPECT_EQ(INVALID_SOCKET, process.TakePipe(&already_received));
    devtools::DevToolsConnection connection(
        std::make_unique<devtools::PipeTransport>(pipe, already_received));
    connection.Start();
    devtools::CommandResult version = connection.SendCommandSync(
        "Browser.getVersion", devtools::Json::object(), "", 10000);
    ASSERT_TRUE(version.ok) << version.error_message;
    EXPECT_NE(std::string::npos,
              version.result.value("product", std::string()).find("Chrome"));
    // A page makes the browser start its helpers; none of them listens
    // either. The pipe is the one connected socket of the tree.
    devtools::CommandResult page = connection.SendCommandSync(
        "Target.createTarget", {{"url", "about:blank"}}, "", 10000);
    ASSERT_TRUE(page.ok) << page.error_message;
    const std::string states = TcpStatesOfBrowserTree(profile);
    EXPECT_EQ(std::string::npos, states.find("0A")) << states;
    EXPECT_NE(std::string::npos, states.find("01")) << states;
    // Looked for while the pipe is open: the browser ends on its own once
    // its pipe closes.
    EXPECT_NE("", ProcessesMentioning("--user-data-dir=" + profile));
    connection.Stop();
  }

  process.Stop();
  EXPECT_FALSE(process.running());
  EXPECT_FALSE(HostPathExists(profile));
  EXPECT_EQ("", ProcessesMentioning("--user-data-dir=" + profile));
}

TEST(ChromiumProcessTest, TheBrowserPreloadsNoPagesOfItsOwn) {
  // Pages of the browser's own interface (its address bar's drop-down) that
  // nobody can open here would take start-up time from the application.
  ChromiumProcess process;
  std::string error;
  ASSERT_TRUE(process.Start(DefaultOptions(), &error)) << error;
  std::string already_received;
  SOCKET pipe = process.TakePipe(&already_received);
  ASSERT_NE(INVALID_SOCKET, pipe);
  devtools::DevToolsConnection connection(
      std::make_unique<devtools::PipeTransport>(pipe, already_received));
  connection.Start();
  ASSERT_TRUE(connection
                  .SendCommandSync("Target.createTarget",
                                   {{"url", "about:blank"}}, "", 10000)
                  .ok);
  // Without the switch they are there within a moment of the first page.
  std::vector<std::string> own_pages;
  std::vector<std::string> pages;
  for (int i = 0; i < 20 && own_pages.empty(); ++i) {
    devtools::CommandResult targets = connection.SendCommandSync(
        "Target.getTargets", devtools::Json::object(), "", 10000);
    ASSERT_TRUE(targets.ok) << targets.error_message;
    pages.clear();
    for (const auto& info :
         targets.result.value("targetInfos", devtools::Json::array())) {
      const std::string url = info.value("url", std::string());
      pages.push_back(url);
      if (url.rfind("chrome://", 0) == 0 ||
          info.value("type", std::string()) == "browser_ui") {
        own_pages.push_back(url);
      }
    }
    Sleep(100);
  }
  EXPECT_TRUE(own_pages.empty()) << own_pages.front();
  EXPECT_EQ(2u, pages.size());  // the first blank page and ours
  connection.Stop();
  process.Stop();
}

TEST(ChromiumProcessTest, AnEndpointAskedForIsOnLoopbackAndRefusesWebPages) {
  LaunchOptions options = DefaultOptions();
  options.remote_debugging_port = UnusedLoopbackPort();
  ASSERT_NE(0, options.remote_debugging_port);
  ChromiumProcess process;
  std::string error;
  ASSERT_TRUE(process.Start(options, &error)) << error;
  ASSERT_EQ(options.remote_debugging_port, process.devtools_port());
  EXPECT_EQ(0u, process.devtools_path().find("/devtools/browser/"));

  // Listening on the loopback address and nowhere else.
  std::vector<std::string> listeners = ListenersOn(process.devtools_port());
  ASSERT_FALSE(listeners.empty());
  for (const std::string& local : listeners)
    EXPECT_EQ("0100007F", local.substr(0, local.find(':'))) << local;

  devtools::WebSocketClient web_page;
  EXPECT_FALSE(web_page.Connect("127.0.0.1", process.devtools_port(),
                                process.devtools_path(),
                                "http://attacker.example", &error));
  EXPECT_NE(std::string::npos, error.find("403")) << error;

  auto socket = std::make_unique<devtools::WebSocketClient>();
  ASSERT_TRUE(socket->Connect("127.0.0.1", process.devtools_port(),
                              process.devtools_path(), "", &error))
      << error;
  devtools::DevToolsConnection connection(std::move(socket));
  connection.Start();
  devtools::CommandResult version = connection.SendCommandSync(
      "Browser.getVersion", devtools::Json::object(), "", 10000);
  EXPECT_TRUE(version.ok) << version.error_message;
  connection.Stop();
}

TEST(ChromiumProcessTest, TheLaunchersPortRefusesPeersWithoutTheToken) {
  // A browser that never answers keeps the launcher's port open for the
  // whole start-up time.
  const std::string dir = Trimmed(RunOnHost("mktemp -d"));
  const std::string fake = dir + "/silent-chromium";
  RunOnHost("printf '#!/bin/sh\\nexec sleep 61\\n' >'" + fake +
            "'; chmod +x '" + fake + "'");
  LaunchOptions options = DefaultOptions();
  options.chromium_path = fake;
  options.start_timeout_ms = 6000;
  ChromiumProcess process;
  std::string error;
  bool started = true;
  std::thread starter([&] { started = process.Start(options, &error); });

  // One stranger as soon as the port exists (before the launcher is likely
  // to have connected), one when the browser's pipe is in place; each says
  // what the launcher says, with a wrong token. Accepted, it would be sent
  // the start-up probe.
  std::vector<std::string> answers;
  for (int delay_ms : {0, 2000}) {
    uint16_t port = 0;
    for (int i = 0; i < 500 && !(port = process.launcher_port()); ++i)
      Sleep(5);
    ASSERT_NE(0, port);
    Sleep(delay_ms);
    for (const char* hello : {"hello 0123456789abcdef0123456789abcdef\n",
                              "pipe 0123456789abcdef0123456789abcdef\n"}) {
      SOCKET stranger = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
      sockaddr_in address = {};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(port);
      ASSERT_EQ(0, connect(stranger, reinterpret_cast<sockaddr*>(&address),
                           sizeof(address)));
      send(stranger, hello, static_cast<int>(strlen(hello)), 0);
      DWORD timeout = 4000;
      setsockopt(stranger, SOL_SOCKET, SO_RCVTIMEO,
                 reinterpret_cast<const char*>(&timeout), sizeof(timeout));
      char byte;
      int n = recv(stranger, &byte, 1, 0);
      // Closed on us (0, or a reset); a timeout would mean it was kept.
      answers.push_back(n == 0 || (n < 0 && WSAGetLastError() != WSAETIMEDOUT)
                            ? "refused"
                            : "kept (" + std::to_string(n) + ")");
      closesocket(stranger);
    }
  }
  starter.join();
  EXPECT_EQ(std::vector<std::string>(4, "refused"), answers);
  EXPECT_FALSE(started);
  EXPECT_NE(std::string::npos, error.find("did not start within")) << error;
  EXPECT_EQ("", ProcessesMentioning("sleep 61"));
  RunOnHost("rm -rf -- '" + dir + "'");
}

TEST(ChromiumProcessTest, KeepsAGivenProfileDirectoryAndMakesItPrivate) {
  const std::string parent = Trimmed(RunOnHost("mktemp -d"));
  ASSERT_EQ(0u, parent.find("/tmp/"));
  const std::string profile = parent + "/cache dir";
  LaunchOptions options = DefaultOptions();
  options.profile_dir = profile;
  {
    ChromiumProcess process;
    std::string error;
    ASSERT_TRUE(process.Start(options, &error)) << error;
    EXPECT_EQ(profile, process.profile_dir());
    EXPECT_EQ("700", Trimmed(RunOnHost("stat -c %a -- '" + profile + "'")));
  }
  EXPECT_TRUE(HostPathExists(profile + "/Default"));
  EXPECT_EQ("", ProcessesMentioning("--user-data-dir=" + profile));
  RunOnHost("rm -rf -- '" + parent + "'");
}

}  // namespace
