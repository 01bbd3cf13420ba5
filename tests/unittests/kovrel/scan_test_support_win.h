#ifndef KOVREL_UNITTESTS_KOVREL_SCAN_TEST_SUPPORT_WIN_H_
#define KOVREL_UNITTESTS_KOVREL_SCAN_TEST_SUPPORT_WIN_H_

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/kovrel/browser/folder_scanner_win.h"

namespace kovrel_test {

// The state a walk reads, private to one test so that tests neither see nor
// disturb the process-wide values.
class TestEnvironment {
 public:
  client::ScanEnvironment Get() {
    client::ScanEnvironment environment;
    environment.title_window = &window;
    environment.quit_requested = &quit;
    environment.extension_spinner = &extension_spinner;
    environment.tree_spinner = &tree_spinner;
    return environment;
  }

  std::atomic<HWND> window{nullptr};
  std::atomic<bool> quit{false};
  std::atomic<uint32_t> extension_spinner{0};
  std::atomic<uint32_t> tree_spinner{0};
};

// A hidden window that records every title it is given. Walks run on the
// creating thread, so the titles arrive synchronously.
class TitleRecorder {
 public:
  TitleRecorder();
  ~TitleRecorder();

  HWND window() const { return window_; }
  const std::vector<std::wstring>& titles() const { return titles_; }

  // Sets |flag| once the |count|th title has arrived.
  void SetFlagAfter(size_t count, std::atomic<bool>* flag) {
    flag_after_ = count;
    flag_ = flag;
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);

  HWND window_ = nullptr;
  std::vector<std::wstring> titles_;
  size_t flag_after_ = 0;
  std::atomic<bool>* flag_ = nullptr;
};

// |text| with every backslash doubled: how a plain path reads inside a
// script's string literal.
std::string Doubled(const std::string& text);

}  // namespace kovrel_test

#endif  // KOVREL_UNITTESTS_KOVREL_SCAN_TEST_SUPPORT_WIN_H_
