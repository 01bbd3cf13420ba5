/*
 * Forwards the framework's render, accessibility and life-span callbacks for off-screen browsers
 * to the render delegate, which is the window that shows them, while one is attached. Every
 * callback checks that it runs on the UI thread, and DetachRenderDelegate moves itself to that
 * thread before clearing the pointer. So render_delegate_ is only read and cleared there, and a
 * callback never sees it change partway through. After detaching, the boolean queries return
 * false, GetViewRect reports a one-pixel view and the other callbacks do nothing. The life-span
 * callbacks still reach ClientHandler either way.
 */
#include "tests/kovrel/browser/osr_client_handler.h"

#include "include/base/cef_bind.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"

namespace client {

OsrClientHandler::OsrClientHandler(ClientHandler::Delegate* delegate,
                                   OsrRenderDelegate* render_delegate,
                                   const std::string& startup_url)
    : ClientHandler(delegate, true, startup_url),
      render_delegate_(render_delegate) {
  // A delegate is required at creation; only DetachRenderDelegate may clear it later.
  DCHECK(render_delegate_);
}

void OsrClientHandler::DetachRenderDelegate() {
  // Off the UI thread it posts itself there and returns at once, so the delegate can still get
  // callbacks until that task runs.
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI,
                base::Bind(&OsrClientHandler::DetachRenderDelegate, this));
    return;
  }
  render_delegate_ = nullptr;
}

void OsrClientHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  // The window learns of the new browser before ClientHandler does its own handling.
  if (render_delegate_)
    render_delegate_->OnAfterCreated(browser);
  ClientHandler::OnAfterCreated(browser);
}

void OsrClientHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  // The delegate hears of the close before ClientHandler, which is reached even when no delegate
  // is left.
  if (render_delegate_)
    render_delegate_->OnBeforeClose(browser);
  ClientHandler::OnBeforeClose(browser);
}

bool OsrClientHandler::GetRootScreenRect(CefRefPtr<CefBrowser> browser,
                                         CefRect& rect) {
  CEF_REQUIRE_UI_THREAD();
  // False when detached, which leaves the framework to use its default.
  return render_delegate_ && render_delegate_->GetRootScreenRect(browser, rect);
}

void OsrClientHandler::GetViewRect(CefRefPtr<CefBrowser> browser,
                                   CefRect& rect) {
  CEF_REQUIRE_UI_THREAD();
  // For example, after detaching, the view becomes 1x1 at the origin instead of whatever size the
  // window last reported.
  if (!render_delegate_) {
    // The framework may not be given an empty view.
    rect = CefRect(0, 0, 1, 1);
    return;
  }
  render_delegate_->GetViewRect(browser, rect);
}

bool OsrClientHandler::GetScreenPoint(CefRefPtr<CefBrowser> browser,
                                      int viewX,
                                      int viewY,
                                      int& screenX,
                                      int& screenY) {
  CEF_REQUIRE_UI_THREAD();
  // The short-circuit leaves screenX and screenY untouched when no delegate is attached.
  return render_delegate_ && render_delegate_->GetScreenPoint(
                                 browser, viewX, viewY, screenX, screenY);
}

bool OsrClientHandler::GetScreenInfo(CefRefPtr<CefBrowser> browser,
                                     CefScreenInfo& screen_info) {
  CEF_REQUIRE_UI_THREAD();
  // Without a delegate, screen_info is left as the framework passed it.
  return render_delegate_ &&
         render_delegate_->GetScreenInfo(browser, screen_info);
}

void OsrClientHandler::OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  CEF_REQUIRE_UI_THREAD();
  // Popup show and size both go to the delegate, or are dropped together after detaching.
  if (render_delegate_)
    render_delegate_->OnPopupShow(browser, show);
}

void OsrClientHandler::OnPopupSize(CefRefPtr<CefBrowser> browser,
                                   const CefRect& rect) {
  CEF_REQUIRE_UI_THREAD();
  if (render_delegate_)
    render_delegate_->OnPopupSize(browser, rect);
}

void OsrClientHandler::OnPaint(CefRefPtr<CefBrowser> browser,
                               PaintElementType type,
                               const RectList& dirtyRects,
                               const void* buffer,
                               int width,
                               int height) {
  CEF_REQUIRE_UI_THREAD();
  // Frames painted after the window is detached are dropped without being read.
  if (render_delegate_)
    render_delegate_->OnPaint(browser, type, dirtyRects, buffer, width, height);
}

void OsrClientHandler::OnAcceleratedPaint(CefRefPtr<CefBrowser> browser,
                                          PaintElementType type,
                                          const RectList& dirtyRects,
                                          void* share_handle) {
  CEF_REQUIRE_UI_THREAD();
  // The shared texture handle is passed through unchanged, or ignored when detached.
  if (render_delegate_)
    render_delegate_->OnAcceleratedPaint(browser, type, dirtyRects,
                                         share_handle);
}

void OsrClientHandler::OnCursorChange(CefRefPtr<CefBrowser> browser,
                                      CefCursorHandle cursor,
                                      CursorType type,
                                      const CefCursorInfo& custom_cursor_info) {
  CEF_REQUIRE_UI_THREAD();
  // The cursor change is dropped after detaching.
  if (render_delegate_)
    render_delegate_->OnCursorChange(browser, cursor, type, custom_cursor_info);
}

bool OsrClientHandler::StartDragging(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefDragData> drag_data,
    CefRenderHandler::DragOperationsMask allowed_ops,
    int x,
    int y) {
  CEF_REQUIRE_UI_THREAD();
  // False when detached, which reports that no drag was started.
  return render_delegate_ &&
         render_delegate_->StartDragging(browser, drag_data, allowed_ops, x, y);
}

void OsrClientHandler::UpdateDragCursor(
    CefRefPtr<CefBrowser> browser,
    CefRenderHandler::DragOperation operation) {
  CEF_REQUIRE_UI_THREAD();
  // Drag cursor updates only reach a delegate that is still attached.
  if (render_delegate_)
    render_delegate_->UpdateDragCursor(browser, operation);
}

void OsrClientHandler::OnImeCompositionRangeChanged(
    CefRefPtr<CefBrowser> browser,
    const CefRange& selection_range,
    const RectList& character_bounds) {
  CEF_REQUIRE_UI_THREAD();
  if (render_delegate_) {
    // Composition bounds only matter to a live window, so they are dropped after detaching.
    render_delegate_->OnImeCompositionRangeChanged(browser, selection_range,
                                                   character_bounds);
  }
}

void OsrClientHandler::OnAccessibilityTreeChange(CefRefPtr<CefValue> value) {
  CEF_REQUIRE_UI_THREAD();
  // Tree updates arrive on the UI thread, the same thread the delegate is cleared on.
  if (render_delegate_)
    render_delegate_->OnAccessibilityTreeChange(value);
}

void OsrClientHandler::OnAccessibilityLocationChange(
    CefRefPtr<CefValue> value) {
  CEF_REQUIRE_UI_THREAD();
  // Location changes follow the same rule as tree changes: forwarded only while attached.
  if (render_delegate_)
    render_delegate_->OnAccessibilityLocationChange(value);
}

}  // namespace client
