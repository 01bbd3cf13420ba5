#include "tests/kovrel/browser/main_message_loop_external_pump_win.h"

#include <functional>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace client {
namespace {

// The real Windows pump with the framework's slice replaced by a counter.
class CountingPumpWin : public MainMessageLoopExternalPumpWin {
 public:
  std::function<void()> on_first_slice;
  std::vector<DWORD> slice_threads;

 protected:
  void DoMessageLoopWork() override {
    slice_threads.push_back(GetCurrentThreadId());
    if (slice_threads.size() == 1 && on_first_slice)
      on_first_slice();
  }
};

// Slices the pump gives the framework after the loop has quit.
const size_t kDrainSlices = 10;

TEST(ExternalPumpWinTest, RequestFromAnotherThreadRunsASliceOnTheMainThread) {
  CountingPumpWin pump;
  pump.on_first_slice = [&pump] { pump.Quit(); };

  std::thread([&pump] { pump.OnScheduleMessagePumpWork(0); }).join();
  EXPECT_EQ(0, pump.Run());

  ASSERT_EQ(1 + kDrainSlices, pump.slice_threads.size());
  for (DWORD thread : pump.slice_threads)
    EXPECT_EQ(GetCurrentThreadId(), thread);
}

class ExternalPumpWinDelayTest : public testing::TestWithParam<int64> {};

TEST_P(ExternalPumpWinDelayTest, DelayedRequestIsServedByTheTimer) {
  CountingPumpWin pump;
  pump.on_first_slice = [&pump] { pump.Quit(); };

  pump.OnScheduleMessagePumpWork(GetParam());
  // Returns only if the timer fired and its slice ran.
  EXPECT_EQ(0, pump.Run());
  EXPECT_EQ(1 + kDrainSlices, pump.slice_threads.size());
}

INSTANTIATE_TEST_SUITE_P(
    Delays,
    ExternalPumpWinDelayTest,
    testing::Values(int64{5},
                    int64{1000},
                    MainMessageLoopExternalPump::kTimerDelayPlaceholder));

TEST(ExternalPumpWinTest, QuitDrainsTheFrameworkWithoutRaisingTheQuitFlag) {
  quit_requested = false;
  CountingPumpWin pump;
  pump.Quit();
  EXPECT_EQ(0, pump.Run());
  EXPECT_EQ(kDrainSlices, pump.slice_threads.size());
  EXPECT_FALSE(quit_requested);
}

}  // namespace
}  // namespace client
