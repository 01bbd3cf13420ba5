/*
 * These tests check the framework's logging macros under cef_core::ConfigureLogging, which sets a
 * log file and a minimum severity. LogCapture records entries in memory for the in-process checks.
 * One test reads a real log file back and matches each line against a regex of bracketed digit
 * fields, severity, file name and line, followed by the text. The fixture's TearDown restores the
 * default configuration so that one test's severity or file does not leak into the next. The death
 * tests run failing CHECKs and LOG(FATAL) in a child process and expect exit code 3 and a matching
 * message.
 */
#include <windows.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "core/logging_config.h"
#include "framework/framework_test_util.h"
#include "gtest/gtest.h"
#include "include/base/cef_logging.h"

namespace {

using framework_test::LogCapture;

// GetTempPathW returns the directory with a trailing backslash, so the name can be appended
// directly.
std::wstring TempFile(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + name;
}

// Binary mode keeps line endings as they were written; the regexes below expect "\n".
std::string ReadFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class LoggingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    cef_core::ConfigureLogging(std::wstring(), LOGSEVERITY_DEFAULT);
  }
};

TEST_F(LoggingTest, EntryCarriesSeverityFileLineAndText) {
  LogCapture log;
  // __LINE__ + 1 is the line of the LOG statement, which must match the line recorded in the
  // entry.
  const int line = __LINE__ + 1;
  LOG(WARNING) << "disk is " << 93 << "% full";
  const auto entries = log.entries();
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(cef_logging::LOG_WARNING, entries[0].severity);
  EXPECT_EQ(line, entries[0].line);
  EXPECT_NE(std::string::npos, entries[0].file.find("logging_test.cc"));
  EXPECT_EQ("disk is 93% full", entries[0].message);
}

TEST_F(LoggingTest, LogFileLinesHaveTheFrameworkFormat) {
  const std::wstring path = TempFile(L"kovrel_logging_test.log");
  ::DeleteFileW(path.c_str());
  ASSERT_TRUE(cef_core::ConfigureLogging(path, LOGSEVERITY_INFO));
  const int line = __LINE__ + 1;
  LOG(ERROR) << "first entry";
  LOG(INFO) << "second entry";
  // Logging is pointed away from the file before the file is read and deleted.
  cef_core::ConfigureLogging(std::wstring(), LOGSEVERITY_DEFAULT);

  const std::string text = ReadFile(path);
  ::DeleteFileW(path.c_str());
  // The ERROR line must carry the exact line number of its LOG statement. The INFO line accepts
  // any number.
  const std::regex first(
      "\\[\\d{4}/\\d{6}\\.\\d{3}:ERROR:logging_test\\.cc\\(" +
      std::to_string(line) + "\\)\\] first entry\n");
  const std::regex second(
      "\\[\\d{4}/\\d{6}\\.\\d{3}:INFO:logging_test\\.cc\\(\\d+\\)\\] second "
      "entry\n");
  EXPECT_TRUE(std::regex_search(text, first)) << text;
  EXPECT_TRUE(std::regex_search(text, second)) << text;
}

TEST_F(LoggingTest, SeveritiesBelowTheSettingAreDropped) {
  struct Case {
    cef_log_severity_t setting;
    bool verbose, info, warning, error;
  };
  // Each row gives a setting and whether verbose, info, warning and error entries pass it. DEFAULT
  // behaves like INFO, and DISABLE drops all four.
  const Case kCases[] = {
      {LOGSEVERITY_DEFAULT, false, true, true, true},
      {LOGSEVERITY_VERBOSE, true, true, true, true},
      {LOGSEVERITY_INFO, false, true, true, true},
      {LOGSEVERITY_WARNING, false, false, true, true},
      {LOGSEVERITY_ERROR, false, false, false, true},
      {LOGSEVERITY_DISABLE, false, false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.setting);
    cef_core::ConfigureLogging(std::wstring(), c.setting);
    // The capture starts after configuring, so it sees only the four entries below.
    LogCapture log;
    // VLOG(1) entries are looked up with severity -1.
    VLOG(1) << "v";
    LOG(INFO) << "i";
    LOG(WARNING) << "w";
    LOG(ERROR) << "e";
    EXPECT_EQ(c.verbose, log.Contains(-1, "v"));
    EXPECT_EQ(c.info, log.Contains(cef_logging::LOG_INFO, "i"));
    EXPECT_EQ(c.warning, log.Contains(cef_logging::LOG_WARNING, "w"));
    EXPECT_EQ(c.error, log.Contains(cef_logging::LOG_ERROR, "e"));
  }
}

// A dropped entry must not run its stream expression, so ++evaluated never happens. LOG_IF with a
// false condition skips it even at ERROR.
TEST_F(LoggingTest, DroppedEntriesDoNotEvaluateTheirStream) {
  cef_core::ConfigureLogging(std::wstring(), LOGSEVERITY_ERROR);
  int evaluated = 0;
  LOG(INFO) << ++evaluated;
  LOG_IF(ERROR, false) << ++evaluated;
  EXPECT_EQ(0, evaluated);
}

// A path that cannot be opened makes ConfigureLogging return false and log an error saying so.
TEST_F(LoggingTest, UnopenableLogFileFallsBackToStandardError) {
  LogCapture log;
  EXPECT_FALSE(cef_core::ConfigureLogging(
      L"Z:\\no\\such\\directory\\kovrel.log", LOGSEVERITY_INFO));
  EXPECT_TRUE(log.Contains(cef_logging::LOG_ERROR, "Cannot open the log file"));
}

// Passing checks evaluate their conditions but log nothing, not even the streamed text.
TEST_F(LoggingTest, PassingChecksLogNothing) {
  LogCapture log;
  int x = 2;
  CHECK(x == 2) << "never shown";
  CHECK_EQ(x, 2);
  CHECK_LT(1, x);
  EXPECT_TRUE(log.entries().empty());
}

// The message must show the condition as written in the source, hwnd_, followed by the streamed
// text.
TEST(LoggingDeathTest, FailedCheckNamesTheConditionAndEndsTheProcess) {
  int hwnd_ = 0;
  EXPECT_EXIT(CHECK(hwnd_) << "window creation failed",
              ::testing::ExitedWithCode(3),
              "FATAL:logging_test\\.cc\\(\\d+\\)\\] Check failed: hwnd_\\. "
              "window creation failed");
}

// A failed comparison prints both operand values in parentheses.
TEST(LoggingDeathTest, FailedComparisonShowsBothValues) {
  const int rate = 0;
  EXPECT_EXIT(CHECK_GT(rate, 0), ::testing::ExitedWithCode(3),
              "Check failed: rate > 0 \\(0 vs\\. 0\\)");
}

TEST(LoggingDeathTest, FatalLogEndsTheProcess) {
  EXPECT_EXIT(LOG(FATAL) << "cannot continue", ::testing::ExitedWithCode(3),
              "FATAL:.*cannot continue");
}

}  // namespace
