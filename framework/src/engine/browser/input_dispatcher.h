// Keyboard, mouse, IME, focus and drag input handed to the page, from the
// framework's off-screen calls and from the windowed browser's window alike.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_INPUT_DISPATCHER_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_INPUT_DISPATCHER_H_

#include <mutex>
#include <string>

#include "cdp/input.h"
#include "engine/browser/page_host.h"
#include "engine/browser/sent_keys.h"
#include "engine/browser/touch_points.h"
#include "engine/browser/view_metrics.h"
#include "engine/offscreen/ime_composition.h"
#include "include/cef_drag_data.h"

namespace engine {

class InputDispatcher {
 public:
  // The newest mouse press handed to the page, for telling what kind of
  // click opened a new window.
  struct MousePress {
    std::string button;  // "left", "middle", "right"
    int modifiers = 0;   // protocol modifier bits
    unsigned long long tick = 0;
  };

  InputDispatcher(PageHost* host, ViewMetrics* metrics)
      : host_(host), metrics_(metrics), ime_(host, metrics) {}

  // |event| at view pixels; the page gets it at its own (zoomed) pixels.
  void Mouse(const cdp::input::DispatchMouseEvent& event);
  void Key(const cdp::input::DispatchKeyEvent& event);
  // Key events on their way to the page, for telling which it declined.
  SentKeys& sent_keys() { return sent_keys_; }
  void Focus(bool focused);
  MousePress last_press();
  // Where the framework's calls put the mouse last (view coordinates).
  void LastMousePosition(int* x, int* y);

  // The framework's input calls.
  void SendKeyEvent(const CefKeyEvent& event);
  void SendMouseClick(const CefMouseEvent& event,
                      cef_mouse_button_type_t button,
                      bool mouse_up,
                      int click_count);
  void SendMouseMove(const CefMouseEvent& event, bool mouse_leave);
  void SendMouseWheel(const CefMouseEvent& event, int delta_x, int delta_y);
  void SendTouch(const CefTouchEvent& event);
  // The view lost the mouse capture: a button still down is let go where
  // the mouse was last, so that a drag or selection in the page ends.
  void CaptureLost();
  ImeComposition& ime() { return ime_; }

  // Something is dragged into the view at |x|, |y| (view pixels). False
  // when the drag handler refused it; otherwise the page gets the drag.
  bool BeginDrag(CefRefPtr<CefDragData> data,
                 int x,
                 int y,
                 int allowed_ops,
                 int modifiers);
  // "dragOver", "drop" or "dragCancel" of the drag begun last; nothing
  // when it was refused. A negative |allowed_ops| keeps the last ones.
  // After "dragOver" the render handler hears what the page would do with
  // a drop there (UpdateDragCursor).
  void ContinueDrag(const char* type,
                    int x,
                    int y,
                    int allowed_ops,
                    int modifiers);

 private:
  // Asks the page what a drop where the drag is now would do, and tells
  // the render handler.
  void ReportDropOperation();

  PageHost* const host_;
  ViewMetrics* const metrics_;
  ImeComposition ime_;
  std::mutex mutex_;  // guards everything below
  MousePress last_press_;
  // The button held down through the framework's calls ("" when none) and
  // where the mouse was last.
  std::string held_button_;
  int last_x_ = 0;
  int last_y_ = 0;
  TouchPoints touch_;
  CefRefPtr<CefDragData> drag_data_;  // of the drag in progress, if let in
  int drag_ops_ = 0;
  SentKeys sent_keys_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_INPUT_DISPATCHER_H_
