/*
 * Implements the log back end: each LogMessage collects text in its stream, and its destructor
 * formats a prefix, writes the line to standard error and the optional log file, appends the fatal
 * report on fatal entries, passes the message to the sink, and ends the process when fatal. The
 * minimum level is an atomic read without the lock; the file, sink and fatal report provider share
 * one mutex. ConfigureLogging maps the settings' severity onto the minimum level and swaps the
 * file.
 */
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "core/logging_config.h"
#include "include/base/cef_logging.h"

namespace cef_logging {

namespace {

// INFO until ConfigureLogging runs. Verbose levels are negative, so a lower number lets more
// through.
std::atomic<int> g_min_level{LOG_INFO};

struct LogState {
  std::mutex mutex;
  FILE* file = nullptr;
  LogSink sink;
  std::string (*fatal_report)() = nullptr;
};

LogState& State() {
  // Leaked on purpose: entries may be written while static objects are torn
  // down at exit.
  static LogState* state = new LogState();
  return *state;
}

const char* BaseName(const char* file) {
  const char* base = file;
  for (const char* p = file; *p; ++p) {
    if (*p == '/' || *p == '\\')
      base = p + 1;
  }
  return base;
}

std::string SeverityName(LogSeverity severity) {
  switch (severity) {
    case LOG_INFO:
      return "INFO";
    case LOG_WARNING:
      return "WARNING";
    case LOG_ERROR:
      return "ERROR";
    case LOG_FATAL:
      return "FATAL";
    default:
      break;
  }
  if (severity < 0)
    return "VERBOSE" + std::to_string(-severity);
  return "UNKNOWN";
}

std::string Prefix(const char* file, int line, LogSeverity severity) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  char stamp[32];
  std::snprintf(stamp, sizeof(stamp), "%02u%02u/%02u%02u%02u.%03u", now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds);
  // Gives "[MMDD/hhmmss.mmm:SEVERITY:file.cc(line)] ", with the file name stripped of its
  // directory.
  return std::string("[") + stamp + ":" + SeverityName(severity) + ":" +
         BaseName(file) + "(" + std::to_string(line) + ")] ";
}

void Write(LogState& state, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  if (state.file) {
    std::fwrite(text.data(), 1, text.size(), state.file);
    std::fflush(state.file);
  }
}

[[noreturn]] void EndProcess() {
  // Exit code 3 as abort() gives, without its message box in GUI processes
  // and without running exit handlers that may deadlock on a broken state.
  ::TerminateProcess(::GetCurrentProcess(), 3);
  for (;;)
    ::Sleep(INFINITE);
}

}  // namespace

void SetMinLogLevel(LogSeverity level) {
  g_min_level = level;
}

LogSeverity GetMinLogLevel() {
  return g_min_level;
}

bool ShouldCreateLogMessage(LogSeverity severity) {
  // Fatal entries are always created, whatever the minimum level, because the process ends after
  // them.
  return severity >= LOG_FATAL || severity >= g_min_level;
}

bool IsVlogOn(int verbose_level) {
  // VLOG(2) is on when the minimum level is -2 or lower.
  return -verbose_level >= g_min_level;
}

void SetLogSinkForTesting(LogSink sink) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.sink = std::move(sink);
}

LogMessage::LogMessage(const char* file, int line, LogSeverity severity)
    : file_(file), line_(line), severity_(severity) {}

LogMessage::LogMessage(const char* file, int line, const std::string& condition)
    : file_(file), line_(line), severity_(LOG_FATAL) {
  stream_ << "Check failed: " << condition << ". ";
}

LogMessage::~LogMessage() {
  if (!ShouldCreateLogMessage(severity_))
    return;
  std::string message = stream_.str();
  std::string text = Prefix(file_, line_, severity_) + message;
  // A message already ending in a newline does not get a second one.
  if (text.empty() || text.back() != '\n')
    text.push_back('\n');

  LogState& state = State();
  LogSink sink;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    Write(state, text);
    // The report is written to the same outputs right after the entry, under the same lock.
    if (severity_ >= LOG_FATAL && state.fatal_report) {
      std::string report = state.fatal_report();
      if (!report.empty())
        Write(state, report);
    }
    // Copied, so the sink may be replaced while it runs.
    sink = state.sink;
  }
  // Outside the lock: a sink may log itself.
  if (sink)
    sink(severity_, file_, line_, message);

  // The sink has already seen the entry when the process ends.
  if (severity_ >= LOG_FATAL)
    EndProcess();
}

}  // namespace cef_logging

namespace cef_core {

bool ConfigureLogging(const std::wstring& log_file,
                      cef_log_severity_t severity) {
  using namespace cef_logging;
  switch (severity) {
    case LOGSEVERITY_VERBOSE:
      SetMinLogLevel(LOG_VERBOSE);
      break;
    case LOGSEVERITY_WARNING:
      SetMinLogLevel(LOG_WARNING);
      break;
    case LOGSEVERITY_ERROR:
      SetMinLogLevel(LOG_ERROR);
      break;
    case LOGSEVERITY_FATAL:
      SetMinLogLevel(LOG_FATAL);
      break;
    case LOGSEVERITY_DISABLE:
      // Fatal entries are still written: the process is about to end and
      // the reason must be somewhere.
      SetMinLogLevel(LOG_FATAL);
      break;
    case LOGSEVERITY_DEFAULT:
    case LOGSEVERITY_INFO:
    default:
      SetMinLogLevel(LOG_INFO);
      break;
  }

  // Opened in append mode before taking the lock, so a slow open does not block writers.
  FILE* file = nullptr;
  bool ok = true;
  if (!log_file.empty()) {
    file = ::_wfopen(log_file.c_str(), L"ab");
    ok = file != nullptr;
  }
  {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The previous file is closed under the lock, so no writer is using it during the swap.
    if (state.file)
      std::fclose(state.file);
    state.file = file;
  }
  // Logged after the lock is released because LOG takes the same lock. At FATAL or DISABLE
  // severity this error is filtered out.
  if (!ok) {
    LOG(ERROR) << "Cannot open the log file \"" << CefString(log_file)
               << "\"; logging to standard error only";
  }
  return ok;
}

void SetFatalReportProvider(std::string (*provider)()) {
  cef_logging::LogState& state = cef_logging::State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Null turns the fatal report off.
  state.fatal_report = provider;
}

}  // namespace cef_core
