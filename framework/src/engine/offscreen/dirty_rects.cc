/*
 * Finds what differs between two BGRA pictures by comparing them in bands of kDirtyTileSize rows,
 * each band split into tile columns. Runs of changed columns become rectangles, and a run matching
 * one that ended just above grows that rectangle downward instead of adding a new one.
 * AddDirtyRects merges new rectangles into a pending list. Both functions collapse their list to
 * one bounding box past kMaxDirtyRects.
 */
#include "engine/offscreen/dirty_rects.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

CefRect BoundingBox(const std::vector<CefRect>& rects) {
  // Seeded from the first rectangle, so |rects| must not be empty; both callers call it only past
  // kMaxDirtyRects.
  int left = rects[0].x, top = rects[0].y;
  int right = left + rects[0].width, bottom = top + rects[0].height;
  for (const CefRect& r : rects) {
    left = std::min(left, r.x);
    top = std::min(top, r.y);
    right = std::max(right, r.x + r.width);
    bottom = std::max(bottom, r.y + r.height);
  }
  return CefRect(left, top, right - left, bottom - top);
}

}  // namespace

std::vector<CefRect> ChangedRects(const uint8_t* before,
                                  const uint8_t* after,
                                  int width,
                                  int height) {
  std::vector<CefRect> rects;
  if (width <= 0 || height <= 0)
    return rects;
  if (!before) {
    rects.emplace_back(0, 0, width, height);
    return rects;
  }
  const size_t stride = static_cast<size_t>(width) * 4;
  // Columns round up: a width of 100 gives 4 columns, the last one 4 pixels wide.
  const int columns = (width + kDirtyTileSize - 1) / kDirtyTileSize;
  std::vector<char> changed(columns);
  // Rectangles of the band above, which a run of the same columns below
  // extends instead of starting a new one.
  std::vector<size_t> open;
  for (int band = 0; band < height; band += kDirtyTileSize) {
    const int band_height = std::min(kDirtyTileSize, height - band);
    std::fill(changed.begin(), changed.end(), 0);
    for (int row = band; row < band + band_height; ++row) {
      const uint8_t* a = before + row * stride;
      const uint8_t* b = after + row * stride;
      for (int column = 0; column < columns; ++column) {
        // A column already found changed in this band is not compared again in its later rows.
        if (changed[column])
          continue;
        const int x = column * kDirtyTileSize;
        const size_t bytes =
            static_cast<size_t>(std::min(kDirtyTileSize, width - x)) * 4;
        if (memcmp(a + x * 4, b + x * 4, bytes) != 0)
          changed[column] = 1;
      }
    }
    std::vector<size_t> next_open;
    for (int column = 0; column < columns;) {
      if (!changed[column]) {
        ++column;
        continue;
      }
      int end = column;
      while (end < columns && changed[end])
        ++end;
      const int x = column * kDirtyTileSize;
      // Clipped to the picture: with width 100, a run over columns 2 and 3 starts at x 64 and is
      // 100 - 64 = 36 wide.
      const int run_width = std::min(end * kDirtyTileSize, width) - x;
      bool extended = false;
      // Only a rectangle that ends at this band's top with the same left edge and width is
      // extended. Open rectangles not extended here drop out of |open|.
      for (size_t index : open) {
        CefRect& above = rects[index];
        if (above.x == x && above.width == run_width &&
            above.y + above.height == band) {
          above.height += band_height;
          next_open.push_back(index);
          extended = true;
          break;
        }
      }
      if (!extended) {
        rects.emplace_back(x, band, run_width, band_height);
        next_open.push_back(rects.size() - 1);
      }
      column = end;
    }
    open.swap(next_open);
  }
  if (rects.size() > kMaxDirtyRects)
    rects = {BoundingBox(rects)};
  return rects;
}

void AddDirtyRects(std::vector<CefRect>* pending,
                   const std::vector<CefRect>& more) {
  for (const CefRect& rect : more) {
    if (rect.IsEmpty())
      continue;
    bool covered = false;
    // A rectangle is skipped only when it lies wholly inside one pending rectangle; partial
    // overlaps are added as they are.
    for (const CefRect& have : *pending) {
      if (rect.x >= have.x && rect.y >= have.y &&
          rect.x + rect.width <= have.x + have.width &&
          rect.y + rect.height <= have.y + have.height) {
        covered = true;
        break;
      }
    }
    if (!covered)
      pending->push_back(rect);
  }
  if (pending->size() > kMaxDirtyRects)
    *pending = {BoundingBox(*pending)};
}

}  // namespace engine
