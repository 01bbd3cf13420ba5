// What a top-level window asks of the application and tells it. All on the
// UI thread; every method has a default.

#ifndef CEF_INCLUDE_VIEWS_CEF_WINDOW_DELEGATE_H_
#define CEF_INCLUDE_VIEWS_CEF_WINDOW_DELEGATE_H_

#include "include/internal/cef_types_browser.h"
#include "include/views/cef_panel_delegate.h"

class CefWindow;

class CefWindowDelegate : public CefPanelDelegate {
 public:
  // The window exists (its native window too) and is not yet shown: the
  // place to add views and set the layout.
  virtual void OnWindowCreated(CefRefPtr<CefWindow> window) {}
  // The native window is gone; the window's views are no longer valid.
  // Always after CanClose agreed (or a forced close) and exactly once.
  virtual void OnWindowDestroyed(CefRefPtr<CefWindow> window) {}

  // A window to stay above and be owned by, or null. |is_menu| makes this
  // window behave as a menu of the parent; |can_activate_menu| lets it take
  // activation then.
  virtual CefRefPtr<CefWindow> GetParentWindow(CefRefPtr<CefWindow> window,
                                               bool* is_menu,
                                               bool* can_activate_menu) {
    return nullptr;
  }
  // Screen bounds to start with; empty lets the framework centre the
  // window at its preferred size.
  virtual CefRect GetInitialBounds(CefRefPtr<CefWindow> window) {
    return CefRect();
  }
  virtual cef_show_state_t GetInitialShowState(CefRefPtr<CefWindow> window) {
    return CEF_SHOW_STATE_NORMAL;
  }

  // A frameless window has no title bar or borders; the application drags
  // it by its draggable regions.
  virtual bool IsFrameless(CefRefPtr<CefWindow> window) { return false; }
  virtual bool CanResize(CefRefPtr<CefWindow> window) { return true; }
  virtual bool CanMaximize(CefRefPtr<CefWindow> window) { return true; }
  virtual bool CanMinimize(CefRefPtr<CefWindow> window) { return true; }
  // Asked when the user (or Close) wants the window closed; false keeps it
  // open. A window that answers false is usually closed again later, once
  // whatever it waited for agreed.
  virtual bool CanClose(CefRefPtr<CefWindow> window) { return true; }

  // An accelerator registered with SetAccelerator was pressed. True when
  // handled.
  virtual bool OnAccelerator(CefRefPtr<CefWindow> window, int command_id) {
    return false;
  }
  // A key reached the window before its focused view handled it (and
  // before accelerators). True when handled: the key goes no further.
  virtual bool OnKeyEvent(CefRefPtr<CefWindow> window,
                          const CefKeyEvent& event) {
    return false;
  }
};

#endif  // CEF_INCLUDE_VIEWS_CEF_WINDOW_DELEGATE_H_
