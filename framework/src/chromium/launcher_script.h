// The small shell program that starts the browser on the host side of Wine.
//
// A Linux program started from Wine gets neither a process handle nor our
// standard handles, so the launcher stays beside the browser and talks to the
// framework over a loopback control connection: it reports the profile
// directory and the browser's exit, and it stops the browser's whole process
// group and removes a temporary profile when asked,
// when the browser exits, or when the framework's process goes away (the
// connection then reaches end of file).
//
// The protocol itself runs over a second connection the launcher opens to the
// same port: it says "pipe <token>" on it and hands the socket to the browser
// as its pipe (--remote-debugging-pipe reads fd 3 and writes fd 4).
//
// Inputs come from the environment, never from the command line, so that no
// path or argument is ever parsed as shell code:
//   KOVREL_CONTROL_PORT, KOVREL_CONTROL_TOKEN  where to report, and the proof
//   KOVREL_CHROMIUM                            the browser executable
//   KOVREL_PROFILE                             profile directory, or empty for
//                                              a temporary one
//   KOVREL_CHROMIUM_ARGS                       arguments, one per line
//
// Lines sent to the framework: "hello <token>", "profile <dir>",
// "error <text>", "log <text>", "exited <status>".
// Lines understood from it: "ready" (the browser answered; its start-up
// output is of no more interest), "stop".

#ifndef KOVREL_FRAMEWORK_CHROMIUM_LAUNCHER_SCRIPT_H_
#define KOVREL_FRAMEWORK_CHROMIUM_LAUNCHER_SCRIPT_H_

namespace chromium {

extern const char kLauncherScript[];

}  // namespace chromium

#endif  // KOVREL_FRAMEWORK_CHROMIUM_LAUNCHER_SCRIPT_H_
