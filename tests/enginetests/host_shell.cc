/*
 * Lets tests running on Windows reach the host file system seen at drive Z: and run shell commands
 * there. HostPathForWindows turns a host path into its Z: form, and RunOnHost starts Z:\bin\bash
 * with the script and an output path in its environment, then polls through Z: for the finished
 * output file. ProcessesMentioning and TcpStatesOfBrowserTree are scripts built on RunOnHost, and
 * UnusedLoopbackPort asks the system for a free loopback TCP port.
 */
#include "host_shell.h"

#include <winsock2.h>

#include <windows.h>

#include <atomic>

namespace {

std::wstring Widen(const std::string& s) {
  // The first call only sizes the result; an empty or unconvertible input gives n = 0 and an empty
  // string.
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0);
  std::wstring out(n, L'\0');
  if (n)
    MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), &out[0], n);
  return out;
}

}  // namespace

std::wstring HostPathForWindows(const std::string& host_path) {
  // E.g. "/tmp/a.out" becomes "Z:\tmp\a.out".
  std::wstring path = L"Z:" + Widen(host_path);
  for (wchar_t& c : path) {
    if (c == L'/')
      c = L'\\';
  }
  return path;
}

bool HostPathExists(const std::string& host_path) {
  return GetFileAttributesW(HostPathForWindows(host_path).c_str()) !=
         INVALID_FILE_ATTRIBUTES;
}

std::string RunOnHost(const std::string& script, int timeout_ms) {
  // Process id plus a shared counter give each call its own output file, even when calls overlap.
  static std::atomic<int> counter{0};
  const std::string out = "/tmp/kovrel-enginetest-" +
                          std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(counter++) + ".out";
  // Output is written under a .tmp name and renamed only once the script ends, so the poller never
  // opens a half-written file.
  const std::string wrapped =
      "{ " + script +
      "\n} >\"$KOVREL_TEST_OUT.tmp\" 2>&1; "
      "mv \"$KOVREL_TEST_OUT.tmp\" \"$KOVREL_TEST_OUT\"";
  // The script travels in the environment so it needs no quoting on the command line; the block
  // holds NUL-separated entries ending in a double NUL and replaces the inherited environment.
  std::wstring environment = L"KOVREL_TEST_SCRIPT=" + Widen(wrapped);
  environment.push_back(L'\0');
  environment += L"KOVREL_TEST_OUT=" + Widen(out);
  environment.push_back(L'\0');
  environment.push_back(L'\0');
  std::wstring command =
      L"\"Z:\\bin\\bash\" -c \"eval \\\"$KOVREL_TEST_SCRIPT\\\"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(L"Z:\\bin\\bash", &command[0], nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, &environment[0], nullptr,
                      &startup, &process)) {
    return "<cannot start bash>";
  }
  const std::wstring result = HostPathForWindows(out);
  // Checks every 20 ms; a timeout of zero or less gives "<timeout>" at once.
  for (int waited = 0; waited < timeout_ms; waited += 20) {
    HANDLE file = CreateFileW(result.c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      std::string text;
      char chunk[4096];
      DWORD n = 0;
      while (ReadFile(file, chunk, sizeof(chunk), &n, nullptr) && n > 0)
        text.append(chunk, n);
      CloseHandle(file);
      // The file is removed after reading so repeated calls leave nothing behind.
      DeleteFileW(result.c_str());
      return text;
    }
    Sleep(20);
  }
  return "<timeout>";
}

// Strips only trailing newlines, carriage returns and spaces.
std::string Trimmed(std::string text) {
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

std::string ProcessesMentioning(const std::string& needle) {
  // grep -v drops pgrep's own line, and || true makes the pipeline succeed when nothing matches.
  return Trimmed(
      RunOnHost("pgrep -af -- '" + needle + "' | grep -v pgrep || true"));
}

// Finds the oldest process started with this profile folder, collects the socket inodes open in
// every process of its session, and prints field 4 of each /proc/net/tcp or tcp6 row with a
// matching inode; "no-browser" if none runs.
std::string TcpStatesOfBrowserTree(const std::string& profile_dir) {
  // The browser runs in a session of its own, so the session holds every
  // helper process it started.
  return Trimmed(RunOnHost(
      "main=$(pgrep -o -f -- '--user-data-dir=" + profile_dir +
      "')\n"
      "[ -n \"$main\" ] || { echo no-browser; exit 0; }\n"
      "sid=$(ps -o sid= -p \"$main\" | tr -d ' ')\n"
      "for pid in $(ps -eo pid=,sid= | awk -v s=\"$sid\" '$2==s{print $1}'); "
      "do ls -l /proc/$pid/fd 2>/dev/null; done |\n"
      "  sed -n 's/.*socket:\\[\\([0-9]*\\)\\].*/\\1/p' | sort -u |\n"
      "  while read -r inode; do\n"
      "    awk -v i=\"$inode\" '$10==i{print $4}' /proc/net/tcp "
      "/proc/net/tcp6\n"
      "  done"));
}

unsigned short UnusedLoopbackPort() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(address);
  unsigned short port = 0;
  // Binding to port 0 lets the system choose one; getsockname reads it back, and 0 is returned if
  // either call fails.
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) ==
          0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  // The port is released before returning, so it is only known to be free at that moment.
  closesocket(probe);
  WSACleanup();
  return port;
}
