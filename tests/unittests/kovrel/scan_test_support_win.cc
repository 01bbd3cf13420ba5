/*
 * Helpers for scan tests. TitleRecorder keeps a message-only window and stores every text set on
 * it. Doubled escapes backslashes for script literals. BuildGeneratedTree fills a ScanFixture with
 * a large fixed tree, using one shell run under Wine and single creations elsewhere.
 * ProcessThreads lists this process's thread ids.
 */
#include "tests/unittests/kovrel/scan_test_support_win.h"

#include <tlhelp32.h>

#include <algorithm>

#include "gtest/gtest.h"

namespace kovrel_test {

namespace {

const wchar_t kRecorderClass[] = L"KovrelTestTitleRecorder";

}  // namespace

TitleRecorder::TitleRecorder() {
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = &TitleRecorder::WindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kRecorderClass;
  RegisterClassW(&window_class);  // fails harmlessly when already registered
  // Message-only, so that it works without a display.
  window_ = CreateWindowExW(0, kRecorderClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                            nullptr, GetModuleHandleW(nullptr), this);
}

TitleRecorder::~TitleRecorder() {
  if (window_)
    DestroyWindow(window_);
}

LRESULT CALLBACK TitleRecorder::WindowProc(HWND window,
                                           UINT message,
                                           WPARAM wparam,
                                           LPARAM lparam) {
  // The object pointer arrives as the creation parameter and is stored in the window's user data,
  // where every later message reads it.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TitleRecorder*>(
      GetWindowLongPtrW(window, GWLP_USERDATA));
  // window_ is set only after CreateWindowExW returns, so texts set during creation are not
  // recorded.
  if (message == WM_SETTEXT && self && self->window_ == window)
    self->titles_.push_back(reinterpret_cast<const wchar_t*>(lparam));
  return DefWindowProcW(window, message, wparam, lparam);
}

std::wstring TitleRecorder::text() const {
  wchar_t buffer[512] = {};
  // Reads at most 511 characters plus the terminator.
  GetWindowTextW(window_, buffer, 512);
  return buffer;
}

// For example, C:\a becomes C:\\a.
std::string Doubled(const std::string& text) {
  std::string doubled;
  for (char c : text) {
    doubled += c;
    if (c == '\\')
      doubled += c;
  }
  return doubled;
}

void BuildGeneratedTree(ScanFixture* fixture) {
  constexpr int kWide = kGeneratedWide;
  constexpr int kDeep = kGeneratedDeep;
  // There are 16 x 16 x 12 = 3072 leaf paths. Their parents make up the rest of kGeneratedFolders.
  std::vector<std::string> folders;
  for (int a = 1; a <= kWide; ++a) {
    for (int b = 1; b <= kWide; ++b) {
      for (int c = 1; c <= kDeep; ++c) {
        folders.push_back("a" + std::to_string(a) + "\\b" + std::to_string(b) +
                          "\\c" + std::to_string(c));
      }
    }
  }
  if (ScanFixture::UnderWine()) {
    // One process is far quicker than thousands of single creations.
    std::string script = "mkdir -p";
    for (std::string folder : folders) {
      std::replace(folder.begin(), folder.end(), '\\', '/');
      script += " " + folder;
    }
    // Each top folder gets a link named up that points at its parent, the root, so a walk that
    // follows links would loop. The 16 here matches kGeneratedWide.
    script += " && for a in $(seq 1 16); do ln -s .. a$a/up; done";
    // ASSERT_EQ returns from this function on failure and leaves the tree half built.
    ASSERT_EQ(0, fixture->RunShell(script));
  } else {
    for (const std::string& folder : folders)
      fixture->AddFolder(folder);
  }
  for (int a = 1; a <= kWide; ++a) {
    for (int b = 1; b <= kWide; ++b) {
      std::string folder = "a" + std::to_string(a) + "\\b" + std::to_string(b);
      // The size is a*b*977 bytes; for example, a=2 and b=3 gives 5862. The largest, 250112, stays
      // below the sparse threshold. Folders c2 to c12 get no files.
      fixture->AddFile(folder + "\\f" + std::to_string(b) + ".BIN",
                       static_cast<uint64_t>(a * b * 977));
      // The extension is the number a, so extensions run from 1 to 16, and each file's size is b
      // bytes.
      fixture->AddFile(folder + "\\c1\\x." + std::to_string(a),
                       static_cast<uint64_t>(b));
    }
  }
}

std::vector<DWORD> ProcessThreads() {
  std::vector<DWORD> threads;
  // The snapshot holds the threads of every process, hence the owner filter below.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE)
    return threads;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot, &entry); more;
       more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId())
      threads.push_back(entry.th32ThreadID);
  }
  CloseHandle(snapshot);
  return threads;
}

}  // namespace kovrel_test
