// Draggable regions: the parts of the top document whose app-region style
// is "drag" or "no-drag", found by a scan in the page after it loads and
// whenever its elements, styles or size change, reported to the drag
// handler when they differ from the last report.

#ifndef KOVREL_FRAMEWORK_ENGINE_DRAGGABLE_REGIONS_H_
#define KOVREL_FRAMEWORK_ENGINE_DRAGGABLE_REGIONS_H_

#include "engine/page/page_hooks.h"

namespace engine {

extern const PageHook kDraggableRegionsHook;

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_DRAGGABLE_REGIONS_H_
