// The pure parts of a windowless browser's input: touch points as the
// protocol wants them, and the cursor a computed CSS cursor shows.

#include "engine/browser/touch_points.h"
#include "engine/offscreen/css_cursor.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// y is twice x so both coordinates can be told apart in the output: x=1 gives y=2, as the shape
// test checks.
CefTouchEvent Touch(int id, cef_touch_event_type_t type, float x = 0) {
  CefTouchEvent event;
  event.id = id;
  event.type = type;
  event.x = x;
  event.y = 2 * x;
  return event;
}

// Renders the type and each point as id@x, so "touchStart 1@10,2@20," shows both points down; y is
// left out.
std::string Ids(const cdp::input::DispatchTouchEvent& e) {
  std::string ids;
  for (const cdp::input::TouchPoint& p : e.touch_points)
    ids += std::to_string(p.id) + "@" + std::to_string(int(p.x)) + ",";
  return e.type + " " + ids;
}

// Each event lists every point still down. A move or release of an id not pressed sends nothing;
// releasing one of two points sends touchMove with the other; the last release sends touchEnd with
// no points; a cancel clears all, and a second cancel sends nothing.
TEST(TouchPointsTest, EveryEventCarriesThePointsStillDown) {
  TouchPoints points;
  struct Step {
    CefTouchEvent event;
    const char* expected;  // null: nothing is sent
  } steps[] = {
      {Touch(1, CEF_TET_MOVED, 5), nullptr},  // never pressed
      {Touch(1, CEF_TET_PRESSED, 10), "touchStart 1@10,"},
      {Touch(2, CEF_TET_PRESSED, 20), "touchStart 1@10,2@20,"},
      {Touch(1, CEF_TET_MOVED, 15), "touchMove 1@15,2@20,"},
      // The first up leaves the other down; the last one ends the touch.
      {Touch(1, CEF_TET_RELEASED, 15), "touchMove 2@20,"},
      {Touch(1, CEF_TET_RELEASED, 15), nullptr},
      {Touch(2, CEF_TET_RELEASED, 20), "touchEnd "},
      {Touch(3, CEF_TET_PRESSED, 30), "touchStart 3@30,"},
      {Touch(3, CEF_TET_CANCELLED), "touchCancel "},
      {Touch(3, CEF_TET_CANCELLED), nullptr},
  };
  int index = 0;
  for (const Step& step : steps) {
    cdp::input::DispatchTouchEvent out;
    const bool sent = points.Next(step.event, &out);
    EXPECT_EQ(step.expected != nullptr, sent) << "step " << index;
    // Comparing only when something was sent and expected avoids building a string from null when
    // the count check above already failed.
    if (sent && step.expected)
      EXPECT_EQ(step.expected, Ids(out)) << "step " << index;
    ++index;
  }
}

// Radius, pressure as force, and y from Touch(4, ..., 1) must pass through unchanged, and CEF
// modifier flags map to the protocol's bits.
TEST(TouchPointsTest, PointKeepsItsShapeAndTheModifiers) {
  TouchPoints points;
  CefTouchEvent event = Touch(4, CEF_TET_PRESSED, 1);
  event.radius_x = 3;
  event.radius_y = 4;
  event.pressure = 0.5f;
  event.modifiers = EVENTFLAG_SHIFT_DOWN | EVENTFLAG_CONTROL_DOWN;
  cdp::input::DispatchTouchEvent out;
  ASSERT_TRUE(points.Next(event, &out));
  ASSERT_EQ(1u, out.touch_points.size());
  EXPECT_EQ(3, out.touch_points[0].radius_x);
  EXPECT_EQ(4, out.touch_points[0].radius_y);
  EXPECT_EQ(0.5, out.touch_points[0].force);
  EXPECT_EQ(2, out.touch_points[0].y);
  EXPECT_EQ(cdp::input::kShift | cdp::input::kControl, out.modifiers);
}

// For an image cursor the keyword after its last unquoted comma counts, surrounding spaces are
// trimmed, and empty, unknown or fallback-free values give CT_POINTER.
TEST(CssCursorTest, ComputedValuesMapToCursorTypes) {
  const struct {
    const char* css;
    cef_cursor_type_t type;
  } cases[] = {
      {"pointer", CT_HAND},
      {"text", CT_IBEAM},
      {"default", CT_POINTER},
      {"auto", CT_POINTER},
      {"move", CT_MOVE},
      {"col-resize", CT_COLUMNRESIZE},
      {"nwse-resize", CT_NORTHWESTSOUTHEASTRESIZE},
      {"not-allowed", CT_NOTALLOWED},
      {"none", CT_NONE},
      // An image cursor shows its keyword fallback, even with a comma in
      // its address.
      {"url(\"a,b.cur\") 4 4, wait", CT_WAIT},
      {"url(x.cur), crosshair", CT_CROSS},
      {"  grab ", CT_GRAB},
      {"", CT_POINTER},
      {"no-such-cursor", CT_POINTER},
      {"url(x.cur)", CT_POINTER},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.type, CursorTypeFromCss(c.css)) << c.css;
}

}  // namespace
}  // namespace engine
