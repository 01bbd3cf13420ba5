/*
 * Tests the WindowTestRunnerWin static helpers against one real top-level popup window, comparing
 * each result with Win32 queries such as GetWindowRect, IsIconic and IsZoomed. SetUp creates,
 * shows and pumps the window, then records the work area of the monitor nearest to it, because the
 * expected positions are offsets from that work area. Each helper call is followed by Pump so that
 * messages it posted are handled before the state is read.
 */
#include "tests/kovrel/browser/window_test_runner_win.h"

#include <windows.h>

#include "gtest/gtest.h"

namespace client {
namespace {

// A shown top-level window standing in for the root window. A popup style
// has no minimum tracking size, so the 100-pixel floor is what shows.
class WindowTestRunnerWinTest : public testing::Test {
 protected:
  void SetUp() override {
    // After the first test, RegisterClassW fails because the class is still registered in the
    // process; CreateWindowExW still finds it by name, so the result is not checked.
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"WindowTestRunnerWinTest";
    RegisterClassW(&wc);
    window_ =
        CreateWindowExW(0, wc.lpszClassName, L"test",
                        WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 50, 60, 400,
                        300, nullptr, nullptr, wc.hInstance, nullptr);
    // Top-level windows need a display; the test script provides one.
    if (!window_)
      GTEST_SKIP() << "no display for top-level windows";
    // Showing and draining messages before reading the monitor makes sure each test starts from a
    // visible, normal (not minimized or maximized) window.
    ShowWindow(window_, SW_SHOWNORMAL);
    Pump();

    HMONITOR monitor = MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
    // rcWork leaves out areas such as the taskbar, so a requested x of 10 on a work area starting
    // at left 0 is expected at screen x 10.
    work_ = info.rcWork;
  }
  void TearDown() override {
    if (window_)
      DestroyWindow(window_);
  }

  // Handles every message already queued for this thread and returns as soon as the queue is
  // empty; it never waits for new messages.
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  RECT Bounds() {
    RECT rect = {};
    // Screen coordinates of the whole window; the tests take width and height from it as right
    // minus left and bottom minus top.
    GetWindowRect(window_, &rect);
    return rect;
  }

  HWND window_ = nullptr;
  RECT work_ = {};
};

TEST_F(WindowTestRunnerWinTest, SetPosPlacesRelativeToWorkAreaWithMinimumSize) {
  // The requested 50 by 60 is below the 100-pixel floor, so both sides come out as 100, while the
  // position is still offset by 10 and 20 from the work-area corner.
  WindowTestRunnerWin::SetWindowPos(window_, 10, 20, 50, 60);
  Pump();
  const RECT r = Bounds();
  EXPECT_EQ(work_.left + 10, r.left);
  EXPECT_EQ(work_.top + 20, r.top);
  EXPECT_EQ(100, r.right - r.left);
  EXPECT_EQ(100, r.bottom - r.top);
}

TEST_F(WindowTestRunnerWinTest, SetPosKeepsAnOversizedWindowOnTheWorkArea) {
  // Position and size far beyond any screen: the window ends up covering exactly the work area
  // instead of going off it.
  WindowTestRunnerWin::SetWindowPos(window_, 100000, 100000, 100000, 100000);
  Pump();
  const RECT r = Bounds();
  EXPECT_EQ(work_.left, r.left);
  EXPECT_EQ(work_.top, r.top);
  EXPECT_EQ(work_.right, r.right);
  EXPECT_EQ(work_.bottom, r.bottom);
}

TEST_F(WindowTestRunnerWinTest, MinimizeAndMaximizeToggle) {
  WindowTestRunnerWin::MinimizeWindow(window_);
  Pump();
  EXPECT_TRUE(IsIconic(window_));
  // A second minimize on an already minimized window undoes it; maximize at 88 and 91 behaves the
  // same way.
  WindowTestRunnerWin::MinimizeWindow(window_);
  Pump();
  EXPECT_FALSE(IsIconic(window_));

  WindowTestRunnerWin::MaximizeWindow(window_);
  Pump();
  EXPECT_TRUE(IsZoomed(window_));
  WindowTestRunnerWin::MaximizeWindow(window_);
  Pump();
  EXPECT_FALSE(IsZoomed(window_));
}

TEST_F(WindowTestRunnerWinTest, SetPosOnMaximizedWindowRestoresItThere) {
  WindowTestRunnerWin::MaximizeWindow(window_);
  Pump();
  ASSERT_TRUE(IsZoomed(window_));
  // Positioning a maximized window first takes it out of the maximized state, after which the
  // exact 500 by 400 size and the offset position apply.
  WindowTestRunnerWin::SetWindowPos(window_, 30, 40, 500, 400);
  Pump();
  EXPECT_FALSE(IsZoomed(window_));
  const RECT r = Bounds();
  EXPECT_EQ(work_.left + 30, r.left);
  EXPECT_EQ(work_.top + 40, r.top);
  EXPECT_EQ(500, r.right - r.left);
  EXPECT_EQ(400, r.bottom - r.top);
}

TEST_F(WindowTestRunnerWinTest, RestoreAfterMinimize) {
  WindowTestRunnerWin::MinimizeWindow(window_);
  Pump();
  ASSERT_TRUE(IsIconic(window_));
  WindowTestRunnerWin::RestoreWindow(window_);
  Pump();
  EXPECT_FALSE(IsIconic(window_));
  EXPECT_FALSE(IsZoomed(window_));
}

TEST_F(WindowTestRunnerWinTest, NullWindowIsIgnored) {
  // A null handle on each helper must return without effect; the window made in SetUp stays
  // untouched, and it is checked here as not minimized.
  WindowTestRunnerWin::SetWindowPos(nullptr, 1, 2, 300, 300);
  WindowTestRunnerWin::MinimizeWindow(nullptr);
  WindowTestRunnerWin::MaximizeWindow(nullptr);
  WindowTestRunnerWin::RestoreWindow(nullptr);
  EXPECT_FALSE(IsIconic(window_));
}

}  // namespace
}  // namespace client
