#ifndef KOVREL_BROWSER_OSR_DRAGDROP_EVENTS_H_
#define KOVREL_BROWSER_OSR_DRAGDROP_EVENTS_H_

#include "include/cef_browser.h"
#include "include/cef_drag_data.h"
#include "include/cef_render_handler.h"

namespace client {

// What the off-screen window's drop target tells the window: a drag over
// it, in device pixels of the window. Each answer is the operation the
// page would take.
class DropTargetEvents {
 public:
  virtual CefBrowserHost::DragOperationsMask HandleDragEnter(
      CefRefPtr<CefDragData> drag_data,
      CefMouseEvent ev,
      CefBrowserHost::DragOperationsMask effect) = 0;
  virtual CefBrowserHost::DragOperationsMask HandleDragOver(
      CefMouseEvent ev,
      CefBrowserHost::DragOperationsMask effect) = 0;
  virtual void HandleDragLeave() = 0;
  virtual CefBrowserHost::DragOperationsMask HandleDrop(
      CefMouseEvent ev,
      CefBrowserHost::DragOperationsMask effect) = 0;

 protected:
  virtual ~DropTargetEvents() {}
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_DRAGDROP_EVENTS_H_
