#include "tests/kovrel/browser/main_message_loop_external_pump.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/kovrel/browser/client_app_browser.h"

namespace client {
namespace {

const int64 kPlaceholder = MainMessageLoopExternalPump::kTimerDelayPlaceholder;

// Records what the scheduling asks of the platform and of the framework,
// and delivers scheduling requests only when the test says so, as the
// window message would.
class RecordingPump : public MainMessageLoopExternalPump {
 public:
  void OnScheduleMessagePumpWork(int64 delay_ms) override {
    requests.push_back(delay_ms);
  }

  // Delivers queued requests until none is left.
  void DeliverRequests() {
    while (!requests.empty()) {
      const int64 delay = requests.front();
      requests.pop_front();
      OnScheduleWork(delay);
    }
  }

  using MainMessageLoopExternalPump::OnScheduleWork;
  using MainMessageLoopExternalPump::OnTimerTimeout;

  bool timer_pending() const { return timer_pending_; }

  std::deque<int64> requests;
  // "set:N", "kill", "slice".
  std::vector<std::string> calls;
  int slices = 0;
  // Runs inside a slice, standing in for the framework.
  std::function<void()> slice_hook;

 protected:
  void SetTimer(int64 delay_ms) override {
    calls.push_back("set:" + std::to_string(delay_ms));
    timer_pending_ = true;
  }
  void KillTimer() override {
    calls.push_back("kill");
    timer_pending_ = false;
  }
  bool IsTimerPending() override { return timer_pending_; }
  void DoMessageLoopWork() override {
    ++slices;
    calls.push_back("slice");
    if (slice_hook)
      slice_hook();
  }

 private:
  bool timer_pending_ = false;
};

TEST(ExternalPumpTest, IsTheProcessWidePumpWhileItExists) {
  EXPECT_EQ(nullptr, MainMessageLoopExternalPump::Get());
  {
    RecordingPump pump;
    EXPECT_EQ(&pump, MainMessageLoopExternalPump::Get());
    EXPECT_EQ(&pump, MainMessageLoop::Get());
  }
  EXPECT_EQ(nullptr, MainMessageLoopExternalPump::Get());
  EXPECT_EQ(nullptr, MainMessageLoop::Get());
}

TEST(ExternalPumpTest, PlaceholderKeepsAPendingTimer) {
  RecordingPump pump;
  pump.OnScheduleWork(20);
  pump.calls.clear();

  pump.OnScheduleWork(kPlaceholder);

  EXPECT_TRUE(pump.calls.empty());
  EXPECT_TRUE(pump.timer_pending());
  EXPECT_EQ(0, pump.slices);
}

TEST(ExternalPumpTest, PlaceholderWithoutTimerStartsTheLongestTimer) {
  RecordingPump pump;
  pump.OnScheduleWork(kPlaceholder);
  EXPECT_EQ((std::vector<std::string>{"kill", "set:33"}), pump.calls);
}

struct DelayCase {
  int64 delay;
  const char* timer;
};

class ExternalPumpDelayTest : public testing::TestWithParam<DelayCase> {};

TEST_P(ExternalPumpDelayTest, ReplacesAPendingTimerWithAtMost33Ms) {
  RecordingPump pump;
  pump.OnScheduleWork(33);
  pump.calls.clear();

  pump.OnScheduleWork(GetParam().delay);

  EXPECT_EQ((std::vector<std::string>{"kill", GetParam().timer}), pump.calls)
      << GetParam().delay;
  EXPECT_EQ(0, pump.slices);
}

INSTANTIATE_TEST_SUITE_P(Table,
                         ExternalPumpDelayTest,
                         testing::Values(DelayCase{5, "set:5"},
                                         DelayCase{1, "set:1"},
                                         DelayCase{33, "set:33"},
                                         DelayCase{34, "set:33"},
                                         DelayCase{1000, "set:33"},
                                         DelayCase{kPlaceholder - 1,
                                                   "set:33"}));

TEST(ExternalPumpTest, ZeroOrNegativeDelayRunsASliceNow) {
  for (int64 delay : {int64{0}, int64{-1}, int64{-1000}}) {
    RecordingPump pump;
    pump.OnScheduleWork(33);
    pump.calls.clear();

    pump.OnScheduleWork(delay);

    EXPECT_EQ((std::vector<std::string>{"kill", "slice"}), pump.calls) << delay;
    // No timer is left, so the pump asks to be kept alive.
    EXPECT_EQ(std::deque<int64>{kPlaceholder}, pump.requests) << delay;
  }
}

TEST(ExternalPumpTest, SliceLeavesAPendingTimerAlone) {
  RecordingPump pump;
  // The framework asks for a later slice from inside this one.
  pump.slice_hook = [&pump] { pump.OnScheduleWork(10); };
  pump.OnScheduleWork(0);

  EXPECT_EQ((std::vector<std::string>{"kill", "slice", "kill", "set:10"}),
            pump.calls);
  // A timer is pending, so no keep-alive request is needed.
  EXPECT_TRUE(pump.requests.empty());
}

TEST(ExternalPumpTest, TimerExpiryKillsTheTimerAndRunsASlice) {
  RecordingPump pump;
  pump.OnScheduleWork(33);
  pump.calls.clear();

  pump.OnTimerTimeout();

  EXPECT_EQ((std::vector<std::string>{"kill", "slice"}), pump.calls);
  EXPECT_FALSE(pump.timer_pending());
  EXPECT_EQ(std::deque<int64>{kPlaceholder}, pump.requests);
}

TEST(ExternalPumpTest, ReentryDuringASliceCausesExactlyOneExtraSlice) {
  RecordingPump pump;
  int nested_calls = 0;
  pump.slice_hook = [&] {
    // Only the first slice calls back into the pump, as a framework callback
    // dispatching the pump's own message would.
    if (pump.slices == 1) {
      ++nested_calls;
      pump.OnScheduleWork(0);
    }
  };

  pump.OnScheduleWork(0);
  // The nested request did not nest a slice.
  EXPECT_EQ(1, pump.slices);
  EXPECT_EQ(1, nested_calls);
  // The skipped work is asked for at once.
  ASSERT_FALSE(pump.requests.empty());
  EXPECT_EQ(0, pump.requests.back());

  pump.DeliverRequests();

  EXPECT_EQ(2, pump.slices);
  // The pump settles on its keep-alive timer.
  EXPECT_TRUE(pump.timer_pending());
  EXPECT_EQ("set:33", pump.calls.back());
}

TEST(ExternalPumpTest, BrowserApplicationRelaysPumpRequests) {
  CefRefPtr<ClientAppBrowser> app = new ClientAppBrowser();
  // No pump: nothing to relay to, and nothing breaks.
  app->OnScheduleMessagePumpWork(5);

  RecordingPump pump;
  app->OnScheduleMessagePumpWork(5);
  app->OnScheduleMessagePumpWork(0);
  EXPECT_EQ((std::deque<int64>{5, 0}), pump.requests);
  // Relaying only posts; the work happens on delivery.
  EXPECT_EQ(0, pump.slices);
}

}  // namespace
}  // namespace client
