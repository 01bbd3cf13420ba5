// The browser as a process: started headless with a private profile and its
// debugging endpoint on the loopback address, and stopped with every helper
// process it started.

#ifndef KOVREL_FRAMEWORK_CHROMIUM_CHROMIUM_PROCESS_H_
#define KOVREL_FRAMEWORK_CHROMIUM_CHROMIUM_PROCESS_H_

#include <winsock2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace chromium {

struct LaunchOptions {
  // Host path of the browser. Empty: $KOVREL_CHROMIUM_PATH of this process,
  // else /usr/bin/chromium.
  std::string chromium_path;
  // Host path of the profile, kept after exit. Empty: a temporary directory
  // that is removed when the browser stops.
  std::string profile_dir;
  bool no_sandbox = false;
  std::vector<std::string> extra_args;
  int start_timeout_ms = 30000;
};

class ChromiumProcess {
 public:
  ChromiumProcess();
  ~ChromiumProcess();  // Stop()s

  ChromiumProcess(const ChromiumProcess&) = delete;
  ChromiumProcess& operator=(const ChromiumProcess&) = delete;

  // Starts the browser and waits until its debugging endpoint is up. On
  // failure everything started is stopped again and |*error| says why in
  // words a user can act on.
  bool Start(const LaunchOptions& options, std::string* error);

  // Asks the launcher to stop the browser's process group (after the caller
  // has had the chance to close it politely) and waits for it to report.
  void Stop();

  bool running() const { return control_ != INVALID_SOCKET; }
  uint16_t devtools_port() const { return devtools_port_; }
  const std::string& devtools_path() const { return devtools_path_; }
  // Host path of the profile directory in use.
  const std::string& profile_dir() const { return profile_dir_; }

  // The arguments the browser is started with (without the profile).
  static std::vector<std::string> BrowserArguments(
      const LaunchOptions& options);

  // Host path for a Windows path, or empty when Wine cannot map it.
  static std::string ToHostPath(const std::wstring& windows_path);

 private:
  bool AcceptLauncher(DWORD deadline, std::string* error);
  // Reads one line from the launcher; false on timeout or end of stream.
  bool ReadLine(DWORD deadline, std::string* line);
  void CloseSockets();

  SOCKET listener_ = INVALID_SOCKET;
  SOCKET control_ = INVALID_SOCKET;
  std::string token_;
  std::string pending_;  // received bytes not yet split into lines
  uint16_t devtools_port_ = 0;
  std::string devtools_path_;
  std::string profile_dir_;
  bool exited_ = false;
};

}  // namespace chromium

#endif  // KOVREL_FRAMEWORK_CHROMIUM_CHROMIUM_PROCESS_H_
