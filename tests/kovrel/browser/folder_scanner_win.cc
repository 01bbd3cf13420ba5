#include "tests/kovrel/browser/folder_scanner_win.h"

#include <cwchar>
#include <vector>

#include "include/internal/cef_string.h"

#include "tests/kovrel/browser/extension_stats.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/kovrel/browser/main_message_loop.h"
#include "tests/kovrel/browser/progress_title_relay_win.h"
#include "tests/kovrel/browser/script_format.h"
#include "tests/kovrel/browser/script_text.h"

namespace client {

namespace {

std::atomic<uint32_t> g_extension_spinner{0};
std::atomic<uint32_t> g_tree_spinner{0};

// Called for every entry of a walk: converts into a buffer that the walk
// reuses, instead of allocating a new string per name.
void WideToUtf8(const wchar_t* text, std::string* out) {
  size_t length = std::wcslen(text);
  // Each UTF-16 unit becomes at most three bytes.
  out->resize(length * 3);
  int written = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length),
                                    out->data(), static_cast<int>(out->size()),
                                    nullptr, nullptr);
  out->resize(written > 0 ? static_cast<size_t>(written) : 0);
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

// The folder as an absolute path ending in a backslash, in the form that
// lifts the MAX_PATH limit where the path allows it.
std::wstring WalkRoot(const std::string& folder) {
  std::wstring path = CefString(folder).ToWString() + L'\\';
  if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\"))
    return path;
  DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0)
    return path;
  std::wstring full(needed, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed)
    return path;
  full.resize(length);
  if (StartsWith(full, L"\\\\"))
    return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\')
    return L"\\\\?\\" + full;
  return full;
}

