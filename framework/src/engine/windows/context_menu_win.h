// Shows a context menu model as a Windows popup menu.

#ifndef KOVREL_FRAMEWORK_ENGINE_CONTEXT_MENU_WIN_H_
#define KOVREL_FRAMEWORK_ENGINE_CONTEXT_MENU_WIN_H_

#include <windows.h>

#include "include/cef_menu_model.h"

namespace engine {

// Runs the menu at |screen_x|, |screen_y| until the user chooses or
// dismisses it; returns the chosen command id, or 0. Hidden items are
// left out, disabled ones greyed. Modal: call on the UI thread.
int RunPopupMenu(HWND owner,
                 CefRefPtr<CefMenuModel> model,
                 int screen_x,
                 int screen_y);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_CONTEXT_MENU_WIN_H_
