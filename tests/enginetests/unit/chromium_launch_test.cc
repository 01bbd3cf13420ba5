// The launcher's side of starting the browser, shown with programs that are
// not the browser: what it is given, and how it fails.

#include "chromium/chromium_process.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host_shell.h"

namespace {

using chromium::ChromiumProcess;
using chromium::LaunchOptions;

// Start-up tests begin with the sandbox off; the argument test starts from bare LaunchOptions
// instead, to see that the sandbox switch is absent by default.
LaunchOptions DefaultOptions() {
  LaunchOptions options;
  options.no_sandbox = true;
  return options;
}

TEST(ChromiumProcessTest, MissingBrowserIsReportedPlainly) {
  LaunchOptions options = DefaultOptions();
  options.chromium_path = "/nonexistent/chromium";
  ChromiumProcess process;
  std::string error;
  DWORD start = GetTickCount();
  EXPECT_FALSE(process.Start(options, &error));
  // A missing program must fail at once rather than wait out a start timeout; unsigned subtraction
  // keeps this right across a tick-count wrap.
  EXPECT_LT(GetTickCount() - start, 10000u);
  EXPECT_NE(std::string::npos,
            error.find("Chromium was not found at /nonexistent/chromium"))
      << error;
  EXPECT_FALSE(process.running());
}

TEST(ChromiumProcessTest, BrowserThatNeverListensTimesOutAndIsStopped) {
  // Trimmed removes the newline mktemp prints, so the directory can be joined into paths.
  const std::string dir = Trimmed(RunOnHost("mktemp -d"));
  const std::string fake = dir + "/fake-chromium";
  // The script replaces itself with a 60-second sleep, so the launched process runs but never
  // opens the debugging pipe.
  RunOnHost("printf '#!/bin/sh\\nexec sleep 60\\n' >'" + fake +
            "'; chmod +x '" + fake + "'");
  LaunchOptions options = DefaultOptions();
  options.chromium_path = fake;
  // 3000 ms appears in the error as "3.0 seconds".
  options.start_timeout_ms = 3000;
  ChromiumProcess process;
  std::string error;
  EXPECT_FALSE(process.Start(options, &error));
  EXPECT_NE(std::string::npos, error.find("did not start within 3.0 seconds"))
      << error;
  // No process left mentioning the sleep shows Start stopped what it launched after the timeout.
  EXPECT_EQ("", ProcessesMentioning("sleep 60"));
  RunOnHost("rm -rf -- '" + dir + "'");
}

TEST(ChromiumProcessTest, BrowserThatExitsAtOnceIsReportedWithItsOutput) {
  LaunchOptions options = DefaultOptions();
  options.chromium_path = "/bin/ls";  // refuses the browser's options
  ChromiumProcess process;
  std::string error;
  EXPECT_FALSE(process.Start(options, &error));
  EXPECT_NE(std::string::npos, error.find("exited during start-up")) << error;
  // The error includes the program's own output, here ls complaining about an option it does not
  // know.
  EXPECT_NE(std::string::npos, error.find("unrecognized option")) << error;
}

TEST(ChromiumProcessTest, ArgumentsOpenNoEndpointUnlessOneIsAskedFor) {
  LaunchOptions options;
  // The second extra argument hides an origin switch after a newline; the test only requires that
  // no argument contains it, while --lang=de passes through unchanged.
  options.extra_args = {"--lang=de", "--evil\n--remote-allow-origins=*", ""};
  std::vector<std::string> args = ChromiumProcess::BrowserArguments(options);
  auto has = [&](const std::string& a) {
    return std::find(args.begin(), args.end(), a) != args.end();
  };
  for (const char* expected :
       {"--headless", "--remote-debugging-pipe",
        "--disable-background-networking", "--disable-component-update",
        "--disable-sync", "--no-first-run", "--disable-gpu", "--lang=de"}) {
    EXPECT_TRUE(has(expected)) << expected;
  }
  // The sandbox switch appears only when no_sandbox asks for it.
  EXPECT_FALSE(has("--no-sandbox"));
  // Substring checks, so the switches cannot hide inside another argument.
  for (const std::string& arg : args) {
    EXPECT_EQ(std::string::npos, arg.find("remote-allow-origins")) << arg;
    EXPECT_EQ(std::string::npos, arg.find("--remote-debugging-port")) << arg;
    EXPECT_EQ(std::string::npos, arg.find("--remote-debugging-address")) << arg;
  }

  options.no_sandbox = true;
  options.remote_debugging_port = 9333;
  args = ChromiumProcess::BrowserArguments(options);
  EXPECT_TRUE(has("--no-sandbox"));
  // The user's endpoint is on the loopback address only; the framework
  // itself still speaks over the pipe.
  EXPECT_TRUE(has("--remote-debugging-port=9333"));
  EXPECT_TRUE(has("--remote-debugging-address=127.0.0.1"));
  EXPECT_TRUE(has("--remote-debugging-pipe"));
}

}  // namespace
