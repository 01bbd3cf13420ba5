#ifndef KOVREL_BROWSER_VIEWS_MENU_BAR_H_
#define KOVREL_BROWSER_VIEWS_MENU_BAR_H_

#include <map>
#include <string>
#include <vector>

#include "include/cef_menu_model.h"
#include "include/internal/cef_types_browser.h"
#include "include/views/cef_menu_button.h"
#include "include/views/cef_menu_button_delegate.h"
#include "include/views/cef_panel.h"

namespace client {

// A row of menu buttons above a Views window's toolbar, like a native menu
// bar: each menu opens from its button or by its mnemonic, and the arrow
// keys move from one open menu to the next. Framework UI thread.
class TopMenuBar : public CefMenuButtonDelegate, public CefMenuModelDelegate {
 public:
  class Delegate {
   public:
    // The user chose |command_id| from one of the bar's menus.
    virtual void RunMenuBarCommand(CefRefPtr<CefMenuModel> menu_model,
                                   int command_id,
                                   int event_flags) = 0;

   protected:
    virtual ~Delegate() {}
  };

  // The buttons get view ids from |first_id| up.
  TopMenuBar(Delegate* delegate, int first_id);

  // Adds a menu whose button shows |label| (with '&' before its mnemonic)
  // and returns its empty model; |menu_id| receives the button's id.
  CefRefPtr<CefMenuModel> AddMenu(const std::string& label,
                                  int* menu_id = nullptr);

  // The panel holding the buttons; null until the first menu.
  CefRefPtr<CefPanel> Panel() const { return panel_; }

  // Whether |view_id| is one of the bar's buttons.
  bool OwnsId(int view_id) const;

  // Lets the keyboard reach the buttons (and focuses the first) or not.
  void SetMenusFocusable(bool focusable);

  // A key pressed while the bar has the focus: a mnemonic opens its menu.
  bool HandleKey(const CefKeyEvent& event);

  // Forgets every menu; ids start again from the first.
  void Clear();

  // CefMenuButtonDelegate methods.
  void OnButtonPressed(CefRefPtr<CefButton> button) override {}
  void OnMenuButtonPressed(
      CefRefPtr<CefMenuButton> menu_button,
      const CefPoint& screen_point,
      CefRefPtr<CefMenuButtonPressedLock> button_pressed_lock) override;

  // CefMenuModelDelegate methods.
  void ExecuteCommand(CefRefPtr<CefMenuModel> menu_model,
                      int command_id,
                      int event_flags) override;
  void MouseOutsideMenu(CefRefPtr<CefMenuModel> menu_model,
                        const CefPoint& screen_point) override;
  void UnhandledOpenSubmenu(CefRefPtr<CefMenuModel> menu_model,
                            bool is_rtl) override;
  void UnhandledCloseSubmenu(CefRefPtr<CefMenuModel> menu_model,
                             bool is_rtl) override;
  void MenuClosed(CefRefPtr<CefMenuModel> menu_model) override;

 private:
  CefRefPtr<CefMenuButton> ButtonAt(int index) const;
  // The id of the first button shown pressed, or -1.
  int ActiveMenuId() const;
  void OpenMenu(int view_id);
  void MoveToAdjacentMenu(int offset);

  Delegate* const delegate_;
  const int first_id_;
  int next_id_;
  CefRefPtr<CefPanel> panel_;
  std::vector<CefRefPtr<CefMenuModel>> models_;
  std::map<wchar_t, int> mnemonics_;
  // The menu was opened from the keyboard: the mouse moving over the bar
  // does not switch menus until it leaves the bar.
  bool keyboard_navigation_ = false;

  IMPLEMENT_REFCOUNTING(TopMenuBar);
  DISALLOW_COPY_AND_ASSIGN(TopMenuBar);
};

}  // namespace client

#endif  // KOVREL_BROWSER_VIEWS_MENU_BAR_H_
