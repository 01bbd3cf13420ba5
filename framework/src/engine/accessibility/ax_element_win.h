// The Active Accessibility object of one node of a windowed browser's
// page, as a browser's own window offers them: roles, names, values,
// states, screen locations, navigation, hit testing and focus. It names
// its node by id and looks it up in the latest reading at every call, so a
// renamed or moved node reads as it is now; a node that has gone answers
// CO_E_OBJNOTCONNECTED.

#ifndef KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_AX_ELEMENT_WIN_H_
#define KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_AX_ELEMENT_WIN_H_

#include <oleacc.h>

#include <memory>

#include "engine/accessibility/ax_window_state_win.h"

namespace engine {

// A new object with one reference, for |node_id| of |state|'s page.
// Window events name a node by the child id -|node_id| of the page's root.
IAccessible* CreateAxElement(std::shared_ptr<AxWindowState> state, int node_id);

// The MSAA role of a node role name.
long MsaaRoleOf(const std::string& role);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_ACCESSIBILITY_AX_ELEMENT_WIN_H_
