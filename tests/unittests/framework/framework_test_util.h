/*
 * Two thread-safe helpers for tests: Signal is a one-shot flag that one thread sets and another
 * waits on with a timeout, and LogCapture installs a log sink for its lifetime and keeps every
 * entry it receives so a test can search them afterwards. Each guards its state with its own
 * mutex, because the thread that sets or logs is usually not the one that checks.
 */
#ifndef TESTS_UNITTESTS_FRAMEWORK_FRAMEWORK_TEST_UTIL_H_
#define TESTS_UNITTESTS_FRAMEWORK_FRAMEWORK_TEST_UTIL_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "include/base/cef_logging.h"
#include "include/cef_app.h"

namespace framework_test {

// A one-shot signal with a timeout, so that a broken thread hop fails the
// test instead of hanging it.
class Signal {
 public:
  void Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    cv_.notify_all();
  }
  bool Wait(int timeout_ms = 5000) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns false if the timeout passes first; the predicate also covers a Set that came before
    // Wait began, and spurious wakeups.
    return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                        [this] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
};

// Collects log entries while alive.
class LogCapture {
 public:
  struct Entry {
    int severity;
    std::string file;
    int line;
    std::string message;
  };

  LogCapture() {
    // The sink lambda captures this, so entries can only be stored while the object is alive; the
    // destructor removes the sink by passing nullptr.
    cef_logging::SetLogSinkForTesting([this](int severity, const char* file,
                                             int line,
                                             const std::string& message) {
      std::lock_guard<std::mutex> lock(mutex_);
      entries_.push_back(Entry{severity, file, line, message});
    });
  }
  ~LogCapture() { cef_logging::SetLogSinkForTesting(nullptr); }

  std::vector<Entry> entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }
  // Matches on exact severity and a substring of the message, scanning the copy returned by
  // entries(), so the lock is not held during the scan.
  bool Contains(int severity, const std::string& text) {
    for (const Entry& e : entries()) {
      if (e.severity == severity && e.message.find(text) != std::string::npos)
        return true;
    }
    return false;
  }

 private:
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace framework_test

#endif  // TESTS_UNITTESTS_FRAMEWORK_FRAMEWORK_TEST_UTIL_H_
