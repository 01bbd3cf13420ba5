#ifndef KOVREL_BROWSER_FOLDER_SCANNER_WIN_H_
#define KOVREL_BROWSER_FOLDER_SCANNER_WIN_H_

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "tests/kovrel/browser/folder_prefetcher_win.h"
#include "tests/kovrel/browser/folder_visitor.h"

namespace client {

class ExtensionCounter;
class ProgressTitleSink;
class ScriptText;

// What a walk reads from the rest of the application. The process-wide
// values come from Process(); tests hand in their own.
struct ScanEnvironment {
  // Window whose title shows the folder being entered; none while null.
  const std::atomic<HWND>* title_window = nullptr;
  // Takes the progress title of each folder entered, without waiting for
  // the window's thread.
  ProgressTitleSink* progress_titles = nullptr;
  // The walk's generation at the title hand-over; 0 when nobody cancels it.
  uint64_t generation = 0;
  // Once true, no further folder is opened: the application is ending...
  const std::atomic<bool>* quit_requested = nullptr;
  // ...or the page that asked for this walk is gone.
  const std::atomic<bool>* cancelled = nullptr;
  // Folders entered so far by each kind of walk while a title window was
  // set; they drive the spinner and carry on from walk to walk.
  std::atomic<uint32_t>* extension_spinner = nullptr;
  std::atomic<uint32_t>* tree_spinner = nullptr;

  static ScanEnvironment Process();

  // Whether the walk should open no further folder.
  bool StopRequested() const;
  // Called for each folder entered, named |folder_name|: counts it on
  // |spinner| and hands its progress title on.
  void ShowProgress(std::atomic<uint32_t>* spinner,
                    const wchar_t* folder_name) const;
};

// Walks a folder and everything below it, in the order the file system lists
// entries, without sorting and without keeping the tree in memory. Folders
// are listed ahead of the walk on other threads (WalkOptions), but what the
// visitor sees, the progress titles and where a quit takes effect are those
// of a plain single-threaded walk.
//
// Folder links (junctions, symbolic links to folders) are reported as empty
// folders and never followed, so a link back up the tree cannot make a walk
// run forever or count space twice. Folders that cannot be listed are empty
// as well. Paths are not limited to MAX_PATH.
class FolderScanner {
 public:
  explicit FolderScanner(const ScanEnvironment& environment,
                         const WalkOptions& options = WalkOptions());

  // |path| is UTF-8 without trailing backslash; a drive root is given as its
  // letter and colon. Reports everything below |path| to |visitor| and
  // returns the bytes of all files below it. The two walks differ only in
  // the spinner their progress titles turn.
  uint64_t WalkTree(const std::string& path, FolderVisitor* visitor);
  void WalkFiles(const std::string& path, FolderVisitor* visitor);

  // Adds every file below |path| to |counter|.
  void CollectExtensionStats(const std::string& path,
                             ExtensionCounter* counter);

  // Writes the tree script's entries for everything below |path| into
  // |text| and returns the bytes of all files below it. Stops opening
  // folders once |text| has failed, since the text will be thrown away.
  uint64_t WriteTreeEntries(const std::string& path, ScriptText* text);

  // Title shown while the |count|th folder (counting from 1) called
  // |folder_name| is entered.
  static std::wstring ProgressTitle(uint32_t count, const wchar_t* folder_name);

 private:
  ScanEnvironment environment_;
  WalkOptions options_;
};

}  // namespace client

#endif  // KOVREL_BROWSER_FOLDER_SCANNER_WIN_H_
