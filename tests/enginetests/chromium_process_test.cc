#include "chromium/chromium_process.h"

#include <windows.h>

#include <algorithm>
#include <sstream>

#include "devtools/devtools_connection.h"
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

TEST(ChromiumProcessTest, StartsPrivatelyOnLoopbackAndCleansUp) {
  ChromiumProcess process;
  std::string error;
  ASSERT_TRUE(process.Start(DefaultOptions(), &error)) << error;
  ASSERT_GT(process.devtools_port(), 0);
  EXPECT_EQ(0u, process.devtools_path().find("/devtools/browser/"));
  const std::string profile = process.profile_dir();
  ASSERT_FALSE(profile.empty());
  EXPECT_TRUE(HostPathExists(profile));
  EXPECT_EQ("700", Trimmed(RunOnHost("stat -c %a -- '" + profile + "'")));

  // Listening on the loopback address and nowhere else.
  std::vector<std::string> listeners = ListenersOn(process.devtools_port());
  ASSERT_FALSE(listeners.empty());
  for (const std::string& local : listeners)
    EXPECT_EQ("0100007F", local.substr(0, local.find(':'))) << local;

  // The endpoint answers us, and refuses a page of some web origin.
  {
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
    ASSERT_TRUE(version.ok) << version.error_message;
    EXPECT_NE(std::string::npos,
              version.result.value("product", std::string()).find("Chrome"));
  }

  EXPECT_NE("", ProcessesMentioning("--user-data-dir=" + profile));
  process.Stop();
  EXPECT_FALSE(process.running());
  EXPECT_FALSE(HostPathExists(profile));
  EXPECT_EQ("", ProcessesMentioning("--user-data-dir=" + profile));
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
