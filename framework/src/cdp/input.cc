/*
 * Translates CEF keyboard and mouse values into Input domain commands, encodes Input commands to
 * JSON, and decodes the drag-intercepted event. KeyEventFrom builds a DispatchKeyEvent from a
 * cef_key_event_t using the flag and name mappers defined here. The encoders add optional fields
 * only when they are set, so an absent value leaves the browser's default in force.
 */
#include "cdp/input.h"

namespace cdp {
namespace input {

// Maps CEF event flags to the protocol's modifier bits, and any other flag is ignored. For
// example, ALT plus SHIFT gives kAlt | kShift.
int ModifiersFromEventFlags(uint32 flags) {
  int modifiers = 0;
  if (flags & EVENTFLAG_ALT_DOWN)
    modifiers |= kAlt;
  if (flags & EVENTFLAG_CONTROL_DOWN)
    modifiers |= kControl;
  if (flags & EVENTFLAG_COMMAND_DOWN)
    modifiers |= kMeta;
  if (flags & EVENTFLAG_SHIFT_DOWN)
    modifiers |= kShift;
  return modifiers;
}

// Any button other than left and middle becomes right, including values outside the enum.
const char* MouseButtonName(cef_mouse_button_type_t button) {
  return button == MBT_LEFT     ? "left"
         : button == MBT_MIDDLE ? "middle"
                                : "right";
}

// Any type other than key up, char and key down falls through to rawKeyDown.
const char* KeyEventTypeName(cef_key_event_type_t type) {
  return type == KEYEVENT_KEYUP     ? "keyUp"
         : type == KEYEVENT_CHAR    ? "char"
         : type == KEYEVENT_KEYDOWN ? "keyDown"
                                    : "rawKeyDown";
}

DispatchKeyEvent KeyEventFrom(const cef_key_event_t& event) {
  DispatchKeyEvent key;
  key.type = KeyEventTypeName(event.type);
  key.modifiers = ModifiersFromEventFlags(event.modifiers);
  key.windows_virtual_key_code = event.windows_key_code;
  key.native_virtual_key_code = event.windows_key_code;
  key.is_system_key = event.is_system_key != 0;
  // Text is set only for char events with a nonzero character; key down and key up events carry
  // none.
  if (event.type == KEYEVENT_CHAR && event.character) {
    // The single character becomes a one-character wide string and is turned into a std::string
    // through CefString.
    key.text = CefString(std::wstring(1, event.character)).ToString();
    // Falls back to the character itself when no unmodified character is given.
    key.unmodified_text =
        CefString(std::wstring(1, event.unmodified_character
                                      ? event.unmodified_character
                                      : event.character))
            .ToString();
  }
  return key;
}

Json ToJson(const DispatchKeyEvent& command) {
  Json params = {{"type", command.type},
                 {"modifiers", command.modifiers},
                 {"windowsVirtualKeyCode", command.windows_virtual_key_code},
                 {"nativeVirtualKeyCode", command.native_virtual_key_code},
                 {"isSystemKey", command.is_system_key}};
  // text and unmodifiedText are left out entirely when unset.
  if (command.text)
    params["text"] = *command.text;
  if (command.unmodified_text)
    params["unmodifiedText"] = *command.unmodified_text;
  return params;
}

Json ToJson(const DispatchMouseEvent& command) {
  Json params = {{"type", command.type},
                 {"x", command.x},
                 {"y", command.y},
                 {"modifiers", command.modifiers}};
  // Each optional field is added only when it is set.
  if (command.button)
    params["button"] = *command.button;
  if (command.click_count)
    params["clickCount"] = *command.click_count;
  if (command.delta_x)
    params["deltaX"] = *command.delta_x;
  if (command.delta_y)
    params["deltaY"] = *command.delta_y;
  if (command.buttons)
    params["buttons"] = *command.buttons;
  return params;
}

Json ToJson(const DispatchTouchEvent& command) {
  Json points = Json::array();
  for (const TouchPoint& point : command.touch_points) {
    points.push_back({{"x", point.x},
                      {"y", point.y},
                      {"radiusX", point.radius_x},
                      {"radiusY", point.radius_y},
                      {"rotationAngle", point.rotation_angle},
                      {"force", point.force},
                      {"id", point.id}});
  }
  return {{"type", command.type},
          {"touchPoints", points},
          {"modifiers", command.modifiers}};
}

Json ToJson(const ImeSetComposition& command) {
  Json params = {{"text", command.text},
                 {"selectionStart", command.selection_start},
                 {"selectionEnd", command.selection_end}};
  // The replacement range is sent only when both ends are set; one end on its own is dropped.
  if (command.replacement_start && command.replacement_end) {
    params["replacementStart"] = *command.replacement_start;
    params["replacementEnd"] = *command.replacement_end;
  }
  return params;
}

Json ToJson(const InsertText& command) {
  return {{"text", command.text}};
}

Json ToJson(const DispatchDragEvent& command) {
  Json items = Json::array();
  for (const DragDataItem& item : command.data.items) {
    Json entry = {{"mimeType", item.mime_type}, {"data", item.data}};
    if (item.title)
      entry["title"] = *item.title;
    if (item.base_url)
      entry["baseURL"] = *item.base_url;
    items.push_back(entry);
  }
  Json data = {{"items", items},
               {"dragOperationsMask", command.data.drag_operations_mask}};
  // files is added only when present, so its absence differs from an empty list.
  if (command.data.files)
    data["files"] = *command.data.files;
  return {{"type", command.type},
          {"x", command.x},
          {"y", command.y},
          {"data", data},
          {"modifiers", command.modifiers}};
}

Json ToJson(const SetInterceptDrags& command) {
  return {{"enabled", command.enabled}};
}

// Fails only when data is missing or not an object; items that are not objects are skipped.
bool FromJson(const Json& json, DragIntercepted* event) {
  auto data = json.find("data");
  if (data == json.end() || !data->is_object())
    return false;
  for (const Json& item : ArrayOf(*data, "items")) {
    if (!item.is_object())
      continue;
    DragDataItem entry;
    entry.mime_type = StringOf(item, "mimeType");
    entry.data = StringOf(item, "data");
    // title and baseURL are set only when their key exists, keeping an absent value distinct from
    // an empty one.
    if (item.contains("title"))
      entry.title = StringOf(item, "title");
    if (item.contains("baseURL"))
      entry.base_url = StringOf(item, "baseURL");
    event->data.items.push_back(entry);
  }
  const Json& files = ArrayOf(*data, "files");
  // A missing or empty files array leaves files unset. A non-empty array whose entries are all
  // non-strings gives a set but empty list.
  if (!files.empty()) {
    std::vector<std::string> names;
    for (const Json& file : files) {
      if (file.is_string())
        names.push_back(file.get<std::string>());
    }
    event->data.files = names;
  }
  event->data.drag_operations_mask = IntOf(*data, "dragOperationsMask");
  return true;
}

}  // namespace input
}  // namespace cdp
