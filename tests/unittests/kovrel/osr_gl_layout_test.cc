/*
 * Checks the pure layout functions that turn paint events into OpenGL texture uploads, place
 * popups inside the view and convert between logical and device pixels. Each upload carries a
 * destination rect plus skip_pixels, skip_rows and row_length, which the expectations set to the
 * rect's origin and the source buffer's width, so each upload is read in place from the whole
 * buffer. PlanViewUpload takes the previous texture size, the new buffer size and the dirty rects,
 * and PlacePopupRect's output feeds PlanPopupUpload. Only plan values are compared; no OpenGL
 * context is needed.
 */
#include "tests/kovrel/browser/osr_gl_layout.h"

#include "gtest/gtest.h"
#include "tests/kovrel/browser/osr_geometry.h"

namespace client {
namespace {

// Compares all seven fields of one upload; the last three give where the rect starts in the source
// buffer and that buffer's row width in pixels.
void ExpectUpload(const GlUpload& upload,
                  int x,
                  int y,
                  int width,
                  int height,
                  int skip_pixels,
                  int skip_rows,
                  int row_length) {
  EXPECT_EQ(x, upload.x);
  EXPECT_EQ(y, upload.y);
  EXPECT_EQ(width, upload.width);
  EXPECT_EQ(height, upload.height);
  EXPECT_EQ(skip_pixels, upload.skip_pixels);
  EXPECT_EQ(skip_rows, upload.skip_rows);
  EXPECT_EQ(row_length, upload.row_length);
}

// A previous size of 0x0 means there is no texture yet, so the size change forces one full upload
// and the 5x5 dirty rect is ignored.
TEST(OsrGlLayoutTest, FirstPaintUploadsTheWholeBuffer) {
  const GlViewUploadPlan plan =
      PlanViewUpload(CefSize(0, 0), CefSize(800, 600), {CefRect(10, 10, 5, 5)});
  EXPECT_TRUE(plan.full);
  ASSERT_EQ(1u, plan.uploads.size());
  ExpectUpload(plan.uploads[0], 0, 0, 800, 600, 0, 0, 800);
}

// Same size and no covering rect: one upload per rect, each skipping to its own origin in the
// 800-pixel-wide buffer, e.g. the second starts at column 700, row 500.
TEST(OsrGlLayoutTest, PartialPaintUploadsOnlyItsRectsFromTheWholeBuffer) {
  const GlViewUploadPlan plan =
      PlanViewUpload(CefSize(800, 600), CefSize(800, 600),
                     {CefRect(10, 10, 50, 20), CefRect(700, 500, 100, 100)});
  EXPECT_FALSE(plan.full);
  ASSERT_EQ(2u, plan.uploads.size());
  ExpectUpload(plan.uploads[0], 10, 10, 50, 20, 10, 10, 800);
  ExpectUpload(plan.uploads[1], 700, 500, 100, 100, 700, 500, 800);
}

TEST(OsrGlLayoutTest, OneRectCoveringTheViewReplacesTheTexture) {
  const GlViewUploadPlan plan = PlanViewUpload(
      CefSize(800, 600), CefSize(800, 600), {CefRect(0, 0, 800, 600)});
  EXPECT_TRUE(plan.full);
  ASSERT_EQ(1u, plan.uploads.size());
  ExpectUpload(plan.uploads[0], 0, 0, 800, 600, 0, 0, 800);
}

// Any size change, here 800x600 to 640x480, gives one full upload whose row length is the new
// width, 640.
TEST(OsrGlLayoutTest, ResizeReplacesTheTextureWhateverTheRects) {
  const GlViewUploadPlan plan = PlanViewUpload(
      CefSize(800, 600), CefSize(640, 480), {CefRect(0, 0, 10, 10)});
  EXPECT_TRUE(plan.full);
  ExpectUpload(plan.uploads[0], 0, 0, 640, 480, 0, 0, 640);
}

// Clipped to 800x600, (790,590,50,50) keeps 10x10, (-5,-5,10,10) keeps its inside 5x5 at the
// origin, and (900,10,10,10) lies wholly outside and yields no upload, leaving two.
TEST(OsrGlLayoutTest, RectsReachingOutsideTheBufferAreClipped) {
  const GlViewUploadPlan plan =
      PlanViewUpload(CefSize(800, 600), CefSize(800, 600),
                     {CefRect(790, 590, 50, 50), CefRect(-5, -5, 10, 10),
                      CefRect(900, 10, 10, 10)});
  EXPECT_FALSE(plan.full);
  ASSERT_EQ(2u, plan.uploads.size());
  ExpectUpload(plan.uploads[0], 790, 590, 10, 10, 790, 590, 800);
  ExpectUpload(plan.uploads[1], 0, 0, 5, 5, 0, 0, 800);
}

// An overhang moves the popup back by its size: x 700 + 200 passes 800 by 100, giving 600, and y
// 550 + 100 passes 600 by 50, giving 500; negative origins clamp to zero.
TEST(OsrGlLayoutTest, PopupPlacement) {
  struct Case {
    CefRect requested;
    CefRect placed;
  } cases[] = {
      // Fits: stays.
      {CefRect(100, 100, 200, 100), CefRect(100, 100, 200, 100)},
      // Off the bottom-right corner: pulled in.
      {CefRect(700, 550, 200, 100), CefRect(600, 500, 200, 100)},
      // Off the top-left: pushed in.
      {CefRect(-30, -10, 200, 100), CefRect(0, 0, 200, 100)},
      // Wider and taller than the view: at the origin, size kept.
      {CefRect(100, 100, 900, 700), CefRect(0, 0, 900, 700)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.requested.x << "," << c.requested.y);
    EXPECT_EQ(c.placed, PlacePopupRect(c.requested, CefSize(800, 600)));
  }
}

TEST(OsrGlLayoutTest, PopupUploadLandsWhereItIsPlaced) {
  const CefRect placed =
      PlacePopupRect(CefRect(700, 550, 200, 100), CefSize(800, 600));
  const GlPopupUpload popup =
      PlanPopupUpload(placed, CefSize(200, 100), CefSize(800, 600));
  ASSERT_TRUE(popup.has_upload);
  ExpectUpload(popup.upload, 600, 500, 200, 100, 0, 0, 200);
}

// Placement puts the 900-wide popup at x 0 with y 20 kept, and the upload is cut to the view's 800
// columns.
TEST(OsrGlLayoutTest, PopupWiderThanTheViewIsClippedOnUpload) {
  const CefRect placed =
      PlacePopupRect(CefRect(50, 20, 900, 100), CefSize(800, 600));
  const GlPopupUpload popup =
      PlanPopupUpload(placed, CefSize(900, 100), CefSize(800, 600));
  ASSERT_TRUE(popup.has_upload);
  // Row length stays the popup buffer's so that rows are read right.
  ExpectUpload(popup.upload, 0, 20, 800, 100, 0, 0, 900);
}

// An empty placed rect, default or of zero width, leaves nothing to upload.
TEST(OsrGlLayoutTest, NoPopupNoUpload) {
  EXPECT_FALSE(PlanPopupUpload(CefRect(), CefSize(200, 100), CefSize(800, 600))
                   .has_upload);
  EXPECT_FALSE(PlanPopupUpload(CefRect(10, 10, 0, 50), CefSize(200, 100),
                               CefSize(800, 600))
                   .has_upload);
}

TEST(OsrGlLayoutTest, UpdateRectOutlineSitsOnTheBorderPixels) {
  // Dirty rect (10, 20, 30, 40): outlined from (11, 20) to (40, 59).
  const auto outline = UpdateRectOutline(CefRect(10, 20, 30, 40));
  // Left edge is x + 1 = 11, right edge x + width = 40, bottom y + height - 1 = 59, while the top
  // stays on y = 20.
  EXPECT_EQ(CefPoint(11, 20), outline[0]);
  EXPECT_EQ(CefPoint(40, 20), outline[1]);
  EXPECT_EQ(CefPoint(40, 59), outline[2]);
  EXPECT_EQ(CefPoint(11, 59), outline[3]);
  // A fifth point repeats the first so the outline closes.
  EXPECT_EQ(outline[0], outline[4]);
}

TEST(OsrGeometryTest, ConversionsTruncateTowardsNegativeInfinity) {
  struct Case {
    int value;
    float scale;
    int logical;
    int device;
  } cases[] = {
      {101, 2.0f, 50, 202}, {300, 2.0f, 150, 600}, {100, 1.5f, 66, 150},
      {1, 1.25f, 0, 1},     {-3, 2.0f, -2, -6},    {0, 3.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " @ " << c.scale);
    EXPECT_EQ(c.logical, ToLogicalPixels(c.value, c.scale));
    EXPECT_EQ(c.device, ToDevicePixels(c.value, c.scale));
  }
  // Each rect field is scaled on its own: y 2 * 1.5 = 3, and height 3 * 1.5 = 4.5 floors to 4.
  EXPECT_EQ(CefRect(15, 3, 150, 4),
            ToDevicePixels(CefRect(10, 2, 100, 3), 1.5f));
}

}  // namespace
}  // namespace client
