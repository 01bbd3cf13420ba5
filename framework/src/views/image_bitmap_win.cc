/*
 * Converts framework images into GDI objects: a 32-bit top-down DIB section with premultiplied
 * alpha for drawing, or an icon built from straight-alpha pixels. Both go through CreateDib, which
 * asks the image for its BGRA pixels at a scale and copies them into a new DIB section.
 */
#include "views/image_bitmap_win.h"

#include <cstring>

namespace views {

namespace {

HBITMAP CreateDib(CefRefPtr<CefImage> image,
                  float scale,
                  cef_alpha_type_t alpha,
                  int* width,
                  int* height) {
  if (!image || image->IsEmpty())
    return nullptr;
  int w = 0, h = 0;
  CefRefPtr<CefBinaryValue> pixels =
      image->GetAsBitmap(scale, CEF_COLOR_TYPE_BGRA_8888, alpha, w, h);
  // Rejects a buffer smaller than four bytes per pixel, so the copy below never reads past it.
  if (!pixels || w <= 0 || h <= 0 ||
      pixels->GetSize() < static_cast<size_t>(w) * h * 4) {
    return nullptr;
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  // A negative height makes row 0 the top, matching the order GetAsBitmap returns.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap =
      ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits)
    return nullptr;
  // |width| and |height| are written only on success and stay unchanged on any null return.
  pixels->GetData(bits, static_cast<size_t>(w) * h * 4, 0);
  *width = w;
  *height = h;
  return bitmap;
}

}  // namespace

HBITMAP CreatePremultipliedBitmap(CefRefPtr<CefImage> image,
                                  float scale,
                                  int* width,
                                  int* height) {
  return CreateDib(image, scale, CEF_ALPHA_TYPE_PREMULTIPLIED, width, height);
}

HICON CreateIconFromImage(CefRefPtr<CefImage> image, float scale) {
  int w = 0, h = 0;
  // Icons take straight (post-multiplied) alpha, unlike the AlphaBlend bitmap above.
  HBITMAP color =
      CreateDib(image, scale, CEF_ALPHA_TYPE_POSTMULTIPLIED, &w, &h);
  if (!color)
    return nullptr;
  // The alpha channel decides; the mask only has to exist.
  HBITMAP mask = ::CreateBitmap(w, h, 1, 1, nullptr);
  ICONINFO info = {};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it succeeded.
  HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(color);
  ::DeleteObject(mask);
  return icon;
}

}  // namespace views
