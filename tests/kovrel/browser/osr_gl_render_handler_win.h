#ifndef KOVREL_BROWSER_OSR_GL_RENDER_HANDLER_WIN_H_
#define KOVREL_BROWSER_OSR_GL_RENDER_HANDLER_WIN_H_

#include "tests/kovrel/browser/osr_gl_painter_win.h"
#include "tests/kovrel/browser/osr_render_handler_win.h"

namespace client {

// The OpenGL renderer: owns the window's WGL context and the paint
// sequence; the painter owns the texture and draws. The context is current
// only while one call runs, so nothing else on the thread sees it. Used
// whenever shared textures are off, and when Direct3D 11 cannot be used.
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

  // Whether a GL context could be made for the window.
  bool has_context() const { return hrc_ != nullptr; }

 private:
  void EnableGL();
  void DisableGL();

  OsrGlPainter painter_;
  HDC hdc_ = nullptr;
  HGLRC hrc_ = nullptr;
  bool painting_popup_ = false;

  DISALLOW_COPY_AND_ASSIGN(OsrGlRenderHandler);
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_GL_RENDER_HANDLER_WIN_H_
