/*
 * Converts logical sizes and requested client areas into device-pixel sizes and window rectangles
 * for root windows on Windows, and reads the DPI carried by a DPI-change message parameter.
 */
#include "tests/kovrel/browser/root_window_geometry_win.h"

#include <algorithm>
#include <cmath>

namespace client {

const int kMinimumAutoResizeWidth = 200;

namespace {

// Rounds down, so 101 logical pixels at scale 1.5 gives 151, not 152.
int ToDevice(int logical, float scale_factor) {
  return static_cast<int>(
      std::floor(static_cast<float>(logical) * scale_factor));
}

}  // namespace

SIZE AutoResizeClientSize(int width, int height, float scale_factor) {
  SIZE size;
  // The width is raised to the minimum before scaling, so a request for 150 x 300 at scale 1.5
  // gives 300 x 450.
  size.cx = ToDevice(std::max(width, kMinimumAutoResizeWidth), scale_factor);
  size.cy = ToDevice(height, scale_factor);
  return size;
}

bool SquareDpiFromParam(WPARAM wParam, int* dpi) {
  const int dpi_x = LOWORD(wParam);
  const int dpi_y = HIWORD(wParam);
  // On a mismatch *dpi is left untouched.
  if (dpi_x != dpi_y)
    return false;
  *dpi = dpi_x;
  return true;
}

WindowPlacement PlacementForClientRect(const RECT& client_rect,
                                       DWORD style,
                                       DWORD ex_style,
                                       bool with_menu) {
  if (IsRectEmpty(&client_rect))
    return {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
  RECT window_rect = client_rect;
  // AdjustWindowRectEx grows the rectangle by the frame, so only its size is used below.
  AdjustWindowRectEx(&window_rect, style, with_menu, ex_style);
  // The frame grows outwards, but the window keeps the requested origin.
  return {client_rect.left, client_rect.top,
          window_rect.right - window_rect.left,
          window_rect.bottom - window_rect.top};
}

}  // namespace client
