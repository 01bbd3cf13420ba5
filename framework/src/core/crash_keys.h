#ifndef FRAMEWORK_SRC_CORE_CRASH_KEYS_H_
#define FRAMEWORK_SRC_CORE_CRASH_KEYS_H_

#include <string>

namespace cef_core {

// Crash reporting is on when a "crash_reporter.cfg" file sits next to the
// executable. -1 restores that rule; 0 and 1 force it (tests).
void SetCrashReportingEnabledForTesting(int enabled);

// The stored value of |key| ("" when unset).
std::string GetCrashKeyValue(const std::string& key);
void ClearCrashKeysForTesting();

}  // namespace cef_core

#endif  // FRAMEWORK_SRC_CORE_CRASH_KEYS_H_
