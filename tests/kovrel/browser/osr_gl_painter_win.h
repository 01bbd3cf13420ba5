#ifndef KOVREL_BROWSER_OSR_GL_PAINTER_WIN_H_
#define KOVREL_BROWSER_OSR_GL_PAINTER_WIN_H_

#include <windows.h>

#include <GL/gl.h>

#include "include/cef_browser.h"
#include "include/cef_render_handler.h"
#include "tests/kovrel/browser/main_context.h"

namespace client {

// Keeps an off-screen browser's pixels in one OpenGL texture (view and
// popup together) and draws it as a window-filling quad with the fixed
// function pipeline. Expects a current GL context on every call and never
// touches contexts itself.
class OsrGlPainter {
 public:
  explicit OsrGlPainter(const OsrRendererSettings& settings);
  ~OsrGlPainter();

  // Creates the GL state and the texture; once.
  void Initialize();
  // Deletes the texture.
  void Cleanup();

  // |buffer| is BGRA with premultiplied alpha, |width| x |height| device
  // pixels.
  void OnPaint(CefRefPtr<CefBrowser> browser,
               CefRenderHandler::PaintElementType type,
               const CefRenderHandler::RectList& dirtyRects,
               const void* buffer,
               int width,
               int height);
  void Render();

  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show);
  // |rect| in device pixels.
  void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect);
  void ResetPopupRects();
  CefRect PlacePopupRect(const CefRect& rect) const;

  void SetRotation(float spinX, float spinY);
  void AddRotation(float deltaX, float deltaY);

  const CefRect& popup_rect() const { return popup_rect_; }
  const CefRect& original_popup_rect() const { return original_popup_rect_; }
  int view_width() const { return view_width_; }
  int view_height() const { return view_height_; }
  bool IsTransparent() const;
  // Not tilted.
  bool IsFlat() const { return spin_x_ == 0 && spin_y_ == 0; }

 private:
  void UploadView(const CefRenderHandler::RectList& dirtyRects,
                  const void* buffer,
                  int width,
                  int height);
  void UploadPopup(const void* buffer, int width, int height);
  void DrawBackgroundGradient();
  void DrawUpdateRect();

  const OsrRendererSettings settings_;
  bool initialized_ = false;
  GLuint texture_id_ = 0;
  int view_width_ = 0;
  int view_height_ = 0;
  CefRect popup_rect_;
  CefRect original_popup_rect_;
  float spin_x_ = 0;
  float spin_y_ = 0;
  CefRect update_rect_;

  DISALLOW_COPY_AND_ASSIGN(OsrGlPainter);
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_GL_PAINTER_WIN_H_
