#ifndef FRAMEWORK_SRC_CORE_LOGGING_CONFIG_H_
#define FRAMEWORK_SRC_CORE_LOGGING_CONFIG_H_

#include <string>

#include "include/internal/cef_types.h"

namespace cef_core {

// Applies the process settings' log file and severity. An empty |log_file|
// means standard error only. Returns false (logging to standard error) when
// the file cannot be opened.
bool ConfigureLogging(const std::wstring& log_file,
                      cef_log_severity_t severity);

// Lines written to the log when the process ends through a fatal error
// (crash keys). The callback must not log.
void SetFatalReportProvider(std::string (*provider)());

}  // namespace cef_core

#endif  // FRAMEWORK_SRC_CORE_LOGGING_CONFIG_H_
