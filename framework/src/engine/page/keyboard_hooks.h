// What the page did with the keys it was given, which the protocol does not
// tell: a key no script of the page took (it did not prevent the default)
// goes on to the keyboard handler's OnKeyEvent, and Tab or Shift+Tab from
// the last or first focusable element hands the focus back to the
// application (the focus handler's OnTakeFocus).

#ifndef KOVREL_FRAMEWORK_ENGINE_PAGE_KEYBOARD_HOOKS_H_
#define KOVREL_FRAMEWORK_ENGINE_PAGE_KEYBOARD_HOOKS_H_

#include "engine/page/page_hooks.h"

namespace engine {

extern const PageHook kKeyboardHook;

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_PAGE_KEYBOARD_HOOKS_H_
