#ifndef KOVREL_BROWSER_WALK_CONTROL_H_
#define KOVREL_BROWSER_WALK_CONTROL_H_

#include <atomic>
#include <cstdint>

#include "tests/kovrel/browser/folder_scanner_win.h"

namespace client {

class ProgressTitleRelay;

// The walks of one content request: their generation at the title hand-over
// and the flag that stops them once nobody waits for the answer. A walk of a
// page that is gone would otherwise run on for minutes and write its
// progress over the title of the page the window shows now.
class WalkControl {
 public:
  explicit WalkControl(ProgressTitleRelay* relay);
  ~WalkControl();

  // Any thread, any number of times: the request was abandoned. Running
  // walks stop at the next folder, and their titles are withdrawn.
  void Cancel();
  bool cancelled() const { return cancelled_.load(); }
  // The generation its walks' progress titles carry.
  uint64_t generation() const { return generation_; }

  // |base| for a walk of this request. Its progress titles must reach the
  // relay this control was made with.
  ScanEnvironment Environment(ScanEnvironment base) const;

 private:
  ProgressTitleRelay* const relay_;
  const uint64_t generation_;
  std::atomic<bool> cancelled_{false};

  WalkControl(const WalkControl&) = delete;
  WalkControl& operator=(const WalkControl&) = delete;
};

}  // namespace client

#endif  // KOVREL_BROWSER_WALK_CONTROL_H_
