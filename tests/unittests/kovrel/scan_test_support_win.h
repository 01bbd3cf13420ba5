#ifndef KOVREL_UNITTESTS_KOVREL_SCAN_TEST_SUPPORT_WIN_H_
#define KOVREL_UNITTESTS_KOVREL_SCAN_TEST_SUPPORT_WIN_H_

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/kovrel/browser/folder_scanner_win.h"
#include "tests/kovrel/browser/progress_title_relay_win.h"
#include "tests/unittests/kovrel/scan_fixture_win.h"

namespace kovrel_test {

// Takes every progress title a walk hands on, on the walking thread, in
// order: what the walk computed, before any hand-over skips titles.
class OfferedTitles : public client::ProgressTitleSink {
 public:
  void Offer(HWND window, uint64_t generation, std::wstring title) override {
    std::lock_guard<std::mutex> guard(lock_);
    titles_.push_back(std::move(title));
    if (action_ && titles_.size() == action_after_)
      action_();
  }

  std::vector<std::wstring> titles() const {
    std::lock_guard<std::mutex> guard(lock_);
    return titles_;
  }

  // Runs |action| on the walking thread when the |count|th title is
  // offered.
  void CallAfter(size_t count, std::function<void()> action) {
    std::lock_guard<std::mutex> guard(lock_);
    action_after_ = count;
    action_ = std::move(action);
  }
  // Sets |flag| once the |count|th title has been offered.
  void SetFlagAfter(size_t count, std::atomic<bool>* flag) {
    CallAfter(count, [flag] { flag->store(true); });
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::wstring> titles_;
  size_t action_after_ = 0;
  std::function<void()> action_;
};

// The state a walk reads, private to one test so that tests neither see nor
// disturb the process-wide values.
class TestEnvironment {
 public:
  client::ScanEnvironment Get() {
    client::ScanEnvironment environment;
    environment.title_window = &window;
    environment.progress_titles = &offered;
    environment.quit_requested = &quit;
    environment.extension_spinner = &extension_spinner;
    environment.tree_spinner = &tree_spinner;
    return environment;
  }

  std::atomic<HWND> window{nullptr};
  OfferedTitles offered;
  std::atomic<bool> quit{false};
  std::atomic<uint32_t> extension_spinner{0};
  std::atomic<uint32_t> tree_spinner{0};
};

// A hidden window that records every title it is given, as a title window
// of the application would show it.
class TitleRecorder {
 public:
  TitleRecorder();
  ~TitleRecorder();

  HWND window() const { return window_; }
  const std::vector<std::wstring>& titles() const { return titles_; }
  std::wstring text() const;

 private:
  static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);

  HWND window_ = nullptr;
  std::vector<std::wstring> titles_;
};

// Handles the calling thread's messages until |done| holds or |timeout_ms|
// has passed; returns |done|'s last answer.
template <class Predicate>
bool PumpUntil(Predicate done, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done())
      return true;
    if (GetTickCount() - start >= timeout_ms)
      return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Folders of the generated tree: 16 x 16 x 12 below the root's 16.
constexpr int kGeneratedWide = 16;
constexpr int kGeneratedDeep = 12;
constexpr int kGeneratedFolders =
    kGeneratedWide + kGeneratedWide * kGeneratedWide +
    kGeneratedWide * kGeneratedWide * kGeneratedDeep;

// Builds in |fixture| a tree of some thousands of folders with files of
// varied sizes, empty folders and, under Wine, links that lead back up.
// Fails the test (fatally) when it cannot.
void BuildGeneratedTree(ScanFixture* fixture);

// Threads of this process, by id.
std::vector<DWORD> ProcessThreads();

// |text| with every backslash doubled: how a plain path reads inside a
// script's string literal.
std::string Doubled(const std::string& text);

}  // namespace kovrel_test

#endif  // KOVREL_UNITTESTS_KOVREL_SCAN_TEST_SUPPORT_WIN_H_
