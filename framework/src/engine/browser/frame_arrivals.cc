/*
 * Flags a possibly skipped frame when three arrivals, this one included, fall within kAckWindow.
 */
#include "engine/browser/frame_arrivals.h"

namespace engine {

void FrameArrivals::Note(Clock::time_point when) {
  if (count_ == 2 && when - earlier_[0] < kAckWindow)
    may_be_missing_ = true;
  earlier_[0] = earlier_[1];
  earlier_[1] = when;
  if (count_ < 2)
    ++count_;
}

}  // namespace engine
