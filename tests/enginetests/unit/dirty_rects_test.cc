// What the off-screen paints report as changed between two pictures.

#include "engine/offscreen/dirty_rects.h"

#include <cstdint>
#include <vector>

#include "gtest/gtest.h"

namespace engine {
namespace {

// A white BGRA picture.
std::vector<uint8_t> Picture(int width, int height) {
  return std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0xFF);
}

// Paints the |w| x |h| block at (x, y) black.
void Blot(std::vector<uint8_t>* picture,
          int width,
          int x,
          int y,
          int w,
          int h) {
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      uint8_t* p = &(*picture)[(static_cast<size_t>(row) * width + column) * 4];
      p[0] = p[1] = p[2] = 0;
    }
  }
}

struct Blots {
  const char* name;
  int width, height;
  std::vector<CefRect> blots;
  std::vector<CefRect> expected;
};

TEST(DirtyRectsTest, ChangedAreasAreTheTilesTheyTouch) {
  const Blots cases[] = {
      {"nothing changed", 200, 100, {}, {}},
      // A caret: two pixels wide, inside one tile.
      {"caret", 800, 600, {{100, 70, 2, 18}}, {{96, 64, 32, 32}}},
      // Across a tile border, it takes both tiles of the row.
      {"across columns", 800, 600, {{60, 10, 10, 5}}, {{32, 0, 64, 32}}},
      // The same columns in consecutive bands make one rectangle.
      {"tall", 800, 600, {{0, 0, 10, 100}}, {{0, 0, 32, 128}}},
      // Two apart stay two.
      {"apart",
       800,
       600,
       {{0, 0, 5, 5}, {500, 400, 5, 5}},
       {{0, 0, 32, 32}, {480, 384, 32, 32}}},
      // Tiles at the right and bottom edge are clipped to the picture.
      {"edge", 100, 50, {{97, 45, 3, 5}}, {{96, 32, 4, 18}}},
  };
  for (const Blots& c : cases) {
    std::vector<uint8_t> before = Picture(c.width, c.height);
    std::vector<uint8_t> after = before;
    for (const CefRect& b : c.blots)
      Blot(&after, c.width, b.x, b.y, b.width, b.height);
    EXPECT_EQ(c.expected,
              ChangedRects(before.data(), after.data(), c.width, c.height))
        << c.name;
  }
}

TEST(DirtyRectsTest, WithoutAPictureBeforeAllOfItIsDirty) {
  std::vector<uint8_t> after = Picture(64, 48);
  EXPECT_EQ(std::vector<CefRect>{CefRect(0, 0, 64, 48)},
            ChangedRects(nullptr, after.data(), 64, 48));
  EXPECT_TRUE(ChangedRects(nullptr, after.data(), 0, 48).empty());
}

TEST(DirtyRectsTest, ManyScatteredChangesBecomeTheirBoundingBox) {
  const int width = 1024, height = 256;
  std::vector<uint8_t> before = Picture(width, height);
  std::vector<uint8_t> after = before;
  // Every other tile of the top band: 16 rectangles, then one more band.
  for (int x = 0; x < width; x += 2 * kDirtyTileSize)
    Blot(&after, width, x, 0, 1, 1);
  Blot(&after, width, 100, 200, 1, 1);
  std::vector<CefRect> rects =
      ChangedRects(before.data(), after.data(), width, height);
  EXPECT_EQ(std::vector<CefRect>{CefRect(0, 0, 992, 224)}, rects);
}

TEST(DirtyRectsTest, PendingAreasAddUpUntilPainted) {
  std::vector<CefRect> pending;
  AddDirtyRects(&pending, {{0, 0, 32, 32}});
  AddDirtyRects(&pending, {{0, 0, 32, 32}, {64, 0, 32, 32}, {0, 0, 0, 5}});
  // Inside one already there, and empty ones, add nothing.
  AddDirtyRects(&pending, {{8, 8, 8, 8}});
  EXPECT_EQ((std::vector<CefRect>{{0, 0, 32, 32}, {64, 0, 32, 32}}), pending);
  std::vector<CefRect> many;
  for (int i = 0; i < static_cast<int>(kMaxDirtyRects); ++i)
    many.emplace_back(i * 64, 100, 10, 10);
  AddDirtyRects(&pending, many);
  EXPECT_EQ(std::vector<CefRect>{CefRect(0, 0, 970, 110)}, pending);
}

}  // namespace
}  // namespace engine
