#ifndef KOVREL_BROWSER_OSR_WINDOW_WIN_H_
#define KOVREL_BROWSER_OSR_WINDOW_WIN_H_

#include <windows.h>

#include <oleacc.h>

#include <atomic>
#include <memory>
#include <string>

#include "include/base/cef_ref_counted.h"
#include "include/cef_client.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/main_context.h"
#include "tests/kovrel/browser/osr_dragdrop_events.h"
#include "tests/kovrel/browser/osr_input_platform_win.h"
#include "tests/kovrel/browser/osr_input_win.h"
#include "tests/kovrel/browser/osr_render_delegate.h"

namespace client {

class AxTreeMirror;
class OsrDropTarget;
class OsrImeHandlerWin;
class OsrRenderHandlerWin;

// Told when the off-screen window exists. Main thread.
class OsrWindowOwner {
 public:
  virtual void OnNativeWindowCreated(HWND hwnd) = 0;

 protected:
  virtual ~OsrWindowOwner() {}
};

// The native child window that shows an off-screen browser: it answers the
// framework's geometry questions, hands frames to a renderer, turns its
// input messages into framework events and sends focus, size and
// visibility changes. Operations re-post themselves to the framework UI
// thread; the object dies there whoever drops it last.
class OsrWindowWin
    : public base::RefCountedThreadSafe<OsrWindowWin, CefDeleteOnUIThread>,
      public OsrRenderDelegate,
      public DropTargetEvents {
 public:
  OsrWindowWin(OsrWindowOwner* owner, const OsrRendererSettings& settings);

  // Makes the native window in |parent| at |rect| (device pixels), then
  // asks the framework for a windowless browser painting into it.
  void CreateBrowser(HWND parent_hwnd,
                     const RECT& rect,
                     CefRefPtr<CefClient> handler,
                     const CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue> extra_info,
                     CefRefPtr<CefRequestContext> request_context,
                     const std::string& startup_url);

  // A popup's browser exists already: make its window in |parent_hwnd|.
  void ShowPopup(HWND parent_hwnd, int x, int y, size_t width, size_t height);

  void Show();
  void Hide();
  void SetBounds(int x, int y, size_t width, size_t height);
  void SetFocus();
  void SetDeviceScaleFactor(float device_scale_factor);

  // The owner is going away; main thread. A browser that arrives after
  // this is closed at once.
  void DetachOwner();

  // OsrRenderDelegate methods.
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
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
               CefRenderHandler::PaintElementType type,
               const CefRenderHandler::RectList& dirtyRects,
               const void* buffer,
               int width,
               int height) override;
  void OnAcceleratedPaint(CefRefPtr<CefBrowser> browser,
                          CefRenderHandler::PaintElementType type,
                          const CefRenderHandler::RectList& dirtyRects,
                          void* share_handle) override;
  void OnCursorChange(CefRefPtr<CefBrowser> browser,
                      CefCursorHandle cursor,
                      CefRenderHandler::CursorType type,
                      const CefCursorInfo& custom_cursor_info) override;
  bool StartDragging(CefRefPtr<CefBrowser> browser,
                     CefRefPtr<CefDragData> drag_data,
                     CefRenderHandler::DragOperationsMask allowed_ops,
                     int x,
                     int y) override;
  void UpdateDragCursor(CefRefPtr<CefBrowser> browser,
                        CefRenderHandler::DragOperation operation) override;
  void OnImeCompositionRangeChanged(
      CefRefPtr<CefBrowser> browser,
      const CefRange& selection_range,
      const CefRenderHandler::RectList& character_bounds) override;
  void OnAccessibilityTreeChange(CefRefPtr<CefValue> value) override;
  void OnAccessibilityLocationChange(CefRefPtr<CefValue> value) override;

  // DropTargetEvents methods.
  CefBrowserHost::DragOperationsMask HandleDragEnter(
      CefRefPtr<CefDragData> drag_data,
      CefMouseEvent ev,
      CefBrowserHost::DragOperationsMask effect) override;
  CefBrowserHost::DragOperationsMask HandleDragOver(
      CefMouseEvent ev,
      CefBrowserHost::DragOperationsMask effect) override;
  void HandleDragLeave() override;
  CefBrowserHost::DragOperationsMask HandleDrop(
      CefMouseEvent ev,
      CefBrowserHost::DragOperationsMask effect) override;

  HWND hwnd() const { return hwnd_; }
  // The renderer, once the first frame or the browser needed one.
  OsrRenderHandlerWin* render_handler() const { return render_handler_.get(); }

 private:
  friend struct CefDeleteOnThread<TID_UI>;
  friend class base::RefCountedThreadSafe<OsrWindowWin, CefDeleteOnUIThread>;
  ~OsrWindowWin() override;

  void Create(HWND parent_hwnd, const RECT& rect);
  void Destroy();
  void NotifyNativeWindowCreated(HWND hwnd);
  void EnsureRenderHandler();

  static void RegisterOsrClass(HINSTANCE hInstance, HBRUSH background_brush);
  static LRESULT CALLBACK OsrWndProc(HWND hWnd,
                                     UINT message,
                                     WPARAM wParam,
                                     LPARAM lParam);

  void OnSize();
  void OnFocus(bool setFocus);
  void OnCaptureLost();
  void OnPaintMessage();
  bool OnEraseBkgnd();
  void OnIMESetContext(UINT message, WPARAM wParam, LPARAM lParam);
  void OnIMEStartComposition();
  void OnIMEComposition(UINT message, WPARAM wParam, LPARAM lParam);
  void OnIMECancelCompositionEvent();
  // Screen readers asking for the page: the mirror's root, or the system's
  // answer while there is none yet.
  LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);

  // UI thread, after DetachOwner.
  void KeepUntilBrowserCloses();
  static void DropReference(scoped_refptr<OsrWindowWin> window);

  CefBrowserHost* host() const;
  // The device scale factor in use.
  float scale() const;

  OsrWindowOwner* owner_;
  // Set by DetachOwner on the main thread, read on the UI thread.
  std::atomic<bool> orphaned_{false};
  // A browser was asked for and has not closed yet.
  bool browser_pending_ = false;
  // This object itself, while an orphaned window waits for its browser.
  scoped_refptr<OsrWindowWin> keep_alive_;
  const OsrRendererSettings settings_;
  HWND hwnd_;
  std::unique_ptr<OsrRenderHandlerWin> render_handler_;
  std::unique_ptr<OsrImeHandlerWin> ime_handler_;
  RECT client_rect_;
  float device_scale_factor_;
  CefRefPtr<CefBrowser> browser_;
  // Drag and drop: the window's OLE drop target (null when the thread
  // cannot use OLE) and the operation the page last said a drop would be.
  OsrDropTarget* drop_target_;
  CefRenderHandler::DragOperation current_drag_op_;
  // Accessibility: the mirror of the page's tree and its root object.
  std::unique_ptr<AxTreeMirror> accessibility_handler_;
  IAccessible* accessibility_root_;
  bool hidden_;

  std::unique_ptr<OsrInputPlatform> input_platform_;
  std::unique_ptr<OsrInputTranslator> input_;

  DISALLOW_COPY_AND_ASSIGN(OsrWindowWin);
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_WINDOW_WIN_H_
