#ifndef KOVREL_BROWSER_ROOT_WINDOW_GEOMETRY_WIN_H_
#define KOVREL_BROWSER_ROOT_WINDOW_GEOMETRY_WIN_H_

#include <windows.h>

namespace client {

// An extension popup narrower than this cannot show its page sensibly.
extern const int kMinimumAutoResizeWidth;

// The client-area size, in device pixels, for a browser that asked to be
// |width| x |height| logical pixels on a screen with |scale_factor|.
SIZE AutoResizeClientSize(int width, int height, float scale_factor);

// Reads a WM_DPICHANGED parameter: true with the DPI when horizontal and
// vertical DPI agree; false for non-square scaling, which is not supported.
bool SquareDpiFromParam(WPARAM wParam, int* dpi);

// The rectangle a root window is created with: the requested client area
// grown by the frame (and menu bar when |with_menu|). An empty request means
// the system's default placement, given as CW_USEDEFAULT everywhere.
struct WindowPlacement {
  int x;
  int y;
  int width;
  int height;
};
WindowPlacement PlacementForClientRect(const RECT& client_rect,
                                       DWORD style,
                                       DWORD ex_style,
                                       bool with_menu);

}  // namespace client

#endif  // KOVREL_BROWSER_ROOT_WINDOW_GEOMETRY_WIN_H_
