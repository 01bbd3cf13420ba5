#ifndef CEF_INCLUDE_VIEWS_CEF_MENU_BUTTON_DELEGATE_H_
#define CEF_INCLUDE_VIEWS_CEF_MENU_BUTTON_DELEGATE_H_

#include "include/views/cef_button_delegate.h"

class CefMenuButton;

// Keeps a menu button shown pressed while it lives; release it (drop the
// last reference) when whatever the button opened has closed.
class CefMenuButtonPressedLock : public virtual CefBaseRefCounted {};

class CefMenuButtonDelegate : public CefButtonDelegate {
 public:
  // The button was pressed; show its menu (ShowMenu) from here.
  // |screen_point| is the button's bottom-right corner in screen DIPs.
  // The button stays pressed while |button_pressed_lock| is held; the
  // framework holds it for the length of this call.
  virtual void OnMenuButtonPressed(
      CefRefPtr<CefMenuButton> menu_button,
      const CefPoint& screen_point,
      CefRefPtr<CefMenuButtonPressedLock> button_pressed_lock) = 0;

  // Menu buttons report presses through OnMenuButtonPressed only.
  void OnButtonPressed(CefRefPtr<CefButton> button) override {}
};

#endif  // CEF_INCLUDE_VIEWS_CEF_MENU_BUTTON_DELEGATE_H_
