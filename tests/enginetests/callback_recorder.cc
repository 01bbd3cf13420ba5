/*
 * Turns each display, load and life-span callback into a text line and appends it to one list
 * under a single mutex. Each append wakes, through the condition variable, any thread blocked in
 * WaitFor or WaitForLine. Record is the only sink. Browser-tagged lines pass through PrefixOf,
 * which in per-browser numbering assigns a number the first time it sees a browser and keeps a
 * number-to-browser map for Browser(n). Lines recorded off the UI thread are also copied to a
 * second list, so a test can check that every callback came on the UI thread.
 */
#include "callback_recorder.h"

#include <chrono>

#include "include/cef_browser.h"
#include "include/cef_task.h"

namespace enginetest {

namespace {

// A null frame counts as "sub"; only a non-null main frame gives "main".
std::string FrameLabel(CefRefPtr<CefFrame> frame) {
  return frame && frame->IsMain() ? "main" : "sub";
}

// compare with prefix.size() means a line shorter than the prefix never matches, and an empty
// prefix matches every line.
bool StartsWith(const std::string& line, const std::string& prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// Numbering is fixed at construction, so it is checked before the lock is taken. With kNone or a
// null browser no number is assigned and browsers_ stays empty, so Browser(n) then always returns
// null.
std::string CallbackRecorder::PrefixOf(CefRefPtr<CefBrowser> browser) {
  if (numbering_ == Numbering::kNone || !browser)
    return std::string();
  std::lock_guard<std::mutex> lock(mutex_);
  const int id = browser->GetIdentifier();
  auto it = numbers_.find(id);
  if (it == numbers_.end()) {
    // The number is the count of browsers seen so far plus one: the first browser gets 1, the next
    // 2. Entries are never erased from numbers_, so a closed browser keeps its number and no later
    // browser reuses it.
    it = numbers_.emplace(id, static_cast<int>(numbers_.size()) + 1).first;
    browsers_[it->second] = browser;
  }
  return std::to_string(it->second) + " ";
}

void CallbackRecorder::Record(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Every line lands in lines_; only those recorded off the UI thread also go to off_ui_.
  if (!CefCurrentlyOn(TID_UI))
    off_ui_.push_back(line);
  lines_.push_back(line);
  // Waiters rescan the whole list in their predicates, so it does not matter which line woke them.
  changed_.notify_all();
}

void CallbackRecorder::Record(CefRefPtr<CefBrowser> browser,
                              const std::string& what) {
  Record(PrefixOf(browser) + what);
}

std::string CallbackRecorder::WaitFor(const std::string& prefix,
                                      int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  std::string found;
  // The predicate is checked before any wait, so a line recorded earlier returns at once. The scan
  // runs from the oldest line, so the earliest match wins: with "1 OnLoadEnd main 200 a" then
  // "...b", WaitFor("1 OnLoadEnd") returns the a line. On timeout found stays empty.
  changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    for (const std::string& line : lines_) {
      if (StartsWith(line, prefix)) {
        found = line;
        return true;
      }
    }
    return false;
  });
  return found;
}

bool CallbackRecorder::WaitForLine(const std::string& line, int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Matches the whole line, not a prefix; wait_for returns the predicate's last value, so false
  // means the time ran out.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    for (const std::string& seen : lines_) {
      if (seen == line)
        return true;
    }
    return false;
  });
}

std::vector<std::string> CallbackRecorder::Lines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool CallbackRecorder::Has(const std::string& prefix) {
  // Scans a copy taken under the lock, so the scan itself holds no lock.
  for (const std::string& line : Lines()) {
    if (StartsWith(line, prefix))
      return true;
  }
  return false;
}

std::vector<std::string> CallbackRecorder::OffUiThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  return off_ui_;
}

bool CallbackRecorder::all_on_ui_thread() {
  std::lock_guard<std::mutex> lock(mutex_);
  return off_ui_.empty();
}

CefRefPtr<CefBrowser> CallbackRecorder::browser() {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_;
}

CefRefPtr<CefBrowser> CallbackRecorder::Browser(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = browsers_.find(n);
  return it == browsers_.end() ? nullptr : it->second;
}

void CallbackRecorder::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // last_ is set before the line is recorded, so a thread woken by "OnAfterCreated" already gets
    // this browser from browser().
    last_ = browser;
  }
  Record(browser, "OnAfterCreated");
}

void CallbackRecorder::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  // PrefixOf and Record each lock mutex_ themselves, and std::mutex is not recursive, so both run
  // before the lock below is taken.
  const std::string prefix = PrefixOf(browser);
  Record(prefix + "OnBeforeClose");
  std::lock_guard<std::mutex> lock(mutex_);
  // Any closing browser clears last_, whichever one it held; numbers_ keeps its entry so the
  // number is not handed out again.
  last_ = nullptr;
  auto number = numbers_.find(browser->GetIdentifier());
  if (number != numbers_.end())
    browsers_.erase(number->second);
}

void CallbackRecorder::OnLoadingStateChange(CefRefPtr<CefBrowser> browser,
                                            bool isLoading,
                                            bool canGoBack,
                                            bool canGoForward) {
  Record(browser, std::string("OnLoadingStateChange ") +
                      (isLoading ? "loading" : "done"));
}

void CallbackRecorder::OnLoadStart(CefRefPtr<CefBrowser> browser,
                                   CefRefPtr<CefFrame> frame,
                                   TransitionType transition_type) {
  Record(browser,
         "OnLoadStart " + FrameLabel(frame) + " " + frame->GetURL().ToString());
}

void CallbackRecorder::OnLoadEnd(CefRefPtr<CefBrowser> browser,
                                 CefRefPtr<CefFrame> frame,
                                 int httpStatusCode) {
  Record(browser, "OnLoadEnd " + FrameLabel(frame) + " " +
                      std::to_string(httpStatusCode) + " " +
                      frame->GetURL().ToString());
}

void CallbackRecorder::OnLoadError(CefRefPtr<CefBrowser> browser,
                                   CefRefPtr<CefFrame> frame,
                                   ErrorCode errorCode,
                                   const CefString& errorText,
                                   const CefString& failedUrl) {
  // Only the numeric error code and the failed URL go into the line; the frame and errorText are
  // left out.
  Record(browser, "OnLoadError " + std::to_string(errorCode) + " " +
                      failedUrl.ToString());
}

void CallbackRecorder::OnAddressChange(CefRefPtr<CefBrowser> browser,
                                       CefRefPtr<CefFrame> frame,
                                       const CefString& url) {
  Record(browser,
         "OnAddressChange " + FrameLabel(frame) + " " + url.ToString());
}

void CallbackRecorder::OnTitleChange(CefRefPtr<CefBrowser> browser,
                                     const CefString& title) {
  Record(browser, "OnTitleChange " + title.ToString());
}

bool CallbackRecorder::OnConsoleMessage(CefRefPtr<CefBrowser> browser,
                                        cef_log_severity_t level,
                                        const CefString& message,
                                        const CefString& source,
                                        int line) {
  Record(browser, "OnConsoleMessage " + std::to_string(level) + " " +
                      message.ToString() + " @" + source.ToString() + ":" +
                      std::to_string(line));
  // Returning true marks the message as handled, so the framework does not also write it to the
  // console.
  return true;
}

}  // namespace enginetest
