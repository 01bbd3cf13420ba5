/*
 * Turns each single-point change from the framework into a protocol touch event that carries every
 * point still down, keeping down_ across calls in the order the points were pressed.
 */
#include "engine/browser/touch_points.h"

#include <algorithm>

namespace engine {

bool TouchPoints::Next(const CefTouchEvent& event,
                       cdp::input::DispatchTouchEvent* out) {
  auto known = std::find_if(
      down_.begin(), down_.end(),
      [&event](const cdp::input::TouchPoint& p) { return p.id == event.id; });
  cdp::input::TouchPoint point;
  point.id = event.id;
  point.x = event.x;
  point.y = event.y;
  point.radius_x = event.radius_x;
  point.radius_y = event.radius_y;
  point.rotation_angle = event.rotation_angle;
  point.force = event.pressure;
  out->modifiers = cdp::input::ModifiersFromEventFlags(event.modifiers);
  out->touch_points.clear();
  switch (event.type) {
    case CEF_TET_PRESSED:
      // A second press of an id already down replaces that point instead of adding a duplicate.
      if (known != down_.end())
        *known = point;
      else
        down_.push_back(point);
      out->type = "touchStart";
      out->touch_points = down_;
      return true;
    case CEF_TET_MOVED:
      if (known == down_.end())
        return false;
      *known = point;
      out->type = "touchMove";
      out->touch_points = down_;
      return true;
    case CEF_TET_RELEASED:
      if (known == down_.end())
        return false;
      down_.erase(known);
      // The browser releases whichever point the event leaves out; only
      // the last one up ends the touch.
      out->type = down_.empty() ? "touchEnd" : "touchMove";
      // Example: with two points down, releasing one sends touchMove with the other; releasing
      // that one too sends touchEnd with an empty list.
      out->touch_points = down_;
      return true;
    case CEF_TET_CANCELLED:
      if (down_.empty())
        return false;
      // A cancel ends all points at once, and its event carries no points.
      down_.clear();
      out->type = "touchCancel";
      return true;
  }
  return false;
}

}  // namespace engine
