/*
 * Checks the window-geometry helpers: sizing a client area for auto-resize at a scale factor,
 * reading a DPI from a message parameter, and turning a requested client rectangle into an outer
 * window placement.
 */
#include "tests/kovrel/browser/root_window_geometry_win.h"

#include "gtest/gtest.h"

namespace client {
namespace {

struct AutoResizeCase {
  int width;
  int height;
  float scale;
  int expected_cx;
  int expected_cy;
};

class AutoResizeTest : public testing::TestWithParam<AutoResizeCase> {};

TEST_P(AutoResizeTest, WidthHasAFloorAndBothScaleDownToWholePixels) {
  // Traced from the table: width 150 at scale 2.0 is first raised to the 200 floor, then doubled
  // to 400. 200 by 33 at 1.5 gives 300 by 49.5, cut to 49.
  const AutoResizeCase& c = GetParam();
  const SIZE size = AutoResizeClientSize(c.width, c.height, c.scale);
  EXPECT_EQ(c.expected_cx, size.cx);
  EXPECT_EQ(c.expected_cy, size.cy);
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    AutoResizeTest,
    testing::Values(AutoResizeCase{300, 120, 1.0f, 300, 120},
                    // Narrow popups are widened before scaling.
                    AutoResizeCase{20, 20, 1.0f, 200, 20},
                    AutoResizeCase{150, 40, 2.0f, 400, 80},
                    AutoResizeCase{200, 33, 1.5f, 300, 49},
                    // Fractions are cut, never rounded up.
                    AutoResizeCase{201, 101, 1.25f, 251, 126}));

TEST(SquareDpiTest, EqualAxesGiveTheDpi) {
  int dpi = 0;
  // MAKEWPARAM puts the first value in the low word and the second in the high word; a DPI is
  // reported only when both are equal.
  EXPECT_TRUE(SquareDpiFromParam(MAKEWPARAM(144, 144), &dpi));
  EXPECT_EQ(144, dpi);
}

TEST(SquareDpiTest, UnequalAxesAreRefusedAndLeaveTheOutputAlone) {
  // The 7 is a marker that a refused call must leave in place.
  int dpi = 7;
  EXPECT_FALSE(SquareDpiFromParam(MAKEWPARAM(144, 96), &dpi));
  EXPECT_EQ(7, dpi);
}

TEST(PlacementTest, EmptyRequestLeavesPlacementToTheSystem) {
  RECT empty = {};
  const WindowPlacement placement =
      PlacementForClientRect(empty, WS_OVERLAPPEDWINDOW, 0, true);
  // An all-zero rectangle yields CW_USEDEFAULT in every field, leaving position and size to the
  // system.
  EXPECT_EQ(CW_USEDEFAULT, placement.x);
  EXPECT_EQ(CW_USEDEFAULT, placement.y);
  EXPECT_EQ(CW_USEDEFAULT, placement.width);
  EXPECT_EQ(CW_USEDEFAULT, placement.height);
}

TEST(PlacementTest, ClientAreaIsGrownByFrameAndMenuButKeepsItsOrigin) {
  RECT client = {100, 50, 500, 350};
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  const WindowPlacement plain = PlacementForClientRect(client, style, 0, false);
  const WindowPlacement with_menu =
      PlacementForClientRect(client, style, 0, true);

  EXPECT_EQ(100, plain.x);
  EXPECT_EQ(50, plain.y);
  // Strictly greater than the 400 by 300 client area, because the WS_OVERLAPPEDWINDOW frame adds
  // to both.
  EXPECT_GT(plain.width, 400);
  EXPECT_GT(plain.height, 300);
  // The menu bar only adds height.
  EXPECT_EQ(plain.width, with_menu.width);
  EXPECT_GT(with_menu.height, plain.height);
}

}  // namespace
}  // namespace client
