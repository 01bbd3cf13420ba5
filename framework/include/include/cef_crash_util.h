#ifndef CEF_INCLUDE_CEF_CRASH_UTIL_H_
#define CEF_INCLUDE_CEF_CRASH_UTIL_H_

#include "include/cef_base.h"

// True when crash reporting is configured for this process: a file named
// "crash_reporter.cfg" sits next to the executable. This framework has no
// crash uploader; crash keys are kept in memory and written to the log when
// the process ends through a fatal error.
bool CefCrashReportingEnabled();

// Sets (or, with an empty |value|, clears) a crash key. Thread-safe. Keys
// and values are truncated to the sizes a crash report can carry.
void CefSetCrashKeyValue(const CefString& key, const CefString& value);

#endif  // CEF_INCLUDE_CEF_CRASH_UTIL_H_
