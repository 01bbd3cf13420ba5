// Framework images as GDI bitmaps and icons.

#ifndef KOVREL_FRAMEWORK_VIEWS_IMAGE_BITMAP_WIN_H_
#define KOVREL_FRAMEWORK_VIEWS_IMAGE_BITMAP_WIN_H_

#include <windows.h>

#include "include/cef_image.h"

namespace views {

// A 32-bit top-down DIB of the representation nearest |scale|, with
// premultiplied alpha (for AlphaBlend). Null for an empty image.
HBITMAP CreatePremultipliedBitmap(CefRefPtr<CefImage> image,
                                  float scale,
                                  int* width,
                                  int* height);

// An icon of the representation nearest |scale|; null for an empty image.
HICON CreateIconFromImage(CefRefPtr<CefImage> image, float scale);

}  // namespace views

#endif  // KOVREL_FRAMEWORK_VIEWS_IMAGE_BITMAP_WIN_H_
