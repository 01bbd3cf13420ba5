#ifndef KOVREL_BROWSER_EARLY_SCRIPT_WIN_H_
#define KOVREL_BROWSER_EARLY_SCRIPT_WIN_H_

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tests/kovrel/browser/folder_prefetcher_win.h"
#include "tests/kovrel/browser/folder_scanner_win.h"
#include "tests/kovrel/browser/progress_title_relay_win.h"

namespace client {

class WalkControl;

// The two data scripts the result pages ask for.
enum class DataScript { kTree, kExtensions };

// The data script the page at |url| asks for as it loads; false for pages
// that ask for none.
bool DataScriptOfPage(const std::string& url, DataScript* script);

// One data script generated on a thread of its own before anybody asked for
// it: when Kovrel starts with a folder, the walk runs while the browser
// starts and the page loads, instead of after.
//
// Until a request takes it, its progress titles are held back (the newest
// is kept), since the window may be showing anything by then; the request
// that takes it gets them under its own generation, the newest first, so
// what the window shows is what the request's own walk would show.
class EarlyScript : private ProgressTitleSink {
 public:
  // Starts generating |script| of |folder|. |base| is the environment the
  // request's own walk would have; its cancellation is this object's.
  EarlyScript(DataScript script,
              std::string folder,
              const ScanEnvironment& base,
              const WalkOptions& options = WalkOptions());
  // Stops the walk at its next folder and joins its thread.
  ~EarlyScript() override;

  EarlyScript(const EarlyScript&) = delete;
  EarlyScript& operator=(const EarlyScript&) = delete;

  bool Matches(DataScript script, const std::string& folder) const {
    return script == script_ && folder == folder_;
  }

  // The request of |control| takes the script: waits until it is written
  // and moves it into |target|. Returns false, leaving |target| alone, when
  // the request is cancelled meanwhile; the walk is stopped then.
  bool HandTo(const WalkControl& control, std::string& target);

  // Any thread: the walk stops at its next folder.
  void Cancel() { cancelled_ = true; }

 private:
  void Run();
  void Offer(HWND window, uint64_t generation, std::wstring title) override;

  const DataScript script_;
  const std::string folder_;
  ScanEnvironment environment_;
  const WalkOptions options_;
  ProgressTitleSink* const titles_;  // where the request's titles go
  std::atomic<bool> cancelled_{false};
  HANDLE done_ = nullptr;  // set once |text_| is final
  std::string text_;       // written by the thread until |done_|

  std::mutex title_lock_;
  uint64_t generation_ = 0;      // guarded; 0 until a request takes it
  bool has_held_title_ = false;  // guarded
  HWND held_window_ = nullptr;   // guarded
  std::wstring held_title_;      // guarded

  std::thread thread_;
};

// The early script of the process: at most one, for the first request.
class EarlyScriptSlot {
 public:
  EarlyScriptSlot() = default;
  ~EarlyScriptSlot() { Drop(); }

  EarlyScriptSlot(const EarlyScriptSlot&) = delete;
  EarlyScriptSlot& operator=(const EarlyScriptSlot&) = delete;

  static EarlyScriptSlot* Process();

  // Starts |script| of |folder|, replacing any early script not taken yet.
  void Start(DataScript script,
             const std::string& folder,
             const ScanEnvironment& base,
             const WalkOptions& options = WalkOptions());

  // Any data-script request asks here first. The early script is given up
  // either way: when it is |script| of |folder| it is handed to the request
  // of |control| (see EarlyScript::HandTo) and true is returned; otherwise
  // it is stopped and false tells the request to walk afresh, as a second
  // request always does.
  bool Take(DataScript script,
            const std::string& folder,
            const WalkControl& control,
            std::string& target);

  // Stops an early script nobody took and joins its thread.
  void Drop();

 private:
  std::unique_ptr<EarlyScript> Release();

  std::mutex lock_;
  std::unique_ptr<EarlyScript> early_;  // guarded
};

}  // namespace client

#endif  // KOVREL_BROWSER_EARLY_SCRIPT_WIN_H_
