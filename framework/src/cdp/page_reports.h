// What the page's own scripts report through their bindings, for what the
// protocol has no event of its own: the text each sends, read into plain
// values. The text comes from the page, so every reader checks its shape
// and refuses what does not fit.

#ifndef KOVREL_FRAMEWORK_CDP_PAGE_REPORTS_H_
#define KOVREL_FRAMEWORK_CDP_PAGE_REPORTS_H_

#include <string>
#include <vector>

#include "include/cef_drag_handler.h"

namespace cdp {
namespace page_reports {

// The top document's icon links: a list of URLs. Entries that are not
// text are left out; false when it is not a list.
bool ParseIconUrls(const std::string& report, std::vector<std::string>* urls);

// Draggable regions: [[x, y, width, height, draggable], ...] in document
// order. False when it is not such a list. |canonical|, when given, gets
// the report in one text form whatever its spacing, for telling changes.
bool ParseDraggableRegions(const std::string& report,
                           std::vector<CefDraggableRegion>* regions,
                           std::string* canonical = nullptr);

// A context menu the page let through, and what was under the pointer.
struct ContextMenu {
  int x = 0;
  int y = 0;
  std::string link;
  std::string source;
  bool image = false;
  bool editable = false;
  bool spellcheck = false;
  std::string selection;
  std::string title;
  std::string frame_url;
  std::string charset;
  bool subframe = false;
};
// False when it is not an object; missing or mistyped fields read as
// empty.
bool ParseContextMenu(const std::string& report, ContextMenu* menu);

// What a fetch run in the page answers: {status, data (base64)}, or
// {status: 0, blocked: true} when the page may not read the answer. False
// when it is not an object or says it was blocked.
bool ParsePageFetch(const std::string& answer, int* status, std::string* bytes);

}  // namespace page_reports
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_PAGE_REPORTS_H_
