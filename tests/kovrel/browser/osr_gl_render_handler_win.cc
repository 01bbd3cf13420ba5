#include "tests/kovrel/browser/osr_gl_render_handler_win.h"

#include "include/base/cef_logging.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/gl_context_scope_win.h"

namespace client {

OsrGlRenderHandler::OsrGlRenderHandler(const OsrRendererSettings& settings,
                                       HWND hwnd)
    : OsrRenderHandlerWin(settings, hwnd), painter_(settings) {}

OsrGlRenderHandler::~OsrGlRenderHandler() {
  DisableGL();
}

void OsrGlRenderHandler::EnableGL() {
  CEF_REQUIRE_UI_THREAD();
  hdc_ = GetDC(hwnd());

  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof(pfd);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 24;
  pfd.cDepthBits = 16;
  pfd.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(hdc_, &pfd);
  SetPixelFormat(hdc_, format, &pfd);

  hrc_ = wglCreateContext(hdc_);
  if (!hrc_) {
    // Painting cannot show anything then; say so once rather than leave a
    // blank window unexplained.
    LOG(ERROR) << "No OpenGL context for the off-screen window (error "
               << GetLastError() << "); nothing will be drawn.";
    return;
  }

  GlContextScope scope(hdc_, hrc_, false);
  painter_.Initialize();
}

void OsrGlRenderHandler::DisableGL() {
  CEF_REQUIRE_UI_THREAD();
  if (!hdc_)
    return;

  if (hrc_) {
    GlContextScope scope(hdc_, hrc_, false);
    painter_.Cleanup();
  }

  // A window destroyed first took its DC and context with it.
  if (IsWindow(hwnd())) {
    if (hrc_)
      wglDeleteContext(hrc_);
    ReleaseDC(hwnd(), hdc_);
  }
  hdc_ = nullptr;
  hrc_ = nullptr;
}

void OsrGlRenderHandler::SetRotation(float spinX, float spinY) {
  painter_.SetRotation(spinX, spinY);
  RequestFrame();
}

void OsrGlRenderHandler::AddRotation(float deltaX, float deltaY) {
  painter_.AddRotation(deltaX, deltaY);
  RequestFrame();
}

bool OsrGlRenderHandler::IsOverPopup(int x, int y) const {
  return painter_.popup_rect().Contains(x, y);
}

int OsrGlRenderHandler::PopupOffsetX() const {
  return painter_.original_popup_rect().x - painter_.popup_rect().x;
}

int OsrGlRenderHandler::PopupOffsetY() const {
  return painter_.original_popup_rect().y - painter_.popup_rect().y;
}

void OsrGlRenderHandler::OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  CEF_REQUIRE_UI_THREAD();
  if (!show) {
    painter_.ResetPopupRects();
    // The view under the popup has to come back.
    browser->GetHost()->Invalidate(PET_VIEW);
  }
  painter_.OnPopupShow(browser, show);
}

void OsrGlRenderHandler::OnPopupSize(CefRefPtr<CefBrowser> browser,
                                     const CefRect& rect) {
  CEF_REQUIRE_UI_THREAD();
  painter_.OnPopupSize(browser, rect);
}

void OsrGlRenderHandler::OnPaint(CefRefPtr<CefBrowser> browser,
                                 CefRenderHandler::PaintElementType type,
                                 const CefRenderHandler::RectList& dirtyRects,
                                 const void* buffer,
                                 int width,
                                 int height) {
  CEF_REQUIRE_UI_THREAD();

  if (painting_popup_) {
    // Re-entered from the Invalidate below: the context is current.
    painter_.OnPaint(browser, type, dirtyRects, buffer, width, height);
    return;
  }
  if (!hdc_)
    EnableGL();
  if (!hrc_)
    return;

  GlContextScope scope(hdc_, hrc_, true);
  painter_.OnPaint(browser, type, dirtyRects, buffer, width, height);

  if (type == PET_VIEW && !painter_.popup_rect().IsEmpty()) {
    // The view just painted over the popup; the framework repaints the
    // popup synchronously into the same texture.
    painting_popup_ = true;
    browser->GetHost()->Invalidate(PET_POPUP);
    painting_popup_ = false;
  }
  painter_.Render();
}

void OsrGlRenderHandler::OnAcceleratedPaint(
    CefRefPtr<CefBrowser> browser,
    CefRenderHandler::PaintElementType type,
    const CefRenderHandler::RectList& dirtyRects,
    void* share_handle) {
  // Shared textures are the Direct3D 11 renderer's; they never come here.
}

void OsrGlRenderHandler::Render() {
  CEF_REQUIRE_UI_THREAD();
  if (!hdc_)
    EnableGL();
  if (!hrc_)
    return;
  GlContextScope scope(hdc_, hrc_, true);
  painter_.Render();
}

}  // namespace client
