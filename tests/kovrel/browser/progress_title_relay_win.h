#ifndef KOVREL_BROWSER_PROGRESS_TITLE_RELAY_WIN_H_
#define KOVREL_BROWSER_PROGRESS_TITLE_RELAY_WIN_H_

#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace client {

// Where a folder walk leaves the progress title of each folder it enters.
class ProgressTitleSink {
 public:
  virtual ~ProgressTitleSink() = default;

  // |title| is the newest progress of walk |generation| (0: a walk nobody
  // can cancel) for |window|. Called from the walking thread; must not wait
  // for any other thread.
  virtual void Offer(HWND window, uint64_t generation, std::wstring title) = 0;
};

// Carries the walks' progress titles to the windows that show them.
//
// A walk enters thousands of folders a second, while setting a title from
// another thread waits for the window's thread and costs milliseconds under
// Wine. So a walk never waits: it only replaces the newest title here, and
// the window's thread picks the newest one up, no more often than a screen
// can show it. Titles nobody could have seen are skipped; the last one of a
// walk is always shown.
//
// Each walk is a generation. Once the page that asked for a walk is gone,
// the walk is retired: its titles are dropped, and a title of it that the
// window shows is replaced by the window's page title again, so a walk that
// outlives its page can never leave its progress in the window.
class ProgressTitleRelay : public ProgressTitleSink {
 public:
  ProgressTitleRelay();
  // On the thread that last called OnPageTitle, or at process end.
  ~ProgressTitleRelay() override;

  // The relay of the application's walks.
  static ProgressTitleRelay* Process();

  // Any thread. A generation for a new walk; never 0.
  uint64_t NewGeneration();
  // Any thread. Walk |generation| is over: its titles still offered are
  // shown, later ones are dropped.
  void EndGeneration(uint64_t generation);
  // Any thread. The page of walk |generation| is gone (see above).
  void Retire(uint64_t generation);

  // Any thread, never waits for the window's thread.
  void Offer(HWND window, uint64_t generation, std::wstring title) override;

  // On the thread of |window|, which has just been given its page's own
  // |title|. Progress offered for it before is older than that title and is
  // dropped. Titles are delivered on this thread from now on.
  void OnPageTitle(HWND window, const std::wstring& title);

  // Shortest time between two progress titles: 20 a second still spin
  // visibly and are faster than anyone reads a folder name, while each title
  // costs the window's thread and the X server a few milliseconds under
  // Wine, time that a walk on a busy 2-core machine feels.
  static constexpr DWORD kDisplayIntervalMs = 50;

 private:
  struct Shown {
    std::wstring page_title;
    // Walk whose progress the window shows; 0 while it shows the page title.
    uint64_t progress_generation = 0;
  };
  static LRESULT CALLBACK PresenterProc(HWND, UINT, WPARAM, LPARAM);
  // On the presenter's thread: shows the newest title when it is due.
  void Deliver();
  // With |lock_| held: makes sure a delivery is coming.
  void ArmLocked();
  bool IsLiveLocked(uint64_t generation) const;

  std::mutex lock_;
  // Message-only window on the windows' thread that delivery runs on.
  HWND presenter_ = nullptr;         // guarded
  bool armed_ = false;               // guarded: delivery posted or timed
  bool has_pending_ = false;         // guarded
  HWND pending_window_ = nullptr;    // guarded
  uint64_t pending_generation_ = 0;  // guarded
  std::wstring pending_title_;       // guarded
  // Windows to be given their page title back, with the retired walk whose
  // progress they showed.
  std::map<HWND, uint64_t> restores_;  // guarded
  std::map<HWND, Shown> shown_;        // guarded
  std::set<uint64_t> live_;            // guarded
  uint64_t next_generation_ = 1;       // guarded
  DWORD last_shown_ = 0;               // presenter's thread only
  bool shown_once_ = false;            // presenter's thread only
};

}  // namespace client

#endif  // KOVREL_BROWSER_PROGRESS_TITLE_RELAY_WIN_H_
