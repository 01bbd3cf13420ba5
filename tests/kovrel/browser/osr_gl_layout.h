#ifndef KOVREL_BROWSER_OSR_GL_LAYOUT_H_
#define KOVREL_BROWSER_OSR_GL_LAYOUT_H_

#include <array>
#include <vector>

#include "include/internal/cef_types.h"

namespace client {

// Where the OpenGL renderer puts pixels: kept apart from the GL calls so
// that the arithmetic can be checked without a context. All values are
// device pixels of the view texture.

// One glTexSubImage2D / glTexImage2D call: the texture region written and
// where in the source buffer it starts (GL_UNPACK_SKIP_PIXELS/ROWS), with
// GL_UNPACK_ROW_LENGTH = |row_length|.
struct GlUpload {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int skip_pixels = 0;
  int skip_rows = 0;
  int row_length = 0;
};

// The uploads of a view paint. The first paint, a size change, or a single
// dirty rect that covers the whole view replaces the texture (|full|);
// otherwise each dirty rect is copied in place, straight out of the
// caller's buffer.
struct GlViewUploadPlan {
  bool full = false;
  std::vector<GlUpload> uploads;
};
GlViewUploadPlan PlanViewUpload(const CefSize& old_size,
                                const CefSize& new_size,
                                const std::vector<CefRect>& dirty_rects);

// Moves a popup (a select list and the like) inside the view so that as
// much of it as possible shows; its size is left alone.
CefRect PlacePopupRect(const CefRect& requested, const CefSize& view);

// The upload of a popup buffer of |popup_size| at |placed| in the view
// texture, clipped to the view. |has_upload| is false when nothing of it
// lands in the view.
struct GlPopupUpload {
  bool has_upload = false;
  GlUpload upload;
};
GlPopupUpload PlanPopupUpload(const CefRect& placed,
                              const CefSize& popup_size,
                              const CefSize& view);

// The outline of |rect| drawn for --show-update-rect: the pixels (window
// pixels, y downwards) a closed line strip runs through, from the top-left
// corner clockwise and back.
std::array<CefPoint, 5> UpdateRectOutline(const CefRect& rect);

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_GL_LAYOUT_H_
