// Draggable regions: the parts of the top document whose app-region style
// is "drag" or "no-drag", found by a scan in the page after it loads and
// whenever its elements, styles or size change, reported to the drag
// handler when they differ from the last report.

#ifndef KOVREL_FRAMEWORK_ENGINE_DRAGGABLE_REGIONS_H_
#define KOVREL_FRAMEWORK_ENGINE_DRAGGABLE_REGIONS_H_

#include <string>
#include <vector>

#include "engine/page/page_hooks.h"
#include "include/cef_drag_handler.h"

namespace engine {

extern const PageHook kDraggableRegionsHook;

// Reads the scan's report: [[x, y, width, height, draggable], ...] in
// document order. False when it is not such a list.
bool ParseDraggableRegions(const std::string& report,
                           std::vector<CefDraggableRegion>* regions);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_DRAGGABLE_REGIONS_H_
