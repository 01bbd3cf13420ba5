#include "tests/kovrel/browser/root_window_close_state.h"

#include "gtest/gtest.h"

namespace client {
namespace {

struct CloseRequestCase {
  bool has_browser_window;
  bool browser_is_closing;
  bool has_browser;
  bool ask_browser_first;
};

class CloseRequestTest : public testing::TestWithParam<CloseRequestCase> {};

TEST_P(CloseRequestTest, OnlyALiveBrowserNotYetClosingHoldsTheWindow) {
  const CloseRequestCase& c = GetParam();
  EXPECT_EQ(c.ask_browser_first,
            RootWindowCloseState::ShouldAskBrowserFirst(
                c.has_browser_window, c.browser_is_closing, c.has_browser));
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    CloseRequestTest,
    testing::Values(
        // The first close box click: the page gets its say.
        CloseRequestCase{true, false, true, true},
        // The browser agreed: the second WM_CLOSE destroys the window.
        CloseRequestCase{true, true, true, false},
        // No browser was ever made (or it is still on its way): nothing to
        // ask, the window must still close.
        CloseRequestCase{true, false, false, false},
        // The browser is gone already.
        CloseRequestCase{false, false, false, false},
        CloseRequestCase{false, true, true, false}));

TEST(RootWindowCloseStateTest, WindowFirstThenBrowserReportsOnceAtTheEnd) {
  RootWindowCloseState state;
  EXPECT_FALSE(state.OnWindowDestroyed());
  EXPECT_TRUE(state.window_destroyed());
  EXPECT_FALSE(state.browser_destroyed());
  EXPECT_TRUE(state.OnBrowserDestroyed());
  EXPECT_TRUE(state.browser_destroyed());
}

TEST(RootWindowCloseStateTest, BrowserFirstThenWindowReportsOnceAtTheEnd) {
  RootWindowCloseState state;
  EXPECT_FALSE(state.OnBrowserDestroyed());
  EXPECT_FALSE(state.window_destroyed());
  EXPECT_TRUE(state.OnWindowDestroyed());
}

TEST(RootWindowCloseStateTest, RepeatedEventsNeverReportASecondTime) {
  RootWindowCloseState state;
  EXPECT_FALSE(state.OnBrowserDestroyed());
  EXPECT_FALSE(state.OnBrowserDestroyed());
  EXPECT_TRUE(state.OnWindowDestroyed());
  EXPECT_FALSE(state.OnWindowDestroyed());
  EXPECT_FALSE(state.OnBrowserDestroyed());
}

}  // namespace
}  // namespace client
