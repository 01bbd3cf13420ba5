// The framework's part in closing a windowed browser's top-level window:
// once the browser agreed to close and the client left the rest to the
// framework (DoClose returned false), the window that holds it is asked to
// close, and its handler carries the application's close sequence on.

#ifndef KOVREL_FRAMEWORK_ENGINE_WINDOWS_TOP_LEVEL_CLOSE_WIN_H_
#define KOVREL_FRAMEWORK_ENGINE_WINDOWS_TOP_LEVEL_CLOSE_WIN_H_

#include <windows.h>

namespace engine {

// Sends WM_CLOSE to the top-level window above |browser_window| when this
// thread owns it (so it is closed before the browser's OnBeforeClose, as
// the application expects), and posts it to a window of another thread,
// which must not be waited for. Nothing for a window without a parent.
void CloseTopLevelWindow(HWND browser_window);

// The same for a browser whose own window was never made: the top-level
// window of |parent| (|parent| itself when it is one) is asked to close,
// when it is shown. A hidden one may be a holder of browsers waiting for
// their place (a temporary parent), which must outlive this browser.
void CloseTopLevelWindowOf(HWND parent);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_WINDOWS_TOP_LEVEL_CLOSE_WIN_H_
