#ifndef KOVREL_BROWSER_OSR_RENDER_HANDLER_WIN_H_
#define KOVREL_BROWSER_OSR_RENDER_HANDLER_WIN_H_

#include <windows.h>

#include "include/base/cef_weak_ptr.h"
#include "include/cef_browser.h"
#include "include/cef_render_handler.h"
#include "tests/kovrel/browser/main_context.h"

namespace client {

// Paints an off-screen browser's frames into the off-screen window, and
// paces frames: with external begin-frames it sends one per interval for
// as long as it lives; otherwise it folds every frame request within one
// interval into a single Render. Framework UI thread only.
class OsrRenderHandlerWin {
 public:
  OsrRenderHandlerWin(const OsrRendererSettings& settings, HWND hwnd);
  virtual ~OsrRenderHandlerWin();

  // Tilts the view (renderers that cannot tilt ignore it).
  virtual void SetRotation(float spinX, float spinY) = 0;
  virtual void AddRotation(float deltaX, float deltaY) = 0;

  // Whether (x, y), in device pixels of the window, falls on the popup
  // widget as it is drawn; and how far it was moved to fit the view.
  virtual bool IsOverPopup(int x, int y) const = 0;
  virtual int PopupOffsetX() const = 0;
  virtual int PopupOffsetY() const = 0;

  virtual void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) = 0;
  // |rect| in device pixels.
  virtual void OnPopupSize(CefRefPtr<CefBrowser> browser,
                           const CefRect& rect) = 0;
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
  // Draws the current frame into the window.
  virtual void Render() = 0;

  // Null detaches; the begin-frame timer starts with the first browser.
  void AttachBrowser(CefRefPtr<CefBrowser> browser);

  // Asks for a Render within the next frame interval.
  void RequestFrame();

  const OsrRendererSettings& settings() const { return settings_; }
  HWND hwnd() const { return hwnd_; }
  CefRefPtr<CefBrowser> browser() const { return browser_; }

 protected:
  // The frame timer: |last_time_us| is when the previous tick was planned
  // (0 for none).
  void ScheduleBeginFrame(uint64_t last_time_us, float delay_us);

 private:
  static uint64_t NowMicroseconds();

  const OsrRendererSettings settings_;
  const HWND hwnd_;
  bool begin_frame_pending_;
  CefRefPtr<CefBrowser> browser_;

  base::WeakPtrFactory<OsrRenderHandlerWin> weak_factory_{this};

  DISALLOW_COPY_AND_ASSIGN(OsrRenderHandlerWin);
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_RENDER_HANDLER_WIN_H_
