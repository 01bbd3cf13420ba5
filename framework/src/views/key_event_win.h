// Key messages as the framework's key events.

#ifndef KOVREL_FRAMEWORK_VIEWS_KEY_EVENT_WIN_H_
#define KOVREL_FRAMEWORK_VIEWS_KEY_EVENT_WIN_H_

#include <windows.h>

#include "include/internal/cef_types_browser.h"

namespace views {

// False for messages that are not key messages.
bool KeyEventFromMessage(const MSG& msg, CefKeyEvent* event);

// The modifier flags of the keyboard state now.
uint32 CurrentKeyModifiers();

}  // namespace views

#endif  // KOVREL_FRAMEWORK_VIEWS_KEY_EVENT_WIN_H_
