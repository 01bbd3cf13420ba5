/*
 * Computes, as plain numbers, the texture uploads for a view paint and a popup paint, where a
 * popup is moved to inside the view, and the outline of an update rect. The popup placement
 * computed here is the rect the popup upload plan takes. The view plan compares the previous view
 * size with the new one, so the caller must keep the last painted size between paints.
 */
#include "tests/kovrel/browser/osr_gl_layout.h"

#include <algorithm>

namespace client {

GlViewUploadPlan PlanViewUpload(const CefSize& old_size,
                                const CefSize& new_size,
                                const std::vector<CefRect>& dirty_rects) {
  GlViewUploadPlan plan;
  const CefRect whole(0, 0, new_size.width, new_size.height);
  // A size change, or a single rect equal to the whole new view, means one upload of the entire
  // buffer; for example, the rect (0,0,800,600) on an 800x600 view sets full.
  plan.full = old_size != new_size ||
              (dirty_rects.size() == 1 && dirty_rects[0] == whole);
  if (plan.full) {
    GlUpload upload;
    upload.width = new_size.width;
    upload.height = new_size.height;
    upload.row_length = new_size.width;
    plan.uploads.push_back(upload);
    return plan;
  }

  for (const CefRect& rect : dirty_rects) {
    // A rect reaching outside the buffer would make GL read past its end:
    // only the part inside the view is copied.
    const int left = std::max(rect.x, 0);
    const int top = std::max(rect.y, 0);
    // Example on a 100x50 view: the rect (90,-5,20,10) clips to left 90, top 0, right 100, bottom
    // 5, which gives a 10x5 upload that skips 90 pixels of each row.
    const int right = std::min(rect.x + rect.width, new_size.width);
    const int bottom = std::min(rect.y + rect.height, new_size.height);
    if (right <= left || bottom <= top)
      continue;
    GlUpload upload;
    upload.x = left;
    upload.y = top;
    upload.width = right - left;
    upload.height = bottom - top;
    upload.skip_pixels = left;
    upload.skip_rows = top;
    upload.row_length = new_size.width;
    plan.uploads.push_back(upload);
  }
  return plan;
}

CefRect PlacePopupRect(const CefRect& requested, const CefSize& view) {
  CefRect placed = requested;
  placed.x = std::max(placed.x, 0);
  placed.y = std::max(placed.y, 0);
  // This moves the popup back so that its right edge meets the view's edge. A popup wider than the
  // view gets a negative x here, which is clamped to 0 below so that its left edge shows.
  if (placed.x + placed.width > view.width)
    placed.x = view.width - placed.width;
  if (placed.y + placed.height > view.height)
    placed.y = view.height - placed.height;
  placed.x = std::max(placed.x, 0);
  placed.y = std::max(placed.y, 0);
  return placed;
}

GlPopupUpload PlanPopupUpload(const CefRect& placed,
                              const CefSize& popup_size,
                              const CefSize& view) {
  GlPopupUpload result;
  if (placed.IsEmpty())
    return result;

  GlUpload& upload = result.upload;
  int x = placed.x;
  int y = placed.y;
  // A negative position skips the popup's hidden leading columns or rows in the source buffer, so
  // the texture write starts at the view's edge.
  if (x < 0) {
    upload.skip_pixels = -x;
    x = 0;
  }
  if (y < 0) {
    upload.skip_rows = -y;
    y = 0;
  }
  upload.x = x;
  upload.y = y;
  const int width = popup_size.width;
  const int height = popup_size.height;
  upload.width = x + width > view.width ? view.width - x : width;
  upload.height = y + height > view.height ? view.height - y : height;
  upload.row_length = popup_size.width;
  result.has_upload = upload.width > 0 && upload.height > 0;
  return result;
}

// Left starts one pixel in from the rect's edge and bottom one pixel up from it; for (10,20,30,40)
// the strip runs through (11,20), (40,20), (40,59), (11,59), (11,20).
std::array<CefPoint, 5> UpdateRectOutline(const CefRect& rect) {
  const int left = rect.x + 1;
  const int right = rect.x + rect.width;
  const int top = rect.y;
  const int bottom = rect.y + rect.height - 1;
  return {CefPoint(left, top), CefPoint(right, top), CefPoint(right, bottom),
          CefPoint(left, bottom), CefPoint(left, top)};
}

}  // namespace client
