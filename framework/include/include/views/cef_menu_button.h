// A label button that opens a menu: a press (click, Space, Enter, the
// mnemonic or TriggerMenu) calls the delegate's OnMenuButtonPressed.

#ifndef CEF_INCLUDE_VIEWS_CEF_MENU_BUTTON_H_
#define CEF_INCLUDE_VIEWS_CEF_MENU_BUTTON_H_

#include "include/cef_menu_model.h"
#include "include/views/cef_label_button.h"
#include "include/views/cef_menu_button_delegate.h"

class CefMenuButton : public CefLabelButton {
 public:
  static CefRefPtr<CefMenuButton> CreateMenuButton(
      CefRefPtr<CefMenuButtonDelegate> delegate,
      const CefString& text);

  // Shows |menu_model| at |screen_point|; returns when the menu closes.
  // Items' mnemonics ("&Tests") and accelerator texts are shown.
  virtual void ShowMenu(CefRefPtr<CefMenuModel> menu_model,
                        const CefPoint& screen_point,
                        cef_menu_anchor_position_t anchor_position) = 0;
  // Presses the button as a click would.
  virtual void TriggerMenu() = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_MENU_BUTTON_H_
