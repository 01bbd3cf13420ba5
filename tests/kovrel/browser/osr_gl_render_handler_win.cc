#include "tests/kovrel/browser/osr_gl_render_handler_win.h"

#include <algorithm>

#include "include/base/cef_logging.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/gl_context_scope_win.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace client {

namespace {

const wchar_t kSurfaceClass[] = L"Client_OsrGlSurface";

void RegisterSurfaceClass(HINSTANCE instance) {
  static bool registered = false;
  if (registered)
    return;
  registered = true;
  WNDCLASSEXW wcex = {};
  wcex.cbSize = sizeof(wcex);
  // GL keeps the pixel format with the DC.
  wcex.style = CS_OWNDC;
  wcex.lpfnWndProc = DefWindowProcW;
  wcex.hInstance = instance;
  wcex.lpszClassName = kSurfaceClass;
  RegisterClassExW(&wcex);
}

}  // namespace

OsrGlRenderHandler::OsrGlRenderHandler(const OsrRendererSettings& settings,
                                       HWND hwnd)
    : OsrRenderHandlerWin(settings, hwnd), painter_(settings) {}

OsrGlRenderHandler::~OsrGlRenderHandler() {
  DisableGL();
}

void OsrGlRenderHandler::EnableGL() {
  CEF_REQUIRE_UI_THREAD();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterSurfaceClass(instance);
  // Never shown: a hidden top-level window only lends GL its drawable.
  surface_width_ = std::max(surface_width_, 1);
  surface_height_ = std::max(surface_height_, 1);
  surface_hwnd_ = CreateWindowExW(
      WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kSurfaceClass, nullptr, WS_POPUP, 0,
      0, surface_width_, surface_height_, nullptr, nullptr, instance, nullptr);
  if (!surface_hwnd_) {
    LOG(ERROR) << "No OpenGL surface for the off-screen window (error "
               << GetLastError() << "); nothing will be drawn.";
    return;
  }
  hdc_ = GetDC(surface_hwnd_);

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
  if (hrc_)
    wglDeleteContext(hrc_);
  if (IsWindow(surface_hwnd_)) {
    ReleaseDC(surface_hwnd_, hdc_);
    DestroyWindow(surface_hwnd_);
  }
  surface_hwnd_ = nullptr;
  hdc_ = nullptr;
  hrc_ = nullptr;
}

void OsrGlRenderHandler::SizeSurface(int width, int height) {
  if (width <= surface_width_ && height <= surface_height_)
    return;
  // GL keeps the size its drawable had when the context was made (a hidden
  // window's resize does not reach it), so a larger view takes a new
  // surface and context. Rounded up, so that growing by a few pixels at a
  // time does not make one each time; the view's next paint is a whole one
  // (its size changed), which fills the new texture.
  const int kStep = 256;
  surface_width_ =
      (std::max(width, surface_width_) + kStep - 1) / kStep * kStep;
  surface_height_ =
      (std::max(height, surface_height_) + kStep - 1) / kStep * kStep;
  DisableGL();
}

void OsrGlRenderHandler::ReadFrame(const CefRect& region) {
  frame_width_ = painter_.view_width();
  frame_height_ = painter_.view_height();
  if (frame_width_ <= 0 || frame_height_ <= 0)
    return;
  frame_.resize(static_cast<size_t>(frame_width_) * frame_height_);
  frame_region_ = region;
  // GL counts rows from the bottom; the frame keeps GL's order.
  const int gl_y = frame_height_ - (region.y + region.height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, frame_width_);
  glPixelStorei(GL_PACK_SKIP_PIXELS, region.x);
  glPixelStorei(GL_PACK_SKIP_ROWS, gl_y);
  glReadBuffer(GL_BACK);
  glReadPixels(region.x, gl_y, region.width, region.height, GL_BGRA,
               GL_UNSIGNED_BYTE, frame_.data());
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
}

void OsrGlRenderHandler::PresentFrame() {
  if (frame_width_ <= 0 || frame_height_ <= 0 || !IsWindow(hwnd()))
    return;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = frame_width_;
  // Positive: bottom row first, as GL reads.
  info.bmiHeader.biHeight = frame_height_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const CefRect& r = frame_region_;
  HDC window_dc = GetDC(hwnd());
  // StretchDIBits rather than SetDIBitsToDevice: under Wine here the latter
  // reports success and shows nothing. A bottom-up bitmap's source
  // rectangle counts its rows from the bottom.
  StretchDIBits(window_dc, r.x, r.y, r.width, r.height, r.x,
                frame_height_ - (r.y + r.height), r.width, r.height,
                frame_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  ReleaseDC(hwnd(), window_dc);
}

CefRect OsrGlRenderHandler::ChangedRegion(
    CefRenderHandler::PaintElementType type,
    const CefRenderHandler::RectList& dirtyRects) const {
  const CefRect whole(0, 0, painter_.view_width(), painter_.view_height());
  // Only a flat, opaque view without a popup or an outline changes on the
  // screen exactly where the page changed.
  if (type != PET_VIEW || dirtyRects.empty() || !painter_.IsFlat() ||
      painter_.IsTransparent() || !painter_.popup_rect().IsEmpty() ||
      settings().show_update_rect) {
    return whole;
  }
  int left = whole.width, top = whole.height, right = 0, bottom = 0;
  for (const CefRect& rect : dirtyRects) {
    left = std::min(left, std::max(rect.x, 0));
    top = std::min(top, std::max(rect.y, 0));
    right = std::max(right, std::min(rect.x + rect.width, whole.width));
    bottom = std::max(bottom, std::min(rect.y + rect.height, whole.height));
  }
  if (right <= left || bottom <= top)
    return whole;
  return CefRect(left, top, right - left, bottom - top);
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
  if (type == PET_VIEW && !painting_popup_)
    SizeSurface(width, height);
  if (!hdc_)
    EnableGL();
  if (!hrc_)
    return;

  {
    GlContextScope scope(hdc_, hrc_, false);
    painter_.OnPaint(browser, type, dirtyRects, buffer, width, height);

    if (type == PET_VIEW && !painter_.popup_rect().IsEmpty()) {
      // The view just painted over the popup; the framework repaints the
      // popup synchronously into the same texture.
      painting_popup_ = true;
      browser->GetHost()->Invalidate(PET_POPUP);
      painting_popup_ = false;
    }
    painter_.Render();
    ReadFrame(ChangedRegion(type, dirtyRects));
  }
  PresentFrame();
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
  {
    GlContextScope scope(hdc_, hrc_, false);
    painter_.Render();
    ReadFrame(CefRect(0, 0, painter_.view_width(), painter_.view_height()));
  }
  PresentFrame();
}

}  // namespace client
