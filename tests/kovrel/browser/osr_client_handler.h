/*
 * Declares the client for off-screen browsers: one reference-counted object that is ClientHandler,
 * CefRenderHandler and CefAccessibilityHandler at once, so GetRenderHandler and
 * GetAccessibilityHandler both return this. Callbacks pass through to an OsrRenderDelegate the
 * handler does not own. DetachRenderDelegate is how the delegate's owner cuts the link.
 */
#ifndef KOVREL_BROWSER_OSR_CLIENT_HANDLER_H_
#define KOVREL_BROWSER_OSR_CLIENT_HANDLER_H_

#include "include/cef_accessibility_handler.h"
#include "include/cef_render_handler.h"
#include "tests/kovrel/browser/client_handler.h"
#include "tests/kovrel/browser/osr_render_delegate.h"

namespace client {

// The client of off-screen browsers: ClientHandler, plus the framework's
// render and accessibility callbacks handed to the window that shows the
// browser. Once that window is gone (DetachRenderDelegate) the callbacks
// get the framework's defaults.
class OsrClientHandler : public ClientHandler,
                         public CefRenderHandler,
                         public CefAccessibilityHandler {
 public:
  // |render_delegate| must not be null, and |startup_url| is handed on to ClientHandler.
  OsrClientHandler(ClientHandler::Delegate* delegate,
                   OsrRenderDelegate* render_delegate,
                   const std::string& startup_url);

  // Any thread; takes effect on the UI thread.
  void DetachRenderDelegate();

  // CefClient methods.
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }

  // CefLifeSpanHandler methods.
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  // Reaches the delegate, if one is still attached, before ClientHandler.
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefRenderHandler methods.
  CefRefPtr<CefAccessibilityHandler> GetAccessibilityHandler() override {
    // Handing back this object makes accessibility updates go through the same render_delegate_ as
    // painting, so they stop together when it is detached.
    return this;
  }
  // False when no delegate is attached.
  bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  // Always fills |rect|, with a 1x1 view when detached.
  void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  // False, with the outputs left alone, when no delegate is attached.
  bool GetScreenPoint(CefRefPtr<CefBrowser> browser,
                      int viewX,
                      int viewY,
                      int& screenX,
                      int& screenY) override;
  bool GetScreenInfo(CefRefPtr<CefBrowser> browser,
                     CefScreenInfo& screen_info) override;
  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> browser,
               PaintElementType type,
               const RectList& dirtyRects,
               const void* buffer,
               int width,
               int height) override;
  void OnAcceleratedPaint(CefRefPtr<CefBrowser> browser,
                          PaintElementType type,
                          const RectList& dirtyRects,
                          void* share_handle) override;
  void OnCursorChange(CefRefPtr<CefBrowser> browser,
                      CefCursorHandle cursor,
                      CursorType type,
                      const CefCursorInfo& custom_cursor_info) override;
  // False when no delegate is attached.
  bool StartDragging(CefRefPtr<CefBrowser> browser,
                     CefRefPtr<CefDragData> drag_data,
                     CefRenderHandler::DragOperationsMask allowed_ops,
                     int x,
                     int y) override;
  void UpdateDragCursor(CefRefPtr<CefBrowser> browser,
                        CefRenderHandler::DragOperation operation) override;
  void OnImeCompositionRangeChanged(CefRefPtr<CefBrowser> browser,
                                    const CefRange& selection_range,
                                    const RectList& character_bounds) override;

  // CefAccessibilityHandler methods.
  void OnAccessibilityTreeChange(CefRefPtr<CefValue> value) override;
  void OnAccessibilityLocationChange(CefRefPtr<CefValue> value) override;

 private:
  // Read and cleared on the UI thread only.
  OsrRenderDelegate* render_delegate_;

  // The framework and tasks posted by DetachRenderDelegate hold references, so the handler's
  // lifetime follows that count.
  IMPLEMENT_REFCOUNTING(OsrClientHandler);
  DISALLOW_COPY_AND_ASSIGN(OsrClientHandler);
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_CLIENT_HANDLER_H_
