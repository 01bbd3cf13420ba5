#ifndef FRAMEWORK_SRC_CORE_GLOBAL_COMMAND_LINE_H_
#define FRAMEWORK_SRC_CORE_GLOBAL_COMMAND_LINE_H_

#include "core/command_line_impl.h"

namespace cef_core {

// The process's global command line. Until CefInitialize (or in a
// sub-process) it is read from GetCommandLineW on first use.
CefRefPtr<CommandLineImpl> GetGlobalCommandLineImpl();

// Replaces it (CefInitialize); null forgets it (CefShutdown).
void SetGlobalCommandLine(CefRefPtr<CommandLineImpl> command_line);

// A writable command line parsed from GetCommandLineW.
CefRefPtr<CommandLineImpl> CommandLineFromProcess();

}  // namespace cef_core

#endif  // FRAMEWORK_SRC_CORE_GLOBAL_COMMAND_LINE_H_
