#ifndef CEF_INCLUDE_BASE_CEF_LOGGING_H_
#define CEF_INCLUDE_BASE_CEF_LOGGING_H_

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

// Logging through the framework's log: standard error and, when the
// process settings name one, a log file. Each entry reads
//   [MMDD/HHMMSS.mmm:SEVERITY:file.cc(line)] message
// Entries below the configured severity (info unless the settings say
// otherwise) are dropped.
//
//   LOG(INFO|WARNING|ERROR|FATAL) << ...;   LOG_IF(ERROR, cond) << ...;
//   VLOG(1) << ...;                         (only with verbose logging)
//   DLOG / DVLOG / DCHECK                   (debug builds only)
//   CHECK(cond) << ...;  CHECK_EQ(a, b) ...  NOTREACHED();  NOTIMPLEMENTED();
//
// FATAL entries and failed checks are written and flushed, then the process
// ends abnormally. A failed check reads
//   "Check failed: <condition>. <streamed text>"

namespace cef_logging {

typedef int LogSeverity;
const LogSeverity LOG_VERBOSE = -1;
const LogSeverity LOG_INFO = 0;
const LogSeverity LOG_WARNING = 1;
const LogSeverity LOG_ERROR = 2;
const LogSeverity LOG_FATAL = 3;
const LogSeverity LOG_NUM_SEVERITIES = 4;
// windows.h defines ERROR as 0; LOG(ERROR) then arrives here as LOG(0).
const LogSeverity LOG_0 = LOG_ERROR;

#if defined(NDEBUG) && !defined(DCHECK_ALWAYS_ON)
const LogSeverity LOG_DFATAL = LOG_ERROR;
#define CEF_DCHECK_IS_ON 0
#else
const LogSeverity LOG_DFATAL = LOG_FATAL;
#define CEF_DCHECK_IS_ON 1
#endif

// Entries below |level| are dropped; FATAL is never dropped.
void SetMinLogLevel(LogSeverity level);
LogSeverity GetMinLogLevel();
bool ShouldCreateLogMessage(LogSeverity severity);
// True when VLOG(|verbose_level|) entries are written.
bool IsVlogOn(int verbose_level);

// Receives every entry that is written. For tests: entries still go to the
// usual outputs as well. An empty sink removes the hook. |message| is the
// text without the "[...]" prefix.
using LogSink = std::function<
    void(int severity, const char* file, int line, const std::string& message)>;
void SetLogSinkForTesting(LogSink sink);

// One log entry; written when destroyed.
class LogMessage {
 public:
  LogMessage(const char* file, int line, LogSeverity severity);
  // A failed check: FATAL, the text begins "Check failed: <condition>. ".
  LogMessage(const char* file, int line, const std::string& condition);
  ~LogMessage();

  std::ostream& stream() { return stream_; }

 private:
  const char* file_;
  int line_;
  LogSeverity severity_;
  std::ostringstream stream_;

  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
};

// Lets `cond ? (void)0 : Voidify() & stream << x` type-check.
class LogMessageVoidify {
 public:
  LogMessageVoidify() {}
  void operator&(std::ostream&) {}
};

template <typename T, typename = void>
struct IsStreamable : std::false_type {};
template <typename T>
struct IsStreamable<T,
                    decltype(void(std::declval<std::ostream&>()
                                  << std::declval<const T&>()))>
    : std::true_type {};

template <typename T>
void StreamCheckValue(std::ostream& out, const T& v, std::true_type) {
  out << v;
}
template <typename T>
void StreamCheckValue(std::ostream& out, const T&, std::false_type) {
  out << "?";
}

template <typename A, typename B>
std::string MakeCheckOpString(const A& a, const B& b, const char* names) {
  std::ostringstream ss;
  ss << names << " (";
  StreamCheckValue(ss, a, IsStreamable<A>());
  ss << " vs. ";
  StreamCheckValue(ss, b, IsStreamable<B>());
  ss << ")";
  return ss.str();
}

#define CEF_DEFINE_CHECK_OP_IMPL(name, op)                                 \
  template <typename A, typename B>                                        \
  inline bool Check##name##Impl(const A& a, const B& b, const char* names, \
                                std::string* message) {                    \
    if (a op b)                                                            \
      return false;                                                        \
    *message = MakeCheckOpString(a, b, names);                             \
    return true;                                                           \
  }
CEF_DEFINE_CHECK_OP_IMPL(EQ, ==)
CEF_DEFINE_CHECK_OP_IMPL(NE, !=)
CEF_DEFINE_CHECK_OP_IMPL(LE, <=)
CEF_DEFINE_CHECK_OP_IMPL(LT, <)
CEF_DEFINE_CHECK_OP_IMPL(GE, >=)
CEF_DEFINE_CHECK_OP_IMPL(GT, >)
#undef CEF_DEFINE_CHECK_OP_IMPL

}  // namespace cef_logging

