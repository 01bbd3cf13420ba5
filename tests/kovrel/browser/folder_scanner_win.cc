#include "tests/kovrel/browser/folder_scanner_win.h"

#include <cwchar>
#include <memory>
#include <vector>

#include "include/internal/cef_string.h"

#include "tests/kovrel/browser/extension_stats.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/kovrel/browser/main_message_loop.h"
#include "tests/kovrel/browser/progress_title_relay_win.h"
#include "tests/kovrel/browser/tree_script_writer.h"

namespace client {

namespace {

std::atomic<uint32_t> g_extension_spinner{0};
std::atomic<uint32_t> g_tree_spinner{0};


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

// One walk over a tree, depth first in listing order, reporting each entry
// to a visitor. Listings come from a FolderPrefetcher, read ahead on other
// threads; this thread turns them into visitor calls in the order a plain
// recursive walk would make them, and alone shows progress and honours
// quit. Open folders are kept on an explicit stack rather than the call
// stack, so a very deep tree cannot overflow the thread's stack.
class Walk {
 public:
  Walk(const ScanEnvironment& environment,
       const WalkOptions& options,
       std::atomic<uint32_t>* spinner,
       FolderVisitor* visitor)
      : environment_(environment),
        spinner_(spinner),
        visitor_(visitor),
        prefetcher_(options, environment.quit_requested) {}

  uint64_t Run(const std::string& folder) {
    if (ShouldStop())
      return 0;
    auto root = std::make_unique<FolderNode>();
    root->path = WalkRoot(folder);
    FolderNode* root_node = prefetcher_.Start(std::move(root));
    if (!prefetcher_.Take(root_node))
      return 0;
    frames_.push_back({root_node, 0, 0, 0});

    uint64_t root_bytes = 0;
    while (!frames_.empty()) {
      Frame& top = frames_.back();
      const FolderListing& listing = top.folder->listing;
      if (top.next_entry == listing.entries().size()) {
        Frame done = top;
        frames_.pop_back();
        prefetcher_.Release(done.folder);
        if (frames_.empty()) {
          root_bytes = done.bytes;
        } else {
          visitor_->LeaveFolder(done.bytes);
          frames_.back().bytes += done.bytes;
        }
        continue;
      }
      const FolderListing::Entry& entry = listing.entries()[top.next_entry++];
      switch (entry.kind) {
        case FolderListing::Kind::kFile:
          visitor_->File(listing.Name(entry), entry.size);
          top.bytes += entry.size;
          break;
        case FolderListing::Kind::kFolderLink:
          visitor_->EnterFolder(listing.Name(entry));
          visitor_->LeaveFolder(0);
          break;
        case FolderListing::Kind::kFolder:
          EnterFolder(listing, entry,
                      top.folder->subfolders[top.next_subfolder++].get());
          break;
      }
    }
    return root_bytes;
  }

 private:
  struct Frame {
    FolderNode* folder;
    size_t next_entry;
    size_t next_subfolder;
    uint64_t bytes;
  };

  // The one place per folder where the walk decides to stop. Once it has,
  // the read-ahead ends too.
  bool ShouldStop() {
    bool stop = environment_.StopRequested() || visitor_->Done();
    if (stop && !stopped_) {
      stopped_ = true;
      prefetcher_.Stop();
    }
    return stop;
  }

  // May push a frame: callers hold no reference into |frames_| afterwards.
  void EnterFolder(const FolderListing& listing,
                   const FolderListing::Entry& entry,
                   FolderNode* folder) {
    ShowProgress(listing.WideName(entry));
    visitor_->EnterFolder(listing.Name(entry));
    if (ShouldStop() || !prefetcher_.Take(folder)) {
      visitor_->LeaveFolder(0);
      return;
    }
    frames_.push_back({folder, 0, 0, 0});
  }

  void ShowProgress(const wchar_t* folder_name) {
    environment_.ShowProgress(spinner_, folder_name);
  }

  const ScanEnvironment& environment_;
  std::atomic<uint32_t>* spinner_;
  FolderVisitor* visitor_;
  FolderPrefetcher prefetcher_;
  std::vector<Frame> frames_;
  bool stopped_ = false;
};

class StatsVisitor : public FolderVisitor {
 public:
  explicit StatsVisitor(ExtensionCounter* counter) : counter_(counter) {}
  void EnterFolder(std::string_view) override {}
  void LeaveFolder(uint64_t) override {}
  void File(std::string_view name, uint64_t size) override {
    counter_->AddFile(name, size);
  }

 private:
  ExtensionCounter* counter_;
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

FolderScanner::FolderScanner(const ScanEnvironment& environment,
                             const WalkOptions& options)
    : environment_(environment), options_(options) {}

uint64_t FolderScanner::WalkTree(const std::string& path,
                                 FolderVisitor* visitor) {
  return Walk(environment_, options_, environment_.tree_spinner, visitor)
      .Run(path);
}

void FolderScanner::WalkFiles(const std::string& path, FolderVisitor* visitor) {
  Walk(environment_, options_, environment_.extension_spinner, visitor)
      .Run(path);
}

void FolderScanner::CollectExtensionStats(const std::string& path,
                                          ExtensionCounter* counter) {
  StatsVisitor visitor(counter);
  WalkFiles(path, &visitor);
}

uint64_t FolderScanner::WriteTreeEntries(const std::string& path,
                                         ScriptText* text) {
  TreeScriptWriter writer(text);
  return WalkTree(path, &writer);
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
