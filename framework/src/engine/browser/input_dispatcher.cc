/*
 * Turns the framework's mouse, key, touch, focus and drag events into protocol input commands on
 * the host's session. Mouse, touch and drag positions are divided by the zoom factor before
 * sending. The mutex guards the last press, the held button, the last pointer position, the touch
 * state and the current drag data. A release is sent when capture is lost, and during a windowless
 * drag the page's drop operation is relayed to the render handler on the UI thread.
 */
#include "engine/browser/input_dispatcher.h"

#include <windows.h>

#include <cmath>
#include <cstring>

#include "cdp/emulation.h"
#include "engine/page/drag_into_page.h"
#include "include/cef_drag_handler.h"
#include "include/cef_render_handler.h"

namespace engine {

using cdp::input::ModifiersFromEventFlags;

void InputDispatcher::Mouse(const cdp::input::DispatchMouseEvent& in_view) {
  // A zoomed page lays out in fewer pixels than the view has and is drawn
  // larger: a point of the view lies nearer the page's origin.
  cdp::input::DispatchMouseEvent event = in_view;
  const double factor = metrics_->zoom_factor();
  if (factor != 1) {
    // At zoom 1.25, for example, a view point at x=250 becomes lround(200) = 200 in the page.
    event.x = static_cast<int>(std::lround(event.x / factor));
    event.y = static_cast<int>(std::lround(event.y / factor));
  }
  if (event.type == "mousePressed") {
    // The press and its GetTickCount64 time are recorded before sending, for last_press() to
    // report.
    std::lock_guard<std::mutex> lock(mutex_);
    last_press_.button = event.button.value_or(std::string());
    last_press_.modifiers = event.modifiers;
    last_press_.tick = GetTickCount64();
  }
  // A press in the page ends a composition there: the page keeps the text.
  if (event.type == "mousePressed")
    ime_.Interrupted();
  host_->session().Send(event);
}

void InputDispatcher::Key(const cdp::input::DispatchKeyEvent& event) {
  host_->session().Send(event);
}

void InputDispatcher::Focus(bool focused) {
  if (!focused)
    ime_.Interrupted();
  host_->session().Send(cdp::emulation::SetFocusEmulationEnabled{focused});
}

InputDispatcher::MousePress InputDispatcher::last_press() {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_press_;
}

void InputDispatcher::LastMousePosition(int* x, int* y) {
  std::lock_guard<std::mutex> lock(mutex_);
  *x = last_x_;
  *y = last_y_;
}

void InputDispatcher::SendKeyEvent(const CefKeyEvent& event) {
  sent_keys_.Note(event, nullptr);
  Key(cdp::input::KeyEventFrom(event));
}

void InputDispatcher::SendMouseClick(const CefMouseEvent& event,
                                     cef_mouse_button_type_t button,
                                     bool mouse_up,
                                     int click_count) {
  cdp::input::DispatchMouseEvent mouse;
  mouse.type = mouse_up ? "mouseReleased" : "mousePressed";
  mouse.x = event.x;
  mouse.y = event.y;
  mouse.button = cdp::input::MouseButtonName(button);
  mouse.click_count = click_count;
  mouse.modifiers = ModifiersFromEventFlags(event.modifiers);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A press remembers its button and a release forgets it, so CaptureLost and later moves know
    // whether a button is still down.
    held_button_ = mouse_up ? std::string() : *mouse.button;
    last_x_ = event.x;
    last_y_ = event.y;
  }
  Mouse(mouse);
}

void InputDispatcher::SendMouseMove(const CefMouseEvent& event,
                                    bool mouse_leave) {
  cdp::input::DispatchMouseEvent mouse;
  mouse.type = "mouseMoved";
  mouse.x = event.x;
  mouse.y = event.y;
  // The protocol has no leave: a move to a point outside the view has the
  // page see the mouse leave whatever it was over.
  if (mouse_leave) {
    // Mouse still divides this point by the zoom factor; at zoom 1.5, -1 gives lround(-0.67) = -1,
    // which is still outside.
    mouse.x = -1;
    mouse.y = -1;
  }
  mouse.modifiers = ModifiersFromEventFlags(event.modifiers);
  // The page drags and selects only with a move that names the button
  // held; the framework's event says it in its flags.
  int buttons = 0;
  if (event.modifiers & EVENTFLAG_LEFT_MOUSE_BUTTON)
    buttons |= 1;
  if (event.modifiers & EVENTFLAG_RIGHT_MOUSE_BUTTON)
    buttons |= 2;
  if (event.modifiers & EVENTFLAG_MIDDLE_MOUSE_BUTTON)
    buttons |= 4;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    last_x_ = mouse.x;
    last_y_ = mouse.y;
    // When the flags show no button but a press is on record, the held button stands in; for
    // example, "right" gives buttons 2.
    if (!buttons && !held_button_.empty() && !mouse_leave) {
      buttons = held_button_ == "left" ? 1 : held_button_ == "right" ? 2 : 4;
    }
  }
  if (buttons && !mouse_leave) {
    mouse.buttons = buttons;
    // With several buttons held, left is named first, then right: buttons 6 names "right".
    mouse.button = (buttons & 1) ? "left" : (buttons & 2) ? "right" : "middle";
  }
  Mouse(mouse);
}

