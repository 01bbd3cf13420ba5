// The end of a process whose browser process died and could not be started
// again: nothing could show a page any more, and a blank window that never
// answers is worse than a plain message and an exit.

#ifndef KOVREL_FRAMEWORK_ENGINE_WINDOWS_ENGINE_LOST_WIN_H_
#define KOVREL_FRAMEWORK_ENGINE_WINDOWS_ENGINE_LOST_WIN_H_

#include <string>

namespace engine {

// The exit code of a process whose browser process was lost for good.
extern const int kEngineLostExitCode;

// What the user is told; |cause| says what went wrong, in a sentence.
std::wstring EngineLostMessage(const std::string& cause);

// Logs the message, shows it in a dialog unless the command line has
// "no-error-dialogs" (unattended runs must not wait for a click), and ends
// the process with kEngineLostExitCode. Does not return.
[[noreturn]] void ReportEngineLostForGood(const std::string& cause);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_WINDOWS_ENGINE_LOST_WIN_H_
