/*
 * Keeps crash keys in a process-wide, mutex-guarded map and writes them into the log when a fatal
 * error ends the process. Keys are accepted only while crash reporting is enabled, which a test
 * override decides or else whether crash_reporter.cfg sits beside the executable. The first
 * accepted key installs FatalReport as the log's fatal report provider. Keys and values are cut to
 * byte limits without splitting UTF-8 characters, and an empty value removes its key.
 */
#include <windows.h>

#include <map>
#include <mutex>
#include <string>

#include "core/crash_keys.h"
#include "core/logging_config.h"
#include "include/cef_crash_util.h"

namespace cef_core {

namespace {

// The largest value a crash report carries; longer values are cut.
const size_t kMaxValueBytes = 1024;
const size_t kMaxKeyBytes = 64;

struct CrashKeys {
  std::mutex mutex;
  std::map<std::string, std::string> values;
  // -1 follows the config-file rule; 0 or 1 forces reporting off or on.
  int forced = -1;
};

CrashKeys& Keys() {
  static CrashKeys* keys = new CrashKeys();
  return *keys;
}

bool ConfigFileExists() {
  // Checked once and cached, so a file created later is not noticed.
  static const bool exists = [] {
    wchar_t path[MAX_PATH * 2];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    // A length equal to the buffer size means the path was cut, so the file counts as absent.
    if (length == 0 || length >= MAX_PATH * 2)
      return false;
    std::wstring dir(path, length);
    const size_t slash = dir.find_last_of(L"\\/");
    dir =
        slash == std::wstring::npos ? std::wstring() : dir.substr(0, slash + 1);
    const DWORD attributes =
        ::GetFileAttributesW((dir + L"crash_reporter.cfg").c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }();
  return exists;
}

// Cuts |text| to at most |max| bytes without splitting a UTF-8 character.
std::string Truncate(const std::string& text, size_t max) {
  if (text.size() <= max)
    return text;
  size_t end = max;
  // Steps back over UTF-8 continuation bytes. For "abc" + C3 A9 + "!" with max 4, text[4] is A9,
  // so end becomes 3 and the result is "abc".
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end);
}

std::string FatalReport() {
  // Runs under the log's lock: must not log. try_lock because a fatal error
  // may come from a thread that holds the crash-key lock.
  CrashKeys& keys = Keys();
  std::unique_lock<std::mutex> lock(keys.mutex, std::try_to_lock);
  // Without the lock, no keys are reported rather than risking a deadlock.
  if (!lock.owns_lock() || keys.values.empty())
    return std::string();
  std::string report = "Crash keys:\n";
  // The map is ordered, so keys appear sorted by name.
  for (const auto& entry : keys.values)
    report += "  " + entry.first + " = " + entry.second + "\n";
  return report;
}

}  // namespace

void SetCrashReportingEnabledForTesting(int enabled) {
  CrashKeys& keys = Keys();
  std::lock_guard<std::mutex> lock(keys.mutex);
  keys.forced = enabled;
}

std::string GetCrashKeyValue(const std::string& key) {
  CrashKeys& keys = Keys();
  std::lock_guard<std::mutex> lock(keys.mutex);
  auto it = keys.values.find(key);
  return it == keys.values.end() ? std::string() : it->second;
}

void ClearCrashKeysForTesting() {
  CrashKeys& keys = Keys();
  std::lock_guard<std::mutex> lock(keys.mutex);
  keys.values.clear();
}

}  // namespace cef_core

bool CefCrashReportingEnabled() {
  cef_core::CrashKeys& keys = cef_core::Keys();
  {
    std::lock_guard<std::mutex> lock(keys.mutex);
    if (keys.forced >= 0)
      return keys.forced != 0;
  }
  return cef_core::ConfigFileExists();
}

void CefSetCrashKeyValue(const CefString& key, const CefString& value) {
  if (!CefCrashReportingEnabled() || key.empty())
    return;
  static std::once_flag report_installed;
  // Installed only when reporting is enabled and a key is actually set, so processes without crash
  // keys leave the provider unset.
  std::call_once(report_installed, [] {
    cef_core::SetFatalReportProvider(&cef_core::FatalReport);
  });
  const std::string name =
      cef_core::Truncate(key.ToString(), cef_core::kMaxKeyBytes);
  cef_core::CrashKeys& keys = cef_core::Keys();
  std::lock_guard<std::mutex> lock(keys.mutex);
  // The key was already truncated, so erasing uses the same name under which the value was stored.
  if (value.empty())
    keys.values.erase(name);
  else
    keys.values[name] =
        cef_core::Truncate(value.ToString(), cef_core::kMaxValueBytes);
}
