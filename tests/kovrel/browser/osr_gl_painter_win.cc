#include "tests/kovrel/browser/osr_gl_painter_win.h"

#include "tests/kovrel/browser/osr_gl_layout.h"

// OpenGL 1.2 names that opengl32's 1.1 header lacks; the driver has them.
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#ifndef GL_UNSIGNED_INT_8_8_8_8_REV
#define GL_UNSIGNED_INT_8_8_8_8_REV 0x8367
#endif

namespace client {

namespace {

// s, t, x, y, z per vertex: texture row 0 (the page's top) at the window's
// top.
const GLfloat kViewQuad[] = {
    0.0f, 1.0f, -1.0f, -1.0f, 0.0f,  //
    1.0f, 1.0f, 1.0f,  -1.0f, 0.0f,  //
    1.0f, 0.0f, 1.0f,  1.0f,  0.0f,  //
    0.0f, 0.0f, -1.0f, 1.0f,  0.0f,
};

void SetUnpack(const GlUpload& upload) {
  glPixelStorei(GL_UNPACK_ROW_LENGTH, upload.row_length);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, upload.skip_pixels);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, upload.skip_rows);
}

}  // namespace

OsrGlPainter::OsrGlPainter(const OsrRendererSettings& settings)
    : settings_(settings) {}

OsrGlPainter::~OsrGlPainter() {}

bool OsrGlPainter::IsTransparent() const {
  return CefColorGetA(settings_.background_color) == 0;
}

void OsrGlPainter::Initialize() {
  if (initialized_)
    return;

  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  if (IsTransparent()) {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  } else {
    const cef_color_t color = settings_.background_color;
    glClearColor(CefColorGetR(color) / 255.0f, CefColorGetG(color) / 255.0f,
                 CefColorGetB(color) / 255.0f, 1.0f);
  }
  // Rows of the framework's buffers are not padded.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

  glGenTextures(1, &texture_id_);
  glBindTexture(GL_TEXTURE_2D, texture_id_);
  // Drawn at exactly its size: no filtering wanted.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

  initialized_ = true;
}

void OsrGlPainter::Cleanup() {
  if (texture_id_ != 0) {
    glDeleteTextures(1, &texture_id_);
    texture_id_ = 0;
  }
  initialized_ = false;
}

void OsrGlPainter::OnPaint(CefRefPtr<CefBrowser> browser,
                           CefRenderHandler::PaintElementType type,
                           const CefRenderHandler::RectList& dirtyRects,
                           const void* buffer,
                           int width,
                           int height) {
  if (!initialized_)
    Initialize();

  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture_id_);
  if (type == PET_VIEW)
    UploadView(dirtyRects, buffer, width, height);
  else if (type == PET_POPUP)
    UploadPopup(buffer, width, height);
  glDisable(GL_TEXTURE_2D);
}

void OsrGlPainter::UploadView(const CefRenderHandler::RectList& dirtyRects,
                              const void* buffer,
                              int width,
                              int height) {
  const CefSize old_size(view_width_, view_height_);
  view_width_ = width;
  view_height_ = height;

  if (settings_.show_update_rect && !dirtyRects.empty())
    update_rect_ = dirtyRects[0];

  const GlViewUploadPlan plan =
      PlanViewUpload(old_size, CefSize(width, height), dirtyRects);
  for (const GlUpload& upload : plan.uploads) {
    SetUnpack(upload);
    if (plan.full) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, upload.width, upload.height, 0,
                   GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, buffer);
    } else {
      // The whole buffer each time; the skips pick the rectangle.
      glTexSubImage2D(GL_TEXTURE_2D, 0, upload.x, upload.y, upload.width,
                      upload.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      buffer);
    }
  }
}

void OsrGlPainter::UploadPopup(const void* buffer, int width, int height) {
  const GlPopupUpload popup = PlanPopupUpload(
      popup_rect_, CefSize(width, height), CefSize(view_width_, view_height_));
  if (!popup.has_upload)
    return;
  // The popup overwrites its part of the view; the view's next paint there
  // restores it.
  SetUnpack(popup.upload);
  glTexSubImage2D(GL_TEXTURE_2D, 0, popup.upload.x, popup.upload.y,
                  popup.upload.width, popup.upload.height, GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, buffer);
}

void OsrGlPainter::Render() {
  if (view_width_ == 0 || view_height_ == 0)
    return;

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(0, 0, view_width_, view_height_);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();

  const bool transparent = IsTransparent();
  const bool tilted = spin_x_ != 0 || spin_y_ != 0;
  // Shows only where the page is transparent or, tilted, does not cover the
  // window: red below, blue above. An opaque, flat page hides it entirely,
  // and a window-sized fill is not free on a software rasteriser.
  if (transparent || tilted)
    DrawBackgroundGradient();

  if (spin_x_ != 0)
    glRotatef(-spin_x_, 1.0f, 0.0f, 0.0f);
  if (spin_y_ != 0)
    glRotatef(-spin_y_, 0.0f, 1.0f, 0.0f);

  if (transparent) {
    // The framework's pixels carry premultiplied alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
  }

  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture_id_);
  glInterleavedArrays(GL_T2F_V3F, 0, kViewQuad);
  glDrawArrays(GL_QUADS, 0, 4);
  glDisable(GL_TEXTURE_2D);

  if (transparent)
    glDisable(GL_BLEND);

  if (settings_.show_update_rect && !update_rect_.IsEmpty())
    DrawUpdateRect();
}

void OsrGlPainter::DrawBackgroundGradient() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glBegin(GL_QUADS);
  glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
  glVertex2f(-1.0f, -1.0f);
  glVertex2f(1.0f, -1.0f);
  glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
  glVertex2f(1.0f, 1.0f);
  glVertex2f(-1.0f, 1.0f);
  glEnd();
  glPopAttrib();
}

void OsrGlPainter::DrawUpdateRect() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  // Window pixels, y downwards.
  glOrtho(0, view_width_, view_height_, 0, 0, 1);

  glLineWidth(1);
  glColor3f(1.0f, 0.0f, 0.0f);
  glBegin(GL_LINE_STRIP);
  // Through pixel centres, so that each point's own pixel is lit whatever
  // the rasteriser's rule for lines on pixel edges.
  for (const CefPoint& point : UpdateRectOutline(update_rect_))
    glVertex2f(point.x + 0.5f, point.y + 0.5f);
  glEnd();

  glPopMatrix();
  glPopAttrib();
}

void OsrGlPainter::OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  if (!show)
    ResetPopupRects();
}

void OsrGlPainter::OnPopupSize(CefRefPtr<CefBrowser> browser,
                               const CefRect& rect) {
  if (rect.width <= 0 || rect.height <= 0)
    return;
  original_popup_rect_ = rect;
  popup_rect_ = PlacePopupRect(rect);
}

void OsrGlPainter::ResetPopupRects() {
  popup_rect_.Set(0, 0, 0, 0);
  original_popup_rect_.Set(0, 0, 0, 0);
}

CefRect OsrGlPainter::PlacePopupRect(const CefRect& rect) const {
  return client::PlacePopupRect(rect, CefSize(view_width_, view_height_));
}

void OsrGlPainter::SetRotation(float spinX, float spinY) {
  spin_x_ = spinX;
  spin_y_ = spinY;
}

void OsrGlPainter::AddRotation(float deltaX, float deltaY) {
  spin_x_ -= deltaX;
  spin_y_ -= deltaY;
}

}  // namespace client
