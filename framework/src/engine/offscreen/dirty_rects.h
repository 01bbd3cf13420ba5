// What changed between two pictures of a view, as the few rectangles an
// off-screen renderer uploads again. The browser tells us nothing of its
// damage, so the pictures are compared in tiles: a blinking caret costs a
// tile or two, not the whole view.

#ifndef KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_DIRTY_RECTS_H_
#define KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_DIRTY_RECTS_H_

#include <cstdint>
#include <vector>

#include "include/internal/cef_types.h"

namespace engine {

// Side of the square tiles compared; a changed tile is dirty as a whole.
constexpr int kDirtyTileSize = 32;
// More rectangles than this are joined into their bounding box: a renderer
// pays per rectangle, and a view that changed in that many places has
// changed nearly everywhere.
constexpr size_t kMaxDirtyRects = 16;

// The changed areas of two |width| x |height| BGRA pictures (rows of
// width * 4 bytes), tile-aligned and clipped to the picture; empty when
// nothing changed. Without |before| the whole picture is dirty.
std::vector<CefRect> ChangedRects(const uint8_t* before,
                                  const uint8_t* after,
                                  int width,
                                  int height);

// Adds |more| to the dirty areas not yet painted, joining them into their
// bounding box past kMaxDirtyRects.
void AddDirtyRects(std::vector<CefRect>* pending,
                   const std::vector<CefRect>& more);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_DIRTY_RECTS_H_
