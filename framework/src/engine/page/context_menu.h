// Context menus: the page's "contextmenu" event, when the page lets it
// through, becomes the application's context menu handler calls and, unless
// the application runs the menu itself, a popup menu of the browser's
// window whose choice is carried out.

#ifndef KOVREL_FRAMEWORK_ENGINE_CONTEXT_MENU_H_
#define KOVREL_FRAMEWORK_ENGINE_CONTEXT_MENU_H_

#include "engine/page/page_hooks.h"

namespace engine {

extern const PageHook kContextMenuHook;

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_CONTEXT_MENU_H_
