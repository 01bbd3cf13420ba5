// The system cursor that shows a framework cursor type.

#ifndef KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_CURSOR_HANDLE_WIN_H_
#define KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_CURSOR_HANDLE_WIN_H_

#include <windows.h>

#include "include/cef_render_handler.h"

namespace engine {

// A shared system cursor (never to be destroyed); null for CT_NONE.
HCURSOR CursorHandleFor(cef_cursor_type_t type);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_CURSOR_HANDLE_WIN_H_
