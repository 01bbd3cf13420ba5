// Where the Direct3D 11 renderer puts its quads and popups, without a
// device.

#include "tests/kovrel/browser/osr_d3d11_layout.h"

#include "gtest/gtest.h"

namespace client {
namespace {

// Checks one vertex's position and texture coordinate; z is expected to be 1 for every vertex.
void ExpectVertex(const D3dVertex& v,
                  float x,
                  float y,
                  float u,
                  float tv,
                  const char* which) {
  SCOPED_TRACE(which);
  EXPECT_FLOAT_EQ(x, v.x);
  EXPECT_FLOAT_EQ(y, v.y);
  EXPECT_FLOAT_EQ(1.0f, v.z);
  EXPECT_FLOAT_EQ(u, v.u);
  EXPECT_FLOAT_EQ(tv, v.v);
}

TEST(OsrD3d11LayoutTest, AWholeQuadSpansClipSpaceTopRowFirst) {
  // Bounds are x, y, width and height as fractions of the view. The whole view maps x 0..1 to
  // -1..1 and y 0..1 to 1..-1, so y grows downward in bounds but upward in clip space.
  const auto v = QuadVertices(D3dBounds{0, 0, 1, 1}, false);
  ExpectVertex(v[0], -1, 1, 0, 0, "top left");
  ExpectVertex(v[1], 1, 1, 1, 0, "top right");
  ExpectVertex(v[2], -1, -1, 0, 1, "bottom left");
  ExpectVertex(v[3], 1, -1, 1, 1, "bottom right");
}

TEST(OsrD3d11LayoutTest, FlipExchangesTheTextureRowsOnly) {
  const auto v = QuadVertices(D3dBounds{0.5f, 0.25f, 0.25f, 0.5f}, true);
  // x: 2*0.5-1 = 0 .. 0.5; y: 1-0.5 = 0.5 .. -0.5
  ExpectVertex(v[0], 0, 0.5f, 0, 1, "top left");
  ExpectVertex(v[1], 0.5f, 0.5f, 1, 1, "top right");
  ExpectVertex(v[2], 0, -0.5f, 0, 0, "bottom left");
  ExpectVertex(v[3], 0.5f, -0.5f, 1, 0, "bottom right");
}

// The requested popup rect, the view size, whether a placement is expected, and the rect it should
// end up at.
struct PopupCase {
  CefRect requested;
  CefSize composition;
  bool placed;
  CefRect rect;
};

class OsrD3d11PopupPlacementTest : public testing::TestWithParam<PopupCase> {};

TEST_P(OsrD3d11PopupPlacementTest, MovesThePopupInsideTheView) {
  const PopupCase& c = GetParam();
  const D3dPopupPlacement p = PlacePopupLayer(c.requested, c.composition);
  ASSERT_EQ(c.placed, p.placed);
  if (!c.placed)
    return;
  EXPECT_EQ(c.rect, p.rect);
  // The bounds must equal the placed rect divided by the view size, one fraction per field.
  EXPECT_FLOAT_EQ(float(c.rect.x) / c.composition.width, p.bounds.x);
  EXPECT_FLOAT_EQ(float(c.rect.y) / c.composition.height, p.bounds.y);
  EXPECT_FLOAT_EQ(float(c.rect.width) / c.composition.width, p.bounds.width);
  EXPECT_FLOAT_EQ(float(c.rect.height) / c.composition.height, p.bounds.height);
}

// The rect is moved so its right and bottom edges fit, but never past 0,0. Since 700 + 200 exceeds
// 800, x becomes 600; a 900-wide rect at 50 would need x = -100 and gets 0 instead.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    OsrD3d11PopupPlacementTest,
    testing::Values(
        // Past the bottom-right corner: pulled back in.
        PopupCase{CefRect(700, 550, 200, 100), CefSize(800, 600), true,
                  CefRect(600, 500, 200, 100)},
        // Inside: left alone.
        PopupCase{CefRect(10, 20, 100, 50), CefSize(800, 600), true,
                  CefRect(10, 20, 100, 50)},
        // Above and left of the view.
        PopupCase{CefRect(-30, -5, 100, 50), CefSize(800, 600), true,
                  CefRect(0, 0, 100, 50)},
        // Larger than the view: its top-left corner stays in.
        PopupCase{CefRect(50, 50, 900, 700), CefSize(800, 600), true,
                  CefRect(0, 0, 900, 700)},
        // No composition size yet: nothing is placed (and nothing divides
        // by zero).
        PopupCase{CefRect(10, 10, 50, 50), CefSize(0, 600), false, CefRect()},
        PopupCase{CefRect(10, 10, 50, 50), CefSize(800, 0), false, CefRect()}));

// The rect is pulled back to (600, 500), so 600/800 = 0.75, 500/600 ≈ 0.8333, 200/800 = 0.25 and
// 100/600 ≈ 0.1667.
TEST(OsrD3d11LayoutTest, TheExampleOfAPlacedPopupInFractions) {
  const D3dPopupPlacement p =
      PlacePopupLayer(CefRect(700, 550, 200, 100), CefSize(800, 600));
  EXPECT_NEAR(0.75f, p.bounds.x, 1e-4);
  EXPECT_NEAR(0.8333f, p.bounds.y, 1e-4);
  EXPECT_NEAR(0.25f, p.bounds.width, 1e-4);
  EXPECT_NEAR(0.1667f, p.bounds.height, 1e-4);
}

TEST(OsrD3d11LayoutTest, AdapterTextGivesTheLevelInFourHexDigits) {
  // The level is written as 0x and four lowercase hex digits, zero-padded, so 0x900 prints as
  // 0x0900.
  EXPECT_EQ("d3d11: Selected adapter Mesa and feature level 0xb000",
            SelectedAdapterText("Mesa", 0xb000));
  EXPECT_EQ("d3d11: Selected adapter n/a and feature level 0xa100",
            SelectedAdapterText("n/a", 0xa100));
  EXPECT_EQ("d3d11: Selected adapter x and feature level 0x0900",
            SelectedAdapterText("x", 0x900));
}

}  // namespace
}  // namespace client
