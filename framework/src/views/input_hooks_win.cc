#include "views/input_hooks_win.h"

#include <windows.h>

#include "views/menu_runner_win.h"
#include "views/window_core_win.h"

namespace views {

namespace {

thread_local HHOOK g_message_hook = nullptr;
thread_local HHOOK g_focus_hook = nullptr;

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP ||
         message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ||
         message == WM_CHAR || message == WM_SYSCHAR;
}

LRESULT CALLBACK OnMessage(int code, WPARAM w, LPARAM l) {
  MSG* msg = reinterpret_cast<MSG*>(l);
  // Only messages taken off the queue: a peek that leaves one there sees
  // it again later.
  // Keys read by an open menu's own loop belong to the menu.
  if (code == HC_ACTION && w == PM_REMOVE && msg && msg->hwnd &&
      IsKeyMessage(msg->message) && !MenuRunner::IsRunning()) {
    HWND root = ::GetAncestor(msg->hwnd, GA_ROOT);
    if (WindowCore* window = WindowCore::ForHwnd(root)) {
      if (window->PreHandleKey(*msg))
        msg->message = WM_NULL;
    }
  }
  return ::CallNextHookEx(nullptr, code, w, l);
}

LRESULT CALLBACK OnFocus(int code, WPARAM w, LPARAM l) {
  if (code == HCBT_SETFOCUS) {
    // Told after the move, from the window's own queue: the delegates may
    // move the focus again, which a hook must not do.
    HWND gaining = reinterpret_cast<HWND>(w);
    HWND losing = reinterpret_cast<HWND>(l);
    HWND roots[2] = {gaining ? ::GetAncestor(gaining, GA_ROOT) : nullptr,
                     losing ? ::GetAncestor(losing, GA_ROOT) : nullptr};
    for (int i = 0; i < 2; ++i) {
      if (roots[i] && (i == 0 || roots[1] != roots[0]) &&
          WindowCore::ForHwnd(roots[i])) {
        ::PostMessageW(roots[i], FocusChangedMessage(), 0, 0);
      }
    }
  }
  return ::CallNextHookEx(nullptr, code, w, l);
}

}  // namespace

unsigned int FocusChangedMessage() {
  static const UINT message =
      ::RegisterWindowMessageW(L"Kovrel_ViewsFocusChanged");
  return message;
}

void EnsureInputHooks() {
  if (!g_message_hook) {
    g_message_hook = ::SetWindowsHookExW(WH_GETMESSAGE, &OnMessage, nullptr,
                                         ::GetCurrentThreadId());
  }
  if (!g_focus_hook) {
    g_focus_hook =
        ::SetWindowsHookExW(WH_CBT, &OnFocus, nullptr, ::GetCurrentThreadId());
  }
}

}  // namespace views
