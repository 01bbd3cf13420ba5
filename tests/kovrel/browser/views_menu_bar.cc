/*
 * Builds and drives a row of menu buttons, each paired with a menu model whose delegate is the bar
 * itself. AddMenu creates the panel on first use and hands out consecutive view ids from
 * first_id_, so a button's id minus first_id_ indexes models_; Clear resets both together. A menu
 * opens from a click, from its mnemonic key, or from an arrow key pressed in a neighbouring menu.
 * keyboard_navigation_ marks a menu opened from the keyboard so that MouseOutsideMenu leaves it
 * alone until the pointer leaves the bar, and MenuClosed clears it. Chosen commands are passed to
 * the Delegate.
 */
#include "tests/kovrel/browser/views_menu_bar.h"

#include <windows.h>

#include "include/views/cef_box_layout.h"
#include "include/views/cef_window.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/views_menu_bar_rules.h"
#include "tests/kovrel/browser/views_style.h"

namespace client {

namespace {

// Buttons of one bar form a group, so that the keyboard moves among them.
const int kMenuBarGroupId = 100;

// The menu opens under the button's left edge rather than where the mouse
// went down; the toolkit reports the press a few pixels in from the right.
const int kMenuOffsetFromRightEdge = 4;

}  // namespace

TopMenuBar::TopMenuBar(Delegate* delegate, int first_id)
    : delegate_(delegate), first_id_(first_id), next_id_(first_id) {}

CefRefPtr<CefMenuModel> TopMenuBar::AddMenu(const std::string& label,
                                            int* menu_id) {
  CEF_REQUIRE_UI_THREAD();
  // The panel is made with the first menu, which is why Panel() is null before it and the other
  // methods check panel_.
  if (!panel_) {
    panel_ = CefPanel::CreatePanel(nullptr);
    CefBoxLayoutSettings settings;
    settings.horizontal = true;
    panel_->SetToBoxLayout(settings);
    ApplyViewsColors(panel_);
  }

  // Ids are handed out in the same order the models are pushed, so id - first_id_ is the model's
  // index; OnMenuButtonPressed and AdjacentMenuId rely on this.
  const int id = next_id_++;
  if (menu_id)
    *menu_id = id;

  // With the bar as the model's delegate, commands, mouse moves outside the menu, unhandled arrows
  // and closing all come back here.
  CefRefPtr<CefMenuModel> model = CefMenuModel::CreateMenuModel(this);
  ApplyViewsColors(model);
  models_.push_back(model);

  CefRefPtr<CefMenuButton> button =
      CefMenuButton::CreateMenuButton(this, label);
  button->SetID(id);
  ApplyViewsColors(button);
  button->SetInkDropEnabled(true);
  button->SetGroupID(kMenuBarGroupId);
  panel_->AddChildView(button);

  // Two labels with the same mnemonic: the later one replaces the earlier in the map, so the key
  // opens the menu added last.
  const wchar_t mnemonic = MenuMnemonic(CefString(label).ToWString());
  if (mnemonic)
    mnemonics_[mnemonic] = id;
  return model;
}

bool TopMenuBar::OwnsId(int view_id) const {
  return view_id >= first_id_ && view_id < next_id_;
}

void TopMenuBar::SetMenusFocusable(bool focusable) {
  if (!panel_)
    return;
  // Children that are not menu buttons are skipped; focus goes only to index 0, so none is focused
  // when the first child is not a menu button.
  for (int i = 0; i < static_cast<int>(panel_->GetChildViewCount()); ++i) {
    CefRefPtr<CefMenuButton> button = ButtonAt(i);
    if (!button)
      continue;
    button->SetFocusable(focusable);
    if (focusable && i == 0)
      button->RequestFocus();
  }
}

bool TopMenuBar::HandleKey(const CefKeyEvent& event) {
  if (!panel_ || event.type != KEYEVENT_RAWKEYDOWN)
    return false;
  // Keys with Ctrl or Alt held are not taken as mnemonics and are returned unhandled.
  if (event.modifiers & (EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN))
    return false;
  // A key-down carries the key, not the character; menus are named by
  // letters and digits, whose virtual-key codes are their upper-case
  // characters.
  wchar_t lowered[1] = {static_cast<wchar_t>(
      event.character ? event.character : event.windows_key_code)};
  // Lowered the same way MenuMnemonic lowers its keys, so pressing F matches a label with "&F" or
  // "&f".
  CharLowerBuffW(lowered, 1);
  const auto found = mnemonics_.find(lowered[0]);
  if (found == mnemonics_.end())
    return false;
  // Set before opening so that the new menu starts in keyboard mode.
  keyboard_navigation_ = true;
  OpenMenu(found->second);
  return true;
}

void TopMenuBar::Clear() {
  panel_ = nullptr;
  models_.clear();
  mnemonics_.clear();
  // Reset with models_ so that ids and indices line up again for the next AddMenu.
  next_id_ = first_id_;
  keyboard_navigation_ = false;
}

void TopMenuBar::OnMenuButtonPressed(
    CefRefPtr<CefMenuButton> menu_button,
    const CefPoint& screen_point,
    CefRefPtr<CefMenuButtonPressedLock> button_pressed_lock) {
  // Ids outside first_id_..first_id_ + size - 1 have no model and are ignored.
  const int index = menu_button->GetID() - first_id_;
  if (index < 0 || index >= static_cast<int>(models_.size()))
    return;
  // The press is reported width - 4 pixels in from the left edge: for a button 80 wide, x - 76
  // lands on the left edge.
  const CefPoint point(screen_point.x - (menu_button->GetBounds().width -
                                         kMenuOffsetFromRightEdge),
                       screen_point.y);
  // Showing a menu closes any other, which would clear the flag; a menu
  // reached from the keyboard stays in keyboard mode.
  const bool keyboard_navigation = keyboard_navigation_;
  menu_button->ShowMenu(models_[index], point, CEF_MENU_ANCHOR_TOPLEFT);
  keyboard_navigation_ = keyboard_navigation;
}

void TopMenuBar::ExecuteCommand(CefRefPtr<CefMenuModel> menu_model,
                                int command_id,
                                int event_flags) {
  delegate_->RunMenuBarCommand(menu_model, command_id, event_flags);
}

void TopMenuBar::MouseOutsideMenu(CefRefPtr<CefMenuModel> menu_model,
                                  const CefPoint& screen_point) {
  if (!panel_)
    return;
  CefRefPtr<CefWindow> window = panel_->GetWindow();
  if (!window)
    return;
  CefPoint window_point = screen_point;
  // A point that cannot be mapped into the window is ignored.
  if (!window->ConvertPointFromScreen(window_point))
    return;

  const CefRect panel_bounds = panel_->GetBounds();
  const bool inside_panel =
      panel_bounds.Contains(window_point.x, window_point.y);
  if (keyboard_navigation_) {
    // Opened from the keyboard: the mouse takes over only once it has left
    // the bar, so a resting pointer does not steal the menu.
    if (!inside_panel)
      keyboard_navigation_ = false;
    return;
  }
  // Outside the bar the open menu keeps the mouse.
  if (!inside_panel)
    return;

  // The open menu's own button is skipped so resting on it does not reopen it.
  const int active_id = ActiveMenuId();
  for (int i = 0; i < static_cast<int>(panel_->GetChildViewCount()); ++i) {
    CefRefPtr<CefMenuButton> button = ButtonAt(i);
    if (!button || button->GetID() == active_id)
      continue;
    CefPoint button_point = window_point;
    if (!button->ConvertPointFromWindow(button_point))
      continue;
    const CefRect bounds = button->GetBounds();
    // In the button's own coordinates, so the test is x in [0, width) and y in [0, height).
    if (button_point.x >= 0 && button_point.y >= 0 &&
        button_point.x < bounds.width && button_point.y < bounds.height) {
      // The open menu is cancelled before the next is triggered, so one menu shows at a time.
      window->CancelMenu();
      OpenMenu(button->GetID());
      return;
    }
  }
}

void TopMenuBar::UnhandledOpenSubmenu(CefRefPtr<CefMenuModel> menu_model,
                                      bool is_rtl) {
  // An arrow the open menu could not use moves to a neighbouring menu; MenuBarArrowOffset picks
  // the direction.
  MoveToAdjacentMenu(MenuBarArrowOffset(true, is_rtl));
}

void TopMenuBar::UnhandledCloseSubmenu(CefRefPtr<CefMenuModel> menu_model,
                                       bool is_rtl) {
  MoveToAdjacentMenu(MenuBarArrowOffset(false, is_rtl));
}

void TopMenuBar::MenuClosed(CefRefPtr<CefMenuModel> menu_model) {
  // Only the bar's own menus, not their submenus, end keyboard mode.
  for (const auto& model : models_) {
    // Compared by pointer: only the bar's own model objects end keyboard mode.
    if (model.get() == menu_model.get()) {
      keyboard_navigation_ = false;
      return;
    }
  }
}

CefRefPtr<CefMenuButton> TopMenuBar::ButtonAt(int index) const {
  CefRefPtr<CefView> view = panel_->GetChildViewAt(index);
  // Each cast returns null for a view that is not of that kind, so the chain is checked one step
  // at a time.
  if (!view || !view->AsButton() || !view->AsButton()->AsLabelButton())
    return nullptr;
  return view->AsButton()->AsLabelButton()->AsMenuButton();
}

int TopMenuBar::ActiveMenuId() const {
  if (!panel_)
    return -1;
  for (int i = 0; i < static_cast<int>(panel_->GetChildViewCount()); ++i) {
    CefRefPtr<CefMenuButton> button = ButtonAt(i);
    // The open menu's button is shown pressed; the first pressed button found counts as active.
    if (button && button->GetState() == CEF_BUTTON_STATE_PRESSED)
      return button->GetID();
  }
  return -1;
}

void TopMenuBar::OpenMenu(int view_id) {
  if (!panel_)
    return;
  CefRefPtr<CefView> view = panel_->GetViewForID(view_id);
  if (!view || !view->AsButton() || !view->AsButton()->AsLabelButton())
    return;
  CefRefPtr<CefMenuButton> button =
      view->AsButton()->AsLabelButton()->AsMenuButton();
  if (!button)
    return;
  // The button is focused when allowed, so the keyboard lands on the button whose menu opens.
  if (button->IsFocusable())
    button->RequestFocus();
  button->TriggerMenu();
}

void TopMenuBar::MoveToAdjacentMenu(int offset) {
  if (!panel_ || models_.empty())
    return;
  // With ids 9..11 and menu 11 open, offset 1 gives (11 + 1 - 9) % 3 = 0, wrapping to 9.
  const int next_id = AdjacentMenuId(ActiveMenuId(), offset, first_id_,
                                     static_cast<int>(models_.size()));
  if (CefRefPtr<CefWindow> window = panel_->GetWindow())
    window->CancelMenu();
  // Set after the cancel so that the flag holds for the menu about to open.
  keyboard_navigation_ = true;
  OpenMenu(next_id);
}

}  // namespace client
