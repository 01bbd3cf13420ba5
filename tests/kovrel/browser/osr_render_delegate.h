/*
 * An abstract interface with one pure virtual method per callback, through which an off-screen
 * browser's client hands its rendering and input-related callbacks to whatever object shows the
 * browser. The browser comes with every call except the two accessibility updates.
 */
#ifndef KOVREL_BROWSER_OSR_RENDER_DELEGATE_H_
#define KOVREL_BROWSER_OSR_RENDER_DELEGATE_H_

#include "include/cef_browser.h"
#include "include/cef_render_handler.h"
#include "include/cef_values.h"

namespace client {

// What an off-screen browser's client hands on to the window that shows
// it: life span, geometry questions, frames, cursor, drag and IME state and
// accessibility updates. Framework UI thread.
class OsrRenderDelegate {
 public:
  virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser) = 0;
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) = 0;
  virtual bool GetRootScreenRect(CefRefPtr<CefBrowser> browser,
                                 CefRect& rect) = 0;
  // rect is an out-parameter. Unlike its neighbours this method has no return value to refuse
  // with, so it must always fill in a rectangle.
  virtual void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) = 0;
  // Maps a point in view coordinates to screen coordinates through the two reference parameters.
  // The bool says whether they were filled.
  virtual bool GetScreenPoint(CefRefPtr<CefBrowser> browser,
                              int viewX,
                              int viewY,
                              int& screenX,
                              int& screenY) = 0;
  virtual bool GetScreenInfo(CefRefPtr<CefBrowser> browser,
                             CefScreenInfo& screen_info) = 0;
  virtual void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) = 0;
  virtual void OnPopupSize(CefRefPtr<CefBrowser> browser,
                           const CefRect& rect) = 0;
  // Software frames arrive with a pixel buffer and its size. OnAcceleratedPaint receives a shared
  // texture handle instead.
  virtual void OnPaint(CefRefPtr<CefBrowser> browser,
                       CefRenderHandler::PaintElementType type,
                       const CefRenderHandler::RectList& dirtyRects,
                       const void* buffer,
                       int width,
                       int height) = 0;
  virtual void OnAcceleratedPaint(CefRefPtr<CefBrowser> browser,
                                  CefRenderHandler::PaintElementType type,
                                  const CefRenderHandler::RectList& dirtyRects,
                                  void* share_handle) = 0;
  virtual void OnCursorChange(CefRefPtr<CefBrowser> browser,
                              CefCursorHandle cursor,
                              CefRenderHandler::CursorType type,
                              const CefCursorInfo& custom_cursor_info) = 0;
  virtual bool StartDragging(CefRefPtr<CefBrowser> browser,
                             CefRefPtr<CefDragData> drag_data,
                             CefRenderHandler::DragOperationsMask allowed_ops,
                             int x,
                             int y) = 0;
  virtual void UpdateDragCursor(CefRefPtr<CefBrowser> browser,
                                CefRenderHandler::DragOperation operation) = 0;
  virtual void OnImeCompositionRangeChanged(
      CefRefPtr<CefBrowser> browser,
      const CefRange& selection_range,
      const CefRenderHandler::RectList& character_bounds) = 0;
  // Accessibility updates come as a generic value with no browser argument.
  virtual void OnAccessibilityTreeChange(CefRefPtr<CefValue> value) = 0;
  virtual void OnAccessibilityLocationChange(CefRefPtr<CefValue> value) = 0;

 protected:
  // The destructor is protected, so code holding only an OsrRenderDelegate pointer cannot delete
  // through it; deletion stays with the implementing type.
  virtual ~OsrRenderDelegate() {}
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_RENDER_DELEGATE_H_
