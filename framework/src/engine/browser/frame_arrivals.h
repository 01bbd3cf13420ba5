// Whether a page's stream of frames may have skipped one for good. The page
// sends no frame while three it sent are unacknowledged, and never sends the
// skipped one later, so a window could keep showing a state the page has
// left. Frames are acknowledged as they arrive; three can only have been
// waiting at once if they arrived close together.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_FRAME_ARRIVALS_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_FRAME_ARRIVALS_H_

#include <chrono>

namespace engine {

class FrameArrivals {
 public:
  using Clock = std::chrono::steady_clock;

  // Far longer than an acknowledgement takes to reach the page, even on a
  // loaded machine.
  static constexpr std::chrono::milliseconds kAckWindow{500};

  // A frame arrived at |when| and was acknowledged at once.
  void Note(Clock::time_point when);
  // Whether a frame may be missing since the last Clear().
  bool MayBeMissing() const { return may_be_missing_; }
  // A picture of the page as it is now was asked for.
  void Clear() { may_be_missing_ = false; }

 private:
  // The two frames before the newest; |count_| of them have arrived.
  Clock::time_point earlier_[2];
  int count_ = 0;
  bool may_be_missing_ = false;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_FRAME_ARRIVALS_H_