bool IsDotEntry(const wchar_t* name) {
  return name[0] == L'.' &&
         (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// A folder entry that stands for another place in the tree rather than
// holding entries of its own. Reparse points that are not name surrogates
// (cloud placeholders, deduplicated folders) hold real content and are
// walked; a missing tag is treated as a link, which is what Wine reports for
// symbolic links.
bool IsFolderLink(const WIN32_FIND_DATAW& entry) {
  if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  DWORD tag = entry.dwReserved0;
  return tag == 0 || IsReparseTagNameSurrogate(tag);
}

HANDLE OpenListing(const std::wstring& folder, WIN32_FIND_DATAW* first) {
  std::wstring pattern = folder + L'*';
  return FindFirstFileExW(pattern.c_str(), FindExInfoBasic, first,
                          FindExSearchNameMatch, nullptr,
                          FIND_FIRST_EX_LARGE_FETCH);
}

// One walk over a tree, depth first in listing order, calling |visitor| for
// each entry. Open listings are kept on an explicit stack rather than the
// call stack, so a very deep tree cannot overflow the thread's stack.
//
// The visitor provides:
//   size_t EnterFolder(const std::string& name)  - before the folder's entries
//   void LeaveFolder(size_t cookie, uint64_t bytes)
//   void File(const std::string& name, uint64_t size)
//   bool Done() const                            - stop opening folders
template <class Visitor>
class Walk {
 public:
  Walk(const ScanEnvironment& environment,
       std::atomic<uint32_t>* spinner,
       Visitor* visitor)
      : environment_(environment), spinner_(spinner), visitor_(visitor) {}

  uint64_t Run(const std::string& folder) {
    if (ShouldStop())
      return 0;
    path_ = WalkRoot(folder);
    HANDLE root = OpenListing(path_, &entry_);
    if (root == INVALID_HANDLE_VALUE)
      return 0;
    frames_.push_back({root, path_.size(), 0, 0, true});

    uint64_t root_bytes = 0;
    while (!frames_.empty()) {
      size_t top = frames_.size() - 1;
      if (frames_[top].first_pending) {
        frames_[top].first_pending = false;
      } else if (!FindNextFileW(frames_[top].listing, &entry_)) {
        Frame done = frames_.back();
        frames_.pop_back();
        FindClose(done.listing);
        if (frames_.empty()) {
          root_bytes = done.bytes;
        } else {
          path_.resize(frames_.back().path_length);
          visitor_->LeaveFolder(done.cookie, done.bytes);
          frames_.back().bytes += done.bytes;
        }
        continue;
      }
      HandleEntry();
    }
    return root_bytes;
  }

 private:
  struct Frame {
    HANDLE listing;
    size_t path_length;  // |path_| of this folder, with its backslash
    uint64_t bytes;
    size_t cookie;
    bool first_pending;  // the entry from FindFirstFileExW is not yet handled
  };

  bool ShouldStop() const {
    return environment_.StopRequested() || visitor_->Done();
  }

  void HandleEntry() {
    if (IsDotEntry(entry_.cFileName))
      return;
    WideToUtf8(entry_.cFileName, &name_);
    if (!(entry_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      uint64_t size = (static_cast<uint64_t>(entry_.nFileSizeHigh) << 32) |
                      entry_.nFileSizeLow;
      visitor_->File(name_, size);
      frames_.back().bytes += size;
      return;
    }
    if (IsFolderLink(entry_)) {
      visitor_->LeaveFolder(visitor_->EnterFolder(name_), 0);
      return;
    }
    ShowProgress();
    size_t cookie = visitor_->EnterFolder(name_);
    if (ShouldStop()) {
      visitor_->LeaveFolder(cookie, 0);
      return;
    }
    size_t parent_length = path_.size();
    path_.append(entry_.cFileName);
    path_.push_back(L'\\');
    HANDLE listing = OpenListing(path_, &entry_);
    if (listing == INVALID_HANDLE_VALUE) {
      path_.resize(parent_length);
      visitor_->LeaveFolder(cookie, 0);
      return;
    }
    frames_.push_back({listing, path_.size(), 0, cookie, true});
  }

  void ShowProgress() { environment_.ShowProgress(spinner_, entry_.cFileName); }

  const ScanEnvironment& environment_;
  std::atomic<uint32_t>* spinner_;
  Visitor* visitor_;
  std::wstring path_;
  std::vector<Frame> frames_;
  WIN32_FIND_DATAW entry_;
  std::string name_;
};

class StatsVisitor {
 public:
  explicit StatsVisitor(ExtensionCounter* counter) : counter_(counter) {}
  size_t EnterFolder(const std::string&) { return 0; }
  void LeaveFolder(size_t, uint64_t) {}
  void File(const std::string& name, uint64_t size) {
    counter_->AddFile(name, size);
  }
  bool Done() const { return false; }

 private:
  ExtensionCounter* counter_;
};

class TreeVisitor {
 public:
  explicit TreeVisitor(ScriptText* text) : text_(text) {}

  size_t EnterFolder(const std::string& name) {
    text_->Write("{\n\"name\": \"");
    text_->Write(EscapeForScript(name, scratch_));
    text_->Write("\",\n\"size\": ");
    size_t slot = text_->ReserveSlot(kSizeSlotWidth);
    text_->Write(",\n\"children\": [\n");
    return slot;
  }

  void LeaveFolder(size_t slot, uint64_t bytes) {
    text_->Fill(slot, TwoDecimals(ToMiB(bytes)).text());
    text_->Write("]\n},\n");
  }

  void File(const std::string& name, uint64_t size) {
    text_->Write("{\n\"name\": \"");
    text_->Write(EscapeForScript(name, scratch_));
    text_->Write("\",\n\"size\": ");
    // Tiny files still get a visible box in the tree.
    double mib = ToMiB(size);
    text_->Write(TwoDecimals(mib < 1.0 ? 1.0 : mib).text());
    text_->Write(",\n},\n");
  }

  bool Done() const { return text_->failed(); }

 private:
  ScriptText* text_;
  std::string scratch_;
};

}  // namespace

ScanEnvironment ScanEnvironment::Process() {
  ScanEnvironment environment;
  environment.title_window = &client::title_window;
  environment.progress_titles = ProgressTitleRelay::Process();
  environment.quit_requested = &client::quit_requested;
  environment.extension_spinner = &g_extension_spinner;
  environment.tree_spinner = &g_tree_spinner;
  return environment;
}

bool ScanEnvironment::StopRequested() const {
  return (quit_requested && quit_requested->load(std::memory_order_relaxed)) ||
         (cancelled && cancelled->load(std::memory_order_relaxed));
}

void ScanEnvironment::ShowProgress(std::atomic<uint32_t>* spinner,
                                   const wchar_t* folder_name) const {
  HWND window = title_window ? title_window->load() : nullptr;
  if (!window || !spinner || !progress_titles)
    return;
  uint32_t count = spinner->fetch_add(1) + 1;
  // Handed on without waiting: the window's thread shows the newest title
  // when it can, so a slow or hung window never slows the walk down.
  progress_titles->Offer(window, generation,
                         FolderScanner::ProgressTitle(count, folder_name));
}

FolderScanner::FolderScanner(const ScanEnvironment& environment)
    : environment_(environment) {}

void FolderScanner::CollectExtensionStats(const std::string& path,
                                          ExtensionCounter* counter) {
  StatsVisitor visitor(counter);
  Walk<StatsVisitor>(environment_, environment_.extension_spinner, &visitor)
      .Run(path);
}

uint64_t FolderScanner::WriteTreeEntries(const std::string& path,
                                         ScriptText* text) {
  TreeVisitor visitor(text);
  return Walk<TreeVisitor>(environment_, environment_.tree_spinner, &visitor)
      .Run(path);
}

std::wstring FolderScanner::ProgressTitle(uint32_t count,
                                          const wchar_t* folder_name) {
  static const wchar_t* const kPrefixes[] = {
      L"Kovrel - Parsing / ", L"Kovrel - Parsing - ", L"Kovrel - Parsing \\ ",
      L"Kovrel - Parsing | "};
  std::wstring title = kPrefixes[(count >> 8) & 3];
  title += folder_name;
  return title;
}

}  // namespace client
