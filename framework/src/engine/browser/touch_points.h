// The framework hands touch points one change at a time; the protocol wants
// every point still down in each event. This keeps the points down and
// makes each change the event the browser expects.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_TOUCH_POINTS_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_TOUCH_POINTS_H_

#include <vector>

#include "cdp/input.h"
#include "include/internal/cef_types_browser.h"

namespace engine {

class TouchPoints {
 public:
  // The event to send for |event|; false when there is none (a move or
  // release of a point that was never pressed).
  bool Next(const CefTouchEvent& event, cdp::input::DispatchTouchEvent* out);

 private:
  std::vector<cdp::input::TouchPoint> down_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_TOUCH_POINTS_H_
