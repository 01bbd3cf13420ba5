// Input domain, and the one place where the framework's input values
// (event flags, buttons, key event kinds) become the protocol's.

#ifndef KOVREL_FRAMEWORK_CDP_INPUT_H_
#define KOVREL_FRAMEWORK_CDP_INPUT_H_

#include <optional>
#include <string>
#include <vector>

#include "cdp/response.h"
#include "include/internal/cef_types_browser.h"

namespace cdp {
namespace input {

// The protocol's modifier bits.
constexpr int kAlt = 1;
constexpr int kControl = 2;
constexpr int kMeta = 4;
constexpr int kShift = 8;

// From the framework's event flags (EVENTFLAG_*); lock states and mouse
// buttons have no protocol bit.
int ModifiersFromEventFlags(uint32 flags);
const char* MouseButtonName(cef_mouse_button_type_t button);
const char* KeyEventTypeName(cef_key_event_type_t type);

struct DispatchKeyEvent {
  static constexpr const char kMethod[] = "Input.dispatchKeyEvent";
  using Result = Empty;
  std::string type;  // "rawKeyDown", "keyDown", "keyUp", "char"
  int modifiers = 0;
  int windows_virtual_key_code = 0;
  int native_virtual_key_code = 0;
  bool is_system_key = false;
  std::optional<std::string> text;
  std::optional<std::string> unmodified_text;
};
// The framework's key event as the page receives it.
DispatchKeyEvent KeyEventFrom(const cef_key_event_t& event);

struct DispatchMouseEvent {
  static constexpr const char kMethod[] = "Input.dispatchMouseEvent";
  using Result = Empty;
  std::string type;  // "mousePressed", "mouseReleased", "mouseMoved", …
  int x = 0;
  int y = 0;
  std::optional<std::string> button;
  std::optional<int> click_count;
  std::optional<int> delta_x;
  std::optional<int> delta_y;
  int modifiers = 0;
  // Buttons held during the event: 1 left, 2 right, 4 middle. A move
  // without them never drags or selects in the page.
  std::optional<int> buttons;
};

struct TouchPoint {
  double x = 0;
  double y = 0;
  double radius_x = 0;
  double radius_y = 0;
  double rotation_angle = 0;
  double force = 0;
  int id = 0;
};
// Every point still touching in each event: the browser tells which
// changed by comparing with the event before. "touchEnd" and
// "touchCancel" carry none.
struct DispatchTouchEvent {
  static constexpr const char kMethod[] = "Input.dispatchTouchEvent";
  using Result = Empty;
  std::string type;  // "touchStart", "touchMove", "touchEnd", "touchCancel"
  std::vector<TouchPoint> touch_points;
  int modifiers = 0;
};

// The protocol has no underlines: the page draws the whole composition with
// its own thin underline.
struct ImeSetComposition {
  static constexpr const char kMethod[] = "Input.imeSetComposition";
  using Result = Empty;
  std::string text;
  int selection_start = 0;
  int selection_end = 0;
  std::optional<int> replacement_start;
  std::optional<int> replacement_end;
};

struct InsertText {
  static constexpr const char kMethod[] = "Input.insertText";
  using Result = Empty;
  std::string text;
};

struct DragDataItem {
  std::string mime_type;
  std::string data;
  std::optional<std::string> title;
  std::optional<std::string> base_url;
};
struct DragData {
  std::vector<DragDataItem> items;
  std::optional<std::vector<std::string>> files;
  int drag_operations_mask = 0;
};
// Drags that start in the page are not run by the browser but told as
// DragIntercepted; a "drop" or "dragCancel" dispatched afterwards ends them
// in the page (its dragend).
struct SetInterceptDrags {
  static constexpr const char kMethod[] = "Input.setInterceptDrags";
  using Result = Empty;
  bool enabled = false;
};
struct DragIntercepted {
  static constexpr const char kMethod[] = "Input.dragIntercepted";
  DragData data;  // a mask of -1 allows every operation
};
bool FromJson(const Json& json, DragIntercepted* event);

struct DispatchDragEvent {
  static constexpr const char kMethod[] = "Input.dispatchDragEvent";
  using Result = Empty;
  std::string type;  // "dragEnter", "dragOver", "drop", "dragCancel"
  double x = 0;
  double y = 0;
  DragData data;
  int modifiers = 0;
};

Json ToJson(const DispatchKeyEvent& command);
Json ToJson(const DispatchMouseEvent& command);
Json ToJson(const DispatchTouchEvent& command);
Json ToJson(const ImeSetComposition& command);
Json ToJson(const InsertText& command);
Json ToJson(const DispatchDragEvent& command);
Json ToJson(const SetInterceptDrags& command);

}  // namespace input
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_INPUT_H_
