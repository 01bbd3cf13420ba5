#ifndef KOVREL_BROWSER_OSR_CURSOR_WIN_H_
#define KOVREL_BROWSER_OSR_CURSOR_WIN_H_

#include <windows.h>

#include "include/cef_render_handler.h"

namespace client {

// The system cursor that stands for a framework cursor type; the arrow for
// types the system has no cursor for.
HCURSOR CursorForType(CefRenderHandler::CursorType type);

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_CURSOR_WIN_H_
