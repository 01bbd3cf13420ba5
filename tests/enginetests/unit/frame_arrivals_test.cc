// When a window must ask its page for a picture because a frame may have
// been skipped: only when three frames came within the time their
// acknowledgements could still have been on their way.

#include "engine/browser/frame_arrivals.h"

#include <vector>

#include "gtest/gtest.h"

namespace enginetest {
namespace {

using engine::FrameArrivals;
using std::chrono::milliseconds;

struct Case {
  const char* what;
  std::vector<int> arrivals_ms;
  bool may_be_missing;
};

TEST(FrameArrivalsTest, AFrameMayBeMissingOnlyAfterThreeCameClose) {
  const Case cases[] = {
      {"no frame", {}, false},
      {"one frame", {0}, false},
      {"a page that painted twice as it loaded", {0, 90}, false},
      {"three frames of an animation", {0, 16, 33}, true},
      {"three frames just inside the window", {0, 250, 499}, true},
      {"three frames just outside it", {0, 250, 500}, false},
      {"frames a second apart", {0, 1000, 2000, 3000}, false},
      {"a burst after slow frames", {0, 1000, 2000, 2010, 2020}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameArrivals arrivals;
    const FrameArrivals::Clock::time_point start{milliseconds(100000)};
    for (int ms : c.arrivals_ms)
      arrivals.Note(start + milliseconds(ms));
    EXPECT_EQ(c.may_be_missing, arrivals.MayBeMissing());
  }
}

TEST(FrameArrivalsTest, APictureClearsItAndOnlyANewBurstSetsItAgain) {
  FrameArrivals arrivals;
  const FrameArrivals::Clock::time_point start{milliseconds(100000)};
  for (int ms : {0, 16, 33})
    arrivals.Note(start + milliseconds(ms));
  ASSERT_TRUE(arrivals.MayBeMissing());
  arrivals.Clear();
  EXPECT_FALSE(arrivals.MayBeMissing());
  // The frame the picture itself makes, long after the burst.
  arrivals.Note(start + milliseconds(1000));
  EXPECT_FALSE(arrivals.MayBeMissing());
  // Three close frames still count across the picture: the burst that
  // comes next is judged on its own arrivals.
  arrivals.Note(start + milliseconds(1010));
  EXPECT_FALSE(arrivals.MayBeMissing());
  arrivals.Note(start + milliseconds(1020));
  EXPECT_TRUE(arrivals.MayBeMissing());
}

}  // namespace
}  // namespace enginetest
