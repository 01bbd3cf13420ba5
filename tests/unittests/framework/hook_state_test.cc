// What a browser's page hooks remember: changes only are reported, and the
// auto-resize script is added once and removed exactly when it was added,
// also when auto-resize is turned off before the browser answered.

#include "engine/browser/hook_state.h"

#include "gtest/gtest.h"

namespace {

TEST(HookStateTest, OnlyChangesAreReported) {
  engine::HookState state;
  EXPECT_FALSE(state.ChangeFullscreen(false));  // a page starts windowed
  EXPECT_TRUE(state.ChangeFullscreen(true));
  EXPECT_FALSE(state.ChangeFullscreen(true));
  EXPECT_TRUE(state.ChangeFullscreen(false));

  EXPECT_FALSE(state.ChangeDraggableRegions("[]"));  // none at first
  EXPECT_TRUE(state.ChangeDraggableRegions("[[0,0,5,5,1]]"));
  EXPECT_FALSE(state.ChangeDraggableRegions("[[0,0,5,5,1]]"));
  EXPECT_TRUE(state.ChangeDraggableRegions("[]"));
}

TEST(HookStateTest, AutoResizeKeepsLimitsAndItsScriptOnce) {
  engine::HookState state;
  CefSize min, max;
  EXPECT_FALSE(state.AutoResizeLimits(&min, &max));

  EXPECT_TRUE(state.EnableAutoResize(CefSize(10, 20), CefSize(300, 400)));
  // A second call while the script is on its way adds nothing.
  EXPECT_FALSE(state.EnableAutoResize(CefSize(1, 2), CefSize(30, 40)));
  ASSERT_TRUE(state.AutoResizeLimits(&min, &max));
  EXPECT_EQ(min, CefSize(1, 2));
  EXPECT_EQ(max, CefSize(30, 40));
  EXPECT_TRUE(state.OnAutoResizeScriptAdded("s1"));

  EXPECT_TRUE(state.ChangeAutoResizeSize(CefSize(5, 5)));
  EXPECT_FALSE(state.ChangeAutoResizeSize(CefSize(5, 5)));
  EXPECT_EQ(state.DisableAutoResize(), "s1");
  EXPECT_FALSE(state.AutoResizeLimits(&min, &max));
  // Turned on again, the last size is news again.
  EXPECT_TRUE(state.EnableAutoResize(CefSize(1, 1), CefSize(9, 9)));
  EXPECT_TRUE(state.ChangeAutoResizeSize(CefSize(5, 5)));

  // Turned off before the browser answered: nothing to remove now, and the
  // script that then arrives must be removed.
  EXPECT_EQ(state.DisableAutoResize(), "");
  EXPECT_FALSE(state.OnAutoResizeScriptAdded("s2"));
  EXPECT_EQ(state.DisableAutoResize(), "");
}

}  // namespace
