#include "tests/kovrel/browser/walk_control.h"

#include "tests/kovrel/browser/progress_title_relay_win.h"

namespace client {

WalkControl::WalkControl(ProgressTitleRelay* relay)
    : relay_(relay), generation_(relay->NewGeneration()) {}

WalkControl::~WalkControl() {
  relay_->EndGeneration(generation_);
}

void WalkControl::Cancel() {
  // The flag first: a walk that still offers a title after its generation
  // was retired is ignored by the relay anyway.
  cancelled_ = true;
  relay_->Retire(generation_);
}

ScanEnvironment WalkControl::Environment(ScanEnvironment base) const {
  base.generation = generation_;
  base.cancelled = &cancelled_;
  return base;
}

}  // namespace client
