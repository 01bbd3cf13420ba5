/*
 * Reads the JSON text that page scripts report into plain values: icon URL lists, draggable region
 * lists, context menu objects and fetch answers. Each parser first checks the top-level shape and
 * returns false before writing any output when that shape does not fit.
 */
#include "cdp/page_reports.h"

#include "cdp/response.h"
#include "devtools/base64.h"

namespace cdp {
namespace page_reports {

bool ParseIconUrls(const std::string& report, std::vector<std::string>* urls) {
  // With no callback and exceptions turned off, text that is not JSON parses to a discarded value.
  // That value is neither an array nor an object, so the check below refuses it without throwing.
  Json list = Json::parse(report, nullptr, false);
  if (!list.is_array())
    return false;
  // Cleared only after the shape check, so a false result leaves the caller's list as it was.
  urls->clear();
  for (const Json& url : list) {
    // Non-text entries are skipped rather than refused: ["a.ico", 3, null] yields just "a.ico".
    if (url.is_string())
      urls->push_back(url.get<std::string>());
  }
  return true;
}

bool ParseDraggableRegions(const std::string& report,
                           std::vector<CefDraggableRegion>* regions,
                           std::string* canonical) {
  Json list = Json::parse(report, nullptr, false);
  if (!list.is_array())
    return false;
  regions->clear();
  for (const Json& entry : list) {
    // Any malformed entry refuses the whole report. Because |regions| was already cleared, a false
    // result may leave the entries read before the bad one, so only a true result means a complete
    // list.
    if (!entry.is_array() || entry.size() != 5)
      return false;
    for (const Json& number : entry) {
      // Only JSON integers pass, so 1.5, "1" and true are all refused.
      if (!number.is_number_integer())
        return false;
    }
    CefRect bounds(entry[0].get<int>(), entry[1].get<int>(),
                   entry[2].get<int>(), entry[3].get<int>());
    // A region with no area refuses the report: [0, 0, 0, 10, 1] fails on its width.
    if (bounds.width <= 0 || bounds.height <= 0)
      return false;
    // Any nonzero fifth value means draggable, so 2 counts the same as 1.
    regions->push_back(CefDraggableRegion(bounds, entry[4].get<int>() != 0));
  }
  // dump() with no indent writes compact text, so "[ [1,2,3,4,1] ]" and "[[1,2,3,4,1]]" give the
  // same canonical string.
  if (canonical)
    *canonical = list.dump();
  return true;
}

bool ParseContextMenu(const std::string& report, ContextMenu* menu) {
  Json json = Json::parse(report, nullptr, false);
  if (!json.is_object())
    return false;
  // Missing or mistyped fields fall back to 0, "" or false through the lenient readers; a
  // fractional x is truncated by IntOf.
  menu->x = IntOf(json, "x");
  menu->y = IntOf(json, "y");
  menu->link = StringOf(json, "link");
  menu->source = StringOf(json, "source");
  menu->image = BoolOf(json, "image");
  menu->editable = BoolOf(json, "editable");
  menu->spellcheck = BoolOf(json, "spellcheck");
  menu->selection = StringOf(json, "selection");
  menu->title = StringOf(json, "title");
  menu->frame_url = StringOf(json, "frameUrl");
  menu->charset = StringOf(json, "charset");
  menu->subframe = BoolOf(json, "subframe");
  return true;
}

bool ParsePageFetch(const std::string& answer,
                    int* status,
                    std::string* bytes) {
  Json value = Json::parse(answer, nullptr, false);
  // A blocked answer returns false before |status| or |bytes| is written.
  if (!value.is_object() || BoolOf(value, "blocked"))
    return false;
  *status = IntOf(value, "status");
  // Emptied first so that none of the caller's earlier contents remain in |bytes| before decoding.
  bytes->clear();
  // Data that does not decode makes no picture; the caller finds that out.
  devtools::Base64Decode(StringOf(value, "data"), bytes);
  return true;
}

}  // namespace page_reports
}  // namespace cdp