#define CEF_LAZY_STREAM(stream, condition) \
  !(condition) ? (void)0 : ::cef_logging::LogMessageVoidify() & (stream)

#define CEF_LOG_STREAM(severity)                                               \
  ::cef_logging::LogMessage(__FILE__, __LINE__, ::cef_logging::LOG_##severity) \
      .stream()

#define LOG_IS_ON(severity) \
  (::cef_logging::ShouldCreateLogMessage(::cef_logging::LOG_##severity))

#define LOG(severity) \
  CEF_LAZY_STREAM(CEF_LOG_STREAM(severity), LOG_IS_ON(severity))
#define LOG_IF(severity, condition) \
  CEF_LAZY_STREAM(CEF_LOG_STREAM(severity), LOG_IS_ON(severity) && (condition))

#define VLOG_IS_ON(verbose_level) (::cef_logging::IsVlogOn(verbose_level))
#define VLOG(verbose_level)                                           \
  CEF_LAZY_STREAM(                                                    \
      ::cef_logging::LogMessage(__FILE__, __LINE__, -(verbose_level)) \
          .stream(),                                                  \
      VLOG_IS_ON(verbose_level))
#define VLOG_IF(verbose_level, condition)                             \
  CEF_LAZY_STREAM(                                                    \
      ::cef_logging::LogMessage(__FILE__, __LINE__, -(verbose_level)) \
          .stream(),                                                  \
      VLOG_IS_ON(verbose_level) && (condition))

#define CHECK(condition)                                                  \
  CEF_LAZY_STREAM(                                                        \
      ::cef_logging::LogMessage(__FILE__, __LINE__, #condition).stream(), \
      !(condition))

#define CEF_CHECK_OP(name, op, a, b)                                     \
  if (std::string cef_check_message_; !::cef_logging::Check##name##Impl( \
          (a), (b), #a " " #op " " #b, &cef_check_message_))             \
    ;                                                                    \
  else                                                                   \
    ::cef_logging::LogMessage(__FILE__, __LINE__, cef_check_message_).stream()

#define CHECK_EQ(a, b) CEF_CHECK_OP(EQ, ==, a, b)
#define CHECK_NE(a, b) CEF_CHECK_OP(NE, !=, a, b)
#define CHECK_LE(a, b) CEF_CHECK_OP(LE, <=, a, b)
#define CHECK_LT(a, b) CEF_CHECK_OP(LT, <, a, b)
#define CHECK_GE(a, b) CEF_CHECK_OP(GE, >=, a, b)
#define CHECK_GT(a, b) CEF_CHECK_OP(GT, >, a, b)

#define DCHECK_IS_ON() CEF_DCHECK_IS_ON

#if CEF_DCHECK_IS_ON

#define DLOG(severity) LOG(severity)
#define DLOG_IF(severity, condition) LOG_IF(severity, condition)
#define DVLOG(verbose_level) VLOG(verbose_level)
#define DCHECK(condition) CHECK(condition)
#define DCHECK_EQ(a, b) CHECK_EQ(a, b)
#define DCHECK_NE(a, b) CHECK_NE(a, b)
#define DCHECK_LE(a, b) CHECK_LE(a, b)
#define DCHECK_LT(a, b) CHECK_LT(a, b)
#define DCHECK_GE(a, b) CHECK_GE(a, b)
#define DCHECK_GT(a, b) CHECK_GT(a, b)

#else

// Compiled (so that the expressions stay valid) but never evaluated.
#define CEF_EAT_STREAM(condition) \
  CEF_LAZY_STREAM(CEF_LOG_STREAM(INFO), false && (condition))
#define DLOG(severity) CEF_EAT_STREAM(true)
#define DLOG_IF(severity, condition) CEF_EAT_STREAM(condition)
#define DVLOG(verbose_level) CEF_EAT_STREAM(verbose_level)
#define DCHECK(condition) CEF_EAT_STREAM(!(condition))
#define DCHECK_EQ(a, b) CEF_EAT_STREAM((a) == (b))
#define DCHECK_NE(a, b) CEF_EAT_STREAM((a) != (b))
#define DCHECK_LE(a, b) CEF_EAT_STREAM((a) <= (b))
#define DCHECK_LT(a, b) CEF_EAT_STREAM((a) < (b))
#define DCHECK_GE(a, b) CEF_EAT_STREAM((a) >= (b))
#define DCHECK_GT(a, b) CEF_EAT_STREAM((a) > (b))

#endif

#define NOTREACHED() DCHECK(false)
#define NOTIMPLEMENTED() LOG(ERROR) << "Not implemented reached in " << __func__

#endif  // CEF_INCLUDE_BASE_CEF_LOGGING_H_
