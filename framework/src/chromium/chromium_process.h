// The browser as a process: started headless with a private profile, spoken
// to over its own pipe, and stopped with every helper process it started. A
// debugging endpoint (on the loopback address only) exists only when one is
// asked for.

#ifndef KOVREL_FRAMEWORK_CHROMIUM_CHROMIUM_PROCESS_H_
#define KOVREL_FRAMEWORK_CHROMIUM_CHROMIUM_PROCESS_H_

#include <winsock2.h>

#include <atomic>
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
  // A port for remote debugging on 127.0.0.1, for a user who asks for one;
  // 0: no endpoint at all.
  uint16_t remote_debugging_port = 0;
  int start_timeout_ms = 30000;
};

class ChromiumProcess {
 public:
  ChromiumProcess();
  ~ChromiumProcess();  // Stop()s

  ChromiumProcess(const ChromiumProcess&) = delete;
  ChromiumProcess& operator=(const ChromiumProcess&) = delete;

  // Starts the browser and waits until it answers over its pipe (and its
  // debugging endpoint is up, when one was asked for). On failure everything
  // started is stopped again and |*error| says why in words a user can act
  // on.
  bool Start(const LaunchOptions& options, std::string* error);

  // Asks the launcher to stop the browser's process group (after the caller
  // has had the chance to close it politely) and waits for it to report.
  void Stop();

  bool running() const { return control_ != INVALID_SOCKET; }
  // The connection that is the browser's pipe, once, with the bytes already
  // read from it; the caller owns it then. INVALID_SOCKET when taken or not
  // started.
  SOCKET TakePipe(std::string* already_received);
  // The loopback port the launcher reports to while the browser starts; 0
  // otherwise.
  uint16_t launcher_port() const { return launcher_port_; }
  // The remote debugging endpoint; port 0 when none was asked for.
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
  // Takes one waiting connection off the listener and keeps it as the pipe
  // if it proves itself with the token (and there is none yet); strangers
  // are dropped.
  void AcceptPipe(bool have_pipe);
  // Reads one line from the launcher; false on timeout or end of stream.
  bool ReadLine(DWORD deadline, std::string* line);
  // Takes a whole line out of what the launcher has sent so far.
  bool NextLine(std::string* line);
  // Reads what the pipe has; true once the start-up probe is answered.
  bool ReadProbeAnswer(std::string* error);
  void CloseSockets();

  SOCKET listener_ = INVALID_SOCKET;
  SOCKET control_ = INVALID_SOCKET;
  SOCKET pipe_ = INVALID_SOCKET;
  std::string pipe_received_;  // pipe bytes read before the pipe is taken
  std::string token_;
  std::string pending_;  // received bytes not yet split into lines
  std::atomic<uint16_t> launcher_port_{0};
  uint16_t devtools_port_ = 0;
  std::string devtools_path_;
  std::string profile_dir_;
  bool exited_ = false;
};

}  // namespace chromium

#endif  // KOVREL_FRAMEWORK_CHROMIUM_CHROMIUM_PROCESS_H_
