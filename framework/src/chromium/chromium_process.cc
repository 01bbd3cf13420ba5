#include "chromium/chromium_process.h"

#include <windows.h>

#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "chromium/launcher_script.h"

namespace chromium {

namespace {

const char kDefaultChromium[] = "/usr/bin/chromium";
const DWORD kStopTimeoutMs = 10000;
// A stranger gets this long to prove itself before it is dropped; the
// launcher, on a busy machine, may need a few seconds.
const DWORD kHelloTimeoutMs = 5000;
// The first command on the pipe. Its id is below every id the protocol
// connection uses, so its answer could never be taken for another.
const char kProbe[] = "{\"id\":0,\"method\":\"Browser.getVersion\"}";
std::wstring Widen(const std::string& utf8) {
  if (utf8.empty())
    return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(),
                              nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &out[0], n);
  return out;
}

std::string RandomToken() {
  unsigned char bytes[16] = {};
  HCRYPTPROV provider = 0;
  if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL,
                           CRYPT_VERIFYCONTEXT)) {
    CryptGenRandom(provider, sizeof(bytes), bytes);
    CryptReleaseContext(provider, 0);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 15]);
  }
  return token;
}

bool WaitReadable(SOCKET socket, DWORD deadline) {
  for (;;) {
    DWORD now = GetTickCount();
    if (static_cast<LONG>(deadline - now) <= 0)
      return false;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    DWORD wait = std::min<DWORD>(deadline - now, 100);
    timeval slice = {0, static_cast<long>(wait) * 1000};
    int ready = select(0, &readable, nullptr, nullptr, &slice);
    if (ready > 0)
      return true;
    if (ready < 0)
      return false;
  }
}

// With the pipe the browser writes no DevToolsActivePort file; the endpoint
// names its own path.
std::string VersionRequest(uint16_t port) {
  // The endpoint writes the WebSocket's address with the host it was asked
  // for, port included.
  return "GET /json/version HTTP/1.1\r\nHost: 127.0.0.1:" +
         std::to_string(port) + "\r\nConnection: close\r\n\r\n";
}

// The path of the browser's WebSocket on the endpoint at |port|, or empty
// while it does not answer.
std::string AskEndpointPath(uint16_t port, DWORD deadline) {
  SOCKET peer = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  std::string response;
  const std::string request = VersionRequest(port);
  if (peer != INVALID_SOCKET &&
      connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof(address)) ==
          0 &&
      send(peer, request.data(), static_cast<int>(request.size()), 0) ==
          static_cast<int>(request.size())) {
    char chunk[4096];
    while (response.size() < 64 * 1024 && WaitReadable(peer, deadline)) {
      int n = recv(peer, chunk, sizeof(chunk), 0);
      if (n <= 0)
        break;
      response.append(chunk, n);
      // The endpoint keeps the connection open: a whole body is the end.
      size_t body = response.find("\r\n\r\n");
      if (body != std::string::npos &&
          nlohmann::json::accept(response.substr(body + 4))) {
        break;
      }
    }
  }
  if (peer != INVALID_SOCKET)
    closesocket(peer);
  size_t body = response.find("\r\n\r\n");
  if (body == std::string::npos)
    return std::string();
  nlohmann::json version =
      nlohmann::json::parse(response.substr(body + 4), nullptr, false);
  std::string url = version.is_object()
                        ? version.value("webSocketDebuggerUrl", std::string())
                        : std::string();
  // Only the path counts: the endpoint is reached by the port it was
  // started with, whatever host name it echoes.
  const std::string scheme = "ws://127.0.0.1";
  const size_t path = url.find('/', scheme.size());
  if (url.compare(0, scheme.size(), scheme) != 0 || path == std::string::npos)
    return std::string();
  return url.substr(path);
}

}  // namespace

ChromiumProcess::ChromiumProcess() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

ChromiumProcess::~ChromiumProcess() {
  Stop();
  WSACleanup();
}

