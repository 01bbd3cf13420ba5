// A top-level window: a panel whose delegate decides its frame, size rules
// and closing. CreateTopLevelWindow makes the native window at once and
// calls OnWindowCreated before returning; the window stays hidden until
// Show. The window keeps itself (and its delegate) alive until
// OnWindowDestroyed.

#ifndef CEF_INCLUDE_VIEWS_CEF_WINDOW_H_
#define CEF_INCLUDE_VIEWS_CEF_WINDOW_H_

#include <vector>

#include "include/cef_drag_handler.h"
#include "include/cef_image.h"
#include "include/cef_menu_model.h"
#include "include/views/cef_display.h"
#include "include/views/cef_panel.h"
#include "include/views/cef_window_delegate.h"

class CefWindow : public CefPanel {
 public:
  static CefRefPtr<CefWindow> CreateTopLevelWindow(
      CefRefPtr<CefWindowDelegate> delegate);

  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Sizes the window to |size| and centres it on its display's work area.
  virtual void CenterWindow(const CefSize& size) = 0;
  // Asks the delegate's CanClose, then destroys the window when it agrees.
  virtual void Close() = 0;
  // True once the window is destroyed (or being destroyed).
  virtual bool IsClosed() = 0;

  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual bool IsActive() = 0;
  virtual void BringToTop() = 0;
  virtual void SetAlwaysOnTop(bool on_top) = 0;
  virtual bool IsAlwaysOnTop() = 0;

  virtual void Maximize() = 0;
  virtual void Minimize() = 0;
  virtual void Restore() = 0;
  // Full screen covers the whole display without frame or task bar;
  // leaving it brings back the bounds and frame of before.
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual bool IsMaximized() = 0;
  virtual bool IsMinimized() = 0;
  virtual bool IsFullscreen() = 0;

  virtual void SetTitle(const CefString& title) = 0;
  virtual CefString GetTitle() = 0;
  // The small icon of the title bar and task bar; null restores the
  // default.
  virtual void SetWindowIcon(CefRefPtr<CefImage> image) = 0;
  virtual CefRefPtr<CefImage> GetWindowIcon() = 0;
  // The large icon (Alt+Tab).
  virtual void SetWindowAppIcon(CefRefPtr<CefImage> image) = 0;
  virtual CefRefPtr<CefImage> GetWindowAppIcon() = 0;

  // Shows |menu_model| as a popup menu at |screen_point| (DIPs); returns
  // when the menu closes. The model's delegate hears the chosen command.
  virtual void ShowMenu(CefRefPtr<CefMenuModel> menu_model,
                        const CefPoint& screen_point,
                        cef_menu_anchor_position_t anchor_position) = 0;
  // Closes a menu shown by this window (or its menu buttons).
  virtual void CancelMenu() = 0;

  virtual CefRefPtr<CefDisplay> GetDisplay() = 0;
  // The client area (without frame) in screen coordinates.
  virtual CefRect GetClientAreaBoundsInScreen() = 0;
  // Regions in window coordinates; in a frameless window a draggable
  // region moves the window like a title bar, a non-draggable one inside
  // it takes clicks as usual.
  virtual void SetDraggableRegions(
      const std::vector<CefDraggableRegion>& regions) = 0;
  virtual CefWindowHandle GetWindowHandle() = 0;

  // Key |key_code| (VK_*) with the given modifiers pressed anywhere in the
  // window calls the delegate's OnAccelerator with |command_id|. A
  // browser view sees keys first unless it prefers accelerators.
  virtual void SetAccelerator(int command_id,
                              int key_code,
                              bool shift_pressed,
                              bool ctrl_pressed,
                              bool alt_pressed) = 0;
  virtual void RemoveAccelerator(int command_id) = 0;
  virtual void RemoveAllAccelerators() = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_WINDOW_H_
