#ifndef CEF_INCLUDE_INTERNAL_CEF_TYPES_WIN_H_
#define CEF_INCLUDE_INTERNAL_CEF_TYPES_WIN_H_

#include <windows.h>

#include "include/internal/cef_string.h"

typedef HWND cef_window_handle_t;
typedef HCURSOR cef_cursor_handle_t;
typedef MSG* cef_event_handle_t;

typedef cef_window_handle_t CefWindowHandle;
typedef cef_cursor_handle_t CefCursorHandle;
typedef cef_event_handle_t CefEventHandle;

#define kNullWindowHandle nullptr
#define kNullCursorHandle nullptr
#define kNullEventHandle nullptr

// What the process was started with.
struct CefMainArgs {
  CefMainArgs() : instance(nullptr) {}
  explicit CefMainArgs(HINSTANCE instance_handle) : instance(instance_handle) {}

  HINSTANCE instance;
};

// How a browser's window is created: a child of |parent_window|, a popup, or
// no window at all (off-screen rendering).
struct CefWindowInfo {
  DWORD ex_style = 0;
  CefString window_name;
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  CefWindowHandle parent_window = nullptr;
  HMENU menu = nullptr;
  // Paint through CefRenderHandler instead of a window.
  int windowless_rendering_enabled = 0;
  int shared_texture_enabled = 0;
  int external_begin_frame_enabled = 0;
  // The browser's own window, set by the framework.
  CefWindowHandle window = nullptr;

  void SetAsChild(CefWindowHandle parent, const RECT& window_rect) {
    style =
        WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE;
    parent_window = parent;
    x = window_rect.left;
    y = window_rect.top;
    width = window_rect.right - window_rect.left;
    height = window_rect.bottom - window_rect.top;
  }

  void SetAsPopup(CefWindowHandle parent, const CefString& name) {
    style =
        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE;
    parent_window = parent;
    x = CW_USEDEFAULT;
    y = CW_USEDEFAULT;
    width = CW_USEDEFAULT;
    height = CW_USEDEFAULT;
    window_name = name;
  }

  void SetAsWindowless(CefWindowHandle parent) {
    windowless_rendering_enabled = 1;
    parent_window = parent;
  }
};

#endif  // CEF_INCLUDE_INTERNAL_CEF_TYPES_WIN_H_