std::vector<std::string> ChromiumProcess::BrowserArguments(
    const LaunchOptions& options) {
  std::vector<std::string> args = {
      "--headless",
      // The protocol runs over the pipe the launcher provides: no listening
      // socket exists that any other local process could drive the browser
      // (and the application's privileged pages) through.
      "--remote-debugging-pipe",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-gpu",
      "--password-store=basic",
      "--use-mock-keychain",
      // Whether a page may open a window is the application's call
      // (OnBeforePopup), not the browser's popup blocker.
      "--disable-popup-blocking",
      // The browser would load the pages of its address bar's drop-down in
      // advance, though no address bar is ever shown: two page processes
      // busy for seconds, about half the browser's work at start-up, taken
      // from the application's own start (and from a folder walk under way).
      "--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup",
  };
  if (options.remote_debugging_port) {
    // Only for a user who asked for remote debugging: loopback only, and no
    // web origin may open it (no --remote-allow-origins).
    args.push_back("--remote-debugging-address=127.0.0.1");
    args.push_back("--remote-debugging-port=" +
                   std::to_string(options.remote_debugging_port));
  }
  if (options.no_sandbox)
    args.push_back("--no-sandbox");
  for (const std::string& arg : options.extra_args) {
    // One argument per line is what the launcher reads.
    if (arg.find('\n') == std::string::npos && !arg.empty())
      args.push_back(arg);
  }
  args.push_back("about:blank");
  return args;
}

