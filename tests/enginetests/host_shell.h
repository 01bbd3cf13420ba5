// Runs a short shell command on the host side of Wine and returns what it
// printed: the tests use it to look at the browser's processes, sockets and
// files the way the host sees them.

#ifndef KOVREL_TESTS_ENGINETESTS_HOST_SHELL_H_
#define KOVREL_TESTS_ENGINETESTS_HOST_SHELL_H_

#include <string>

// |script| runs under bash with $1.. unset; its output (stdout and stderr)
// is returned once it ends. Returns "<timeout>" if it does not end in time.
std::string RunOnHost(const std::string& script, int timeout_ms = 10000);

// Windows form (Z:\...) of an absolute host path.
std::wstring HostPathForWindows(const std::string& host_path);

// True when the host path exists, as seen through Wine.
bool HostPathExists(const std::string& host_path);

// |text| without the line ends and spaces a shell command leaves at its end.
std::string Trimmed(std::string text);

// Host processes whose command line names |needle|, one per line; empty
// when there are none.
std::string ProcessesMentioning(const std::string& needle);

// The TCP states (the kernel's hex, "0A" listening, "01" established) of
// every socket held by the browser started with |profile_dir| and by every
// process of its session (its helpers), one per line; empty when there are
// none.
std::string TcpStatesOfBrowserTree(const std::string& profile_dir);

// A loopback port nobody listens on right now.
unsigned short UnusedLoopbackPort();

#endif  // KOVREL_TESTS_ENGINETESTS_HOST_SHELL_H_
