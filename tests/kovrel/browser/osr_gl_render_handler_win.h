#ifndef KOVREL_BROWSER_OSR_GL_RENDER_HANDLER_WIN_H_
#define KOVREL_BROWSER_OSR_GL_RENDER_HANDLER_WIN_H_

#include <cstdint>
#include <vector>

#include "tests/kovrel/browser/osr_gl_painter_win.h"
#include "tests/kovrel/browser/osr_render_handler_win.h"

namespace client {

// The OpenGL renderer: owns the WGL context and the paint sequence; the
// painter owns the texture and draws. The context is current only while
// one call runs, so nothing else on the thread sees it. Used whenever
// shared textures are off, and when Direct3D 11 cannot be used.
//
// GL draws into a hidden surface window of the view's size, and each frame
// is copied to the off-screen window with GDI. Wine's X11 driver shows
// nothing of a window that has an OpenGL pixel format here (neither its GL
// frames nor GDI drawing), so the visible window never gets one.
class OsrGlRenderHandler : public OsrRenderHandlerWin {
 public:
  OsrGlRenderHandler(const OsrRendererSettings& settings, HWND hwnd);
  ~OsrGlRenderHandler() override;

  // OsrRenderHandlerWin methods.
  void SetRotation(float spinX, float spinY) override;
  void AddRotation(float deltaX, float deltaY) override;
  bool IsOverPopup(int x, int y) const override;
  int PopupOffsetX() const override;
  int PopupOffsetY() const override;
  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> browser,
               CefRenderHandler::PaintElementType type,
               const CefRenderHandler::RectList& dirtyRects,
               const void* buffer,
               int width,
               int height) override;
  void OnAcceleratedPaint(CefRefPtr<CefBrowser> browser,
                          CefRenderHandler::PaintElementType type,
                          const CefRenderHandler::RectList& dirtyRects,
                          void* share_handle) override;
  void Render() override;

  // Whether a GL context could be made.
  bool has_context() const { return hrc_ != nullptr; }

 private:
  void EnableGL();
  void DisableGL();
  // Makes sure the surface holds a view of |width| x |height| before GL
  // draws into it.
  void SizeSurface(int width, int height);
  // With the context current: reads |region| of the frame drawn.
  void ReadFrame(const CefRect& region);
  // What a paint changed on the screen: its dirty rects' bounds, or the
  // whole view when tilt, transparency, a popup or the outline make more
  // than that change.
  CefRect ChangedRegion(CefRenderHandler::PaintElementType type,
                        const CefRenderHandler::RectList& dirtyRects) const;
  // Copies the frame read to the off-screen window.
  void PresentFrame();

  OsrGlPainter painter_;
  HWND surface_hwnd_ = nullptr;
  HDC hdc_ = nullptr;
  HGLRC hrc_ = nullptr;
  int surface_width_ = 0;
  int surface_height_ = 0;
  bool painting_popup_ = false;
  // The last frame, bottom row first, as GL reads it.
  std::vector<uint32_t> frame_;
  int frame_width_ = 0;
  int frame_height_ = 0;
  // The part of |frame_| read last, in view pixels (y downwards).
  CefRect frame_region_;

  DISALLOW_COPY_AND_ASSIGN(OsrGlRenderHandler);
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_GL_RENDER_HANDLER_WIN_H_