std::string ChromiumProcess::ToHostPath(const std::wstring& windows_path) {
  using ToUnix = char*(__cdecl*)(const wchar_t*);
  auto to_unix = reinterpret_cast<ToUnix>(GetProcAddress(
      GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
  if (!to_unix)
    return std::string();
  char* unix_path = to_unix(windows_path.c_str());
  if (!unix_path)
    return std::string();
  std::string result(unix_path);
  HeapFree(GetProcessHeap(), 0, unix_path);
  return result;
}

bool ChromiumProcess::Start(const LaunchOptions& options, std::string* error) {
  Stop();
  exited_ = false;
  pending_.clear();
  devtools_port_ = 0;
  devtools_path_.clear();
  profile_dir_.clear();
  const DWORD deadline = GetTickCount() + options.start_timeout_ms;

  listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(address);
  if (listener_ == INVALID_SOCKET ||
      bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) ||
      listen(listener_, 4) ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length)) {
    *error = "Cannot open a loopback socket to start Chromium.";
    CloseSockets();
    return false;
  }
  token_ = RandomToken();
  launcher_port_ = ntohs(address.sin_port);

  std::string chromium = options.chromium_path;
  if (chromium.empty()) {
    const char* from_env = std::getenv("KOVREL_CHROMIUM_PATH");
    chromium = from_env && *from_env ? from_env : kDefaultChromium;
  }
  std::string args;
  for (const std::string& arg : BrowserArguments(options))
    args += (args.empty() ? "" : "\n") + arg;

  // The launcher runs with exactly this environment (plus what Wine adds).
  std::wstring environment;
  auto add = [&](const char* name, const std::string& value) {
    environment += Widen(name) + L"=" + Widen(value);
    environment.push_back(L'\0');
  };
  add("KOVREL_LAUNCHER", kLauncherScript);
  add("KOVREL_CONTROL_PORT", std::to_string(ntohs(address.sin_port)));
  add("KOVREL_CONTROL_TOKEN", token_);
  add("KOVREL_CHROMIUM", chromium);
  add("KOVREL_PROFILE", options.profile_dir);
  add("KOVREL_CHROMIUM_ARGS", args);
  for (const char* keep :
       {"HOME", "TMPDIR", "DISPLAY", "XDG_RUNTIME_DIR", "LANG"}) {
    const char* value = std::getenv(keep);
    if (value && *value)
      add(keep, value);
  }
  environment.push_back(L'\0');

  std::wstring command =
      L"\"Z:\\bin\\bash\" -c \"eval \\\"$KOVREL_LAUNCHER\\\"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(L"Z:\\bin\\bash", &command[0], nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, &environment[0], nullptr,
                      &startup, &process)) {
    *error = "Cannot start /bin/bash to launch Chromium (error " +
             std::to_string(GetLastError()) + ").";
    CloseSockets();
    return false;
  }
  if (process.hProcess)
    CloseHandle(process.hProcess);
  if (process.hThread)
    CloseHandle(process.hThread);

  if (!AcceptLauncher(deadline, error)) {
    CloseSockets();
    return false;
  }
  // The listener stays open until the launcher's second connection, the
  // browser's pipe, has arrived.
  std::string log;
  std::string failure;
  std::string line;
  bool answered = false;
  bool pipe_lost = false;
  for (;;) {
    bool stop = false;
    while (!stop && NextLine(&line)) {
      size_t space = line.find(' ');
      std::string kind = line.substr(0, space);
      std::string rest =
          space == std::string::npos ? "" : line.substr(space + 1);
      if (kind == "profile") {
        profile_dir_ = rest;
      } else if (kind == "error") {
        failure = rest + ".";
      } else if (kind == "log") {
        log += "\n  " + rest;
      } else if (kind == "exited") {
        exited_ = true;
        if (failure.empty())
          failure = "Chromium exited during start-up (status " + rest + ").";
        stop = true;
      }
    }
    if (stop)
      break;
    if (answered) {
      if (options.remote_debugging_port) {
        // The endpoint is the user's; the framework needs its path only to
        // measure over it, so a slow answer does not hold up the start.
        devtools_port_ = options.remote_debugging_port;
        devtools_path_ =
            AskEndpointPath(devtools_port_, GetTickCount() + kHelloTimeoutMs);
      }
      closesocket(listener_);
      listener_ = INVALID_SOCKET;
      launcher_port_ = 0;
      send(control_, "ready\n", 6, 0);
      return true;
    }
    DWORD now = GetTickCount();
    if (static_cast<LONG>(deadline - now) <= 0)
      break;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(control_, &readable);
    FD_SET(listener_, &readable);
    if (pipe_ != INVALID_SOCKET && !answered)
      FD_SET(pipe_, &readable);
    DWORD wait = std::min<DWORD>(deadline - now, 100);
    timeval slice = {0, static_cast<long>(wait) * 1000};
    if (select(0, &readable, nullptr, nullptr, &slice) <= 0)
      continue;
    if (FD_ISSET(control_, &readable)) {
      char chunk[1024];
      int n = recv(control_, chunk, sizeof(chunk), 0);
      if (n <= 0) {
        failure = "The Chromium launcher ended unexpectedly.";
        break;
      }
      pending_.append(chunk, n);
    }
    if (listener_ != INVALID_SOCKET && FD_ISSET(listener_, &readable)) {
      bool had_pipe = pipe_ != INVALID_SOCKET || pipe_lost;
      AcceptPipe(had_pipe);
      if (!had_pipe && pipe_ != INVALID_SOCKET) {
        std::string probe(kProbe, sizeof(kProbe));  // with its NUL
        if (send(pipe_, probe.data(), static_cast<int>(probe.size()), 0) !=
            static_cast<int>(probe.size())) {
          failure = "Cannot speak to Chromium over its pipe.";
          break;
        }
      }
    }
    if (pipe_ != INVALID_SOCKET && FD_ISSET(pipe_, &readable)) {
      std::string refused;
      if (ReadProbeAnswer(&refused)) {
        answered = true;
      } else if (!refused.empty()) {
        failure = refused;
        break;
      } else if (pipe_ == INVALID_SOCKET) {
        // The browser is going; the launcher's report says why.
        pipe_lost = true;
      }
    }
  }
  if (failure.empty()) {
    char seconds[32];
    snprintf(seconds, sizeof(seconds), "%.1f",
             options.start_timeout_ms / 1000.0);
    failure =
        std::string("Chromium did not start within ") + seconds + " seconds.";
  }
  Stop();
  *error = failure + log;
  return false;
}

bool ChromiumProcess::AcceptLauncher(DWORD deadline, std::string* error) {
  // Anything on this machine could connect to the port; only the launcher
  // knows the token.
  while (WaitReadable(listener_, deadline)) {
    SOCKET peer = accept(listener_, nullptr, nullptr);
    if (peer == INVALID_SOCKET)
      continue;
    control_ = peer;
    pending_.clear();
    std::string hello;
    DWORD hello_deadline = GetTickCount() + kHelloTimeoutMs;
    if (static_cast<LONG>(deadline - hello_deadline) < 0)
      hello_deadline = deadline;
    if (ReadLine(hello_deadline, &hello) && hello == "hello " + token_)
      return true;
    closesocket(control_);
    control_ = INVALID_SOCKET;
  }
  *error = "The Chromium launcher did not report back (is /bin/bash present?).";
  return false;
}

