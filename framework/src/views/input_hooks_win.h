// Per-thread hooks that let Views windows see focus changes and keys
// before the focused native window does (the message loop is not ours).

#ifndef KOVREL_FRAMEWORK_VIEWS_INPUT_HOOKS_WIN_H_
#define KOVREL_FRAMEWORK_VIEWS_INPUT_HOOKS_WIN_H_

namespace views {

// Installs the hooks on the calling thread once; every Views window made
// on the thread keeps them (a thread with windows keeps them until it
// ends).
void EnsureInputHooks();

// Registered message a window receives when the focus moved within it.
unsigned int FocusChangedMessage();

}  // namespace views

#endif  // KOVREL_FRAMEWORK_VIEWS_INPUT_HOOKS_WIN_H_
