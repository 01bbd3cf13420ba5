// What changed between two readings of a page's tree, as the values the
// render handler's accessibility callbacks take.

#ifndef KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_AX_VALUES_H_
#define KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_AX_VALUES_H_

#include <string>

#include "engine/accessibility/ax_page.h"
#include "include/cef_values.h"

namespace engine {

// The tree change taking |before| (null: nothing told yet) to |after|:
// removed subtrees cleared first, then every new or changed node with the
// tree's data (focus) and root. Null when no node but moved ones changed.
CefRefPtr<CefValue> TreeChangeValue(const std::string& tree_id,
                                    const AxPage* before,
                                    const AxPage& after);

// The nodes that only moved, as a location change; null when none did.
CefRefPtr<CefValue> LocationChangeValue(const std::string& tree_id,
                                        const AxPage* before,
                                        const AxPage& after);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_AX_VALUES_H_