void ChromiumProcess::AcceptPipe(bool have_pipe) {
  SOCKET peer = accept(listener_, nullptr, nullptr);
  if (peer == INVALID_SOCKET)
    return;
  if (have_pipe) {
    // There is only one pipe; anyone else is a stranger.
    closesocket(peer);
    return;
  }
  // Never more than the line's length: whatever follows it is the
  // browser's, not ours. Not byte by byte either: on a busy machine every
  // call through Wine costs, and a pipe dropped here makes the browser end.
  const std::string expected = "pipe " + token_ + "\n";
  std::string hello;
  const DWORD deadline = GetTickCount() + kHelloTimeoutMs;
  while (hello.size() < expected.size() && WaitReadable(peer, deadline)) {
    char chunk[64];
    const int want = static_cast<int>(
        std::min(sizeof(chunk), expected.size() - hello.size()));
    const int n = recv(peer, chunk, want, 0);
    if (n <= 0)
      break;
    hello.append(chunk, n);
    if (expected.compare(0, hello.size(), hello) != 0)
      break;
  }
  if (hello == expected) {
    pipe_ = peer;
    pipe_received_.clear();
  } else {
    closesocket(peer);
  }
}

bool ChromiumProcess::ReadProbeAnswer(std::string* error) {
  char chunk[4096];
  int n = recv(pipe_, chunk, sizeof(chunk), 0);
  if (n < 0 &&
      (WSAGetLastError() == WSAEWOULDBLOCK || WSAGetLastError() == WSAEINTR)) {
    return false;  // nothing after all; closing would end the browser
  }
  if (n <= 0) {
    closesocket(pipe_);
    pipe_ = INVALID_SOCKET;
    return false;
  }
  pipe_received_.append(chunk, n);
  size_t end = pipe_received_.find('\0');
  if (end == std::string::npos) {
    if (pipe_received_.size() > 64 * 1024)
      *error = "Chromium answered on its pipe with something unreadable.";
    return false;
  }
  nlohmann::json answer =
      nlohmann::json::parse(pipe_received_.substr(0, end), nullptr, false);
  pipe_received_.erase(0, end + 1);
  if (answer.is_object() && answer.value("id", -1) == 0 &&
      answer.contains("result")) {
    return true;
  }
  std::string why = answer.is_object() && answer.contains("error")
                        ? answer["error"].value("message", std::string())
                        : std::string("an unreadable answer");
  *error = "Chromium refused to speak over its pipe: " + why + ".";
  return false;
}

SOCKET ChromiumProcess::TakePipe(std::string* already_received) {
  SOCKET pipe = pipe_;
  pipe_ = INVALID_SOCKET;
  *already_received = std::move(pipe_received_);
  pipe_received_.clear();
  return pipe;
}

bool ChromiumProcess::NextLine(std::string* line) {
  size_t end = pending_.find('\n');
  if (end == std::string::npos)
    return false;
  *line = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  return true;
}

bool ChromiumProcess::ReadLine(DWORD deadline, std::string* line) {
  for (;;) {
    if (NextLine(line))
      return true;
    if (control_ == INVALID_SOCKET || pending_.size() > 64 * 1024 ||
        !WaitReadable(control_, deadline)) {
      return false;
    }
    char chunk[1024];
    int n = recv(control_, chunk, sizeof(chunk), 0);
    if (n <= 0)
      return false;
    pending_.append(chunk, n);
  }
}

void ChromiumProcess::Stop() {
  if (control_ != INVALID_SOCKET && !exited_) {
    send(control_, "stop\n", 5, 0);
    const DWORD deadline = GetTickCount() + kStopTimeoutMs;
    std::string line;
    while (ReadLine(deadline, &line)) {
      if (line.compare(0, 6, "exited") == 0) {
        exited_ = true;
        break;
      }
    }
  }
  CloseSockets();
}

void ChromiumProcess::CloseSockets() {
  launcher_port_ = 0;
  if (pipe_ != INVALID_SOCKET) {
    closesocket(pipe_);
    pipe_ = INVALID_SOCKET;
  }
  pipe_received_.clear();
  if (control_ != INVALID_SOCKET) {
    closesocket(control_);
    control_ = INVALID_SOCKET;
  }
  if (listener_ != INVALID_SOCKET) {
    closesocket(listener_);
    listener_ = INVALID_SOCKET;
  }
}

}  // namespace chromium