void InputDispatcher::SendTouch(const CefTouchEvent& event) {
  cdp::input::DispatchTouchEvent touch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An event the touch state turns away is not sent.
    if (!touch_.Next(event, &touch))
      return;
  }
  const double factor = metrics_->zoom_factor();
  for (cdp::input::TouchPoint& point : touch.touch_points) {
    // Unlike Mouse, touch points are divided even at zoom 1 and are not rounded.
    point.x /= factor;
    point.y /= factor;
    point.radius_x /= factor;
    point.radius_y /= factor;
  }
  host_->session().Send(touch);
}

void InputDispatcher::CaptureLost() {
  cdp::input::DispatchMouseEvent mouse;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A release at the last known point is sent only while a press is outstanding; clearing the
    // held button makes a second call do nothing.
    if (held_button_.empty())
      return;
    mouse.button = held_button_;
    mouse.x = last_x_;
    mouse.y = last_y_;
    held_button_.clear();
  }
  mouse.type = "mouseReleased";
  mouse.click_count = 1;
  Mouse(mouse);
}

void InputDispatcher::SendMouseWheel(const CefMouseEvent& event,
                                     int delta_x,
                                     int delta_y) {
  // The framework counts wheel steps up as positive, the page scrolls down
  // for positive deltas.
  cdp::input::DispatchMouseEvent mouse;
  mouse.type = "mouseWheel";
  mouse.x = event.x;
  mouse.y = event.y;
  mouse.delta_x = -delta_x;
  mouse.delta_y = -delta_y;
  mouse.modifiers = ModifiersFromEventFlags(event.modifiers);
  Mouse(mouse);
}

bool InputDispatcher::BeginDrag(CefRefPtr<CefDragData> data,
                                int x,
                                int y,
                                int allowed_ops,
                                int modifiers) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Any earlier drag's data is dropped first, so a refused or empty drag leaves none for
    // ContinueDrag.
    drag_data_ = nullptr;
  }
  if (!data)
    return false;
  CefRefPtr<CefDragHandler> handler = host_->handlers().drag();
  // A handler that returns true cancels the drag, and BeginDrag answers false.
  if (handler && handler->OnDragEnter(
                     host_->browser(), data,
                     static_cast<cef_drag_operations_mask_t>(allowed_ops))) {
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    drag_data_ = data;
    drag_ops_ = allowed_ops;
  }
  InstallDropWatcher(host_->session());
  ContinueDrag("dragEnter", x, y, allowed_ops, modifiers);
  return true;
}

void InputDispatcher::ContinueDrag(const char* type,
                                   int x,
                                   int y,
                                   int allowed_ops,
                                   int modifiers) {
  CefRefPtr<CefDragData> data;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    data = drag_data_;
    // A negative allowed_ops keeps the last operations; for example, -1 on a dragOver reuses those
    // given at BeginDrag.
    if (allowed_ops >= 0)
      drag_ops_ = allowed_ops;
    allowed_ops = drag_ops_;
    // Drop and cancel end the drag, so later ContinueDrag calls find no data and return.
    if (strcmp(type, "drop") == 0 || strcmp(type, "dragCancel") == 0)
      drag_data_ = nullptr;
  }
  if (!data)
    return;
  // The page counts in its own (zoomed) pixels.
  double factor = metrics_->zoom_factor();
  cdp::input::DispatchDragEvent drag;
  drag.type = type;
  // Drag coordinates stay fractional, unlike mouse ones, which Mouse rounds.
  drag.x = x / factor;
  drag.y = y / factor;
  drag.data = ProtocolDragData(data, allowed_ops);
  drag.modifiers = modifiers;
  host_->session().Send(drag);
  if (strcmp(type, "dragOver") == 0)
    ReportDropOperation();
}

void InputDispatcher::ReportDropOperation() {
  // Only a windowless browser's render handler shows the drag's cursor.
  if (!host_->handlers().render())
    return;
  PageHost* host = host_;
  // The callback holds the browser reference until it runs, and the UI task checks closed() before
  // using the handler.
  CefRefPtr<CefBrowser> keep = host_->browser();
  AskDropOperation(host_->session(), [host, keep](int operation) {
    host->PostUi([host, operation] {
      if (host->closed())
        return;
      if (CefRefPtr<CefRenderHandler> handler = host->handlers().render()) {
        handler->UpdateDragCursor(
            host->browser(),
            static_cast<cef_drag_operations_mask_t>(operation));
      }
    });
  });
}

}  // namespace engine
