// What a Views window does with buttons, menus, keys and focus.

#include <windows.h>

#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/views_ids.h"
#include "tests/kovrel/browser/views_window.h"

namespace client {

// ClassifyViewsButton maps button IDs to navigation. Any other button, and any press before the
// browser exists, does nothing.
void ViewsWindow::OnButtonPressed(CefRefPtr<CefButton> button) {
  CEF_REQUIRE_UI_THREAD();
  CefRefPtr<CefBrowser> browser = GetBrowser();
  if (!browser)
    return;
  switch (ClassifyViewsButton(button->GetID())) {
    case ViewsButtonAction::kGoBack:
      browser->GoBack();
      break;
    case ViewsButtonAction::kGoForward:
      browser->GoForward();
      break;
    case ViewsButtonAction::kStopLoad:
      browser->StopLoad();
      break;
    case ViewsButtonAction::kReload:
      browser->Reload();
      break;
    case ViewsButtonAction::kNone:
      break;
  }
}

void ViewsWindow::OnMenuButtonPressed(
    CefRefPtr<CefMenuButton> menu_button,
    const CefPoint& screen_point,
    CefRefPtr<CefMenuButtonPressedLock> button_pressed_lock) {
  CEF_REQUIRE_UI_THREAD();
  const int id = menu_button->GetID();
  // Every menu button outside the extension range, the toolbar's included, opens
  // button_menu_model_ anchored at its top right corner.
  if (!IsExtensionButtonId(id)) {
    if (button_menu_model_) {
      menu_button->ShowMenu(button_menu_model_, screen_point,
                            CEF_MENU_ANCHOR_TOPRIGHT);
    }
    return;
  }

  // For example, the third extension button has ID kViewsExtensionFirstId + 2 and index 2; an
  // index beyond extensions_ is logged and ignored.
  const size_t index = static_cast<size_t>(id - kViewsExtensionFirstId);
  if (index >= extensions_.size()) {
    LOG(ERROR) << "Invalid extension index " << index;
    return;
  }
  // The button stays pressed for as long as its window is open.
  extension_button_pressed_lock_ = button_pressed_lock;
  // The button's screen bounds are passed to the delegate along with a closure that releases the
  // pressed lock once the extension window closes.
  delegate_->OpenExtensionWindow(
      extensions_[index].first, menu_button->GetBoundsInScreen(), window_,
      base::Bind(&ViewsWindow::OnExtensionWindowClosed, this));
}

void ViewsWindow::ExecuteCommand(CefRefPtr<CefMenuModel> menu_model,
                                 int command_id,
                                 int event_flags) {
  CEF_REQUIRE_UI_THREAD();
  RunCommand(command_id);
}

// Commands from the menu bar and from the menu button take one path.
void ViewsWindow::RunMenuBarCommand(CefRefPtr<CefMenuModel> menu_model,
                                    int command_id,
                                    int event_flags) {
  ExecuteCommand(menu_model, command_id, event_flags);
}

// Exit goes to the delegate, test commands are forwarded with their ID, and unknown IDs are
// ignored.
void ViewsWindow::RunCommand(int command_id) {
  switch (ClassifyViewsCommand(command_id)) {
    case ViewsCommandAction::kExit:
      delegate_->ExitApplication();
      break;
    case ViewsCommandAction::kTestCommand:
      delegate_->RunTestCommand(command_id);
      break;
    case ViewsCommandAction::kNone:
      break;
  }
}

// Only the exit command registered in AddAccelerators is handled; returning false lets any other
// accelerator pass on.
bool ViewsWindow::OnAccelerator(CefRefPtr<CefWindow> window, int command_id) {
  CEF_REQUIRE_UI_THREAD();
  if (ClassifyViewsCommand(command_id) != ViewsCommandAction::kExit)
    return false;
  delegate_->ExitApplication();
  return true;
}

// Enter in the address field loads the field's text in the main frame. The field is looked up by
// ID rather than taken from textfield. Other keys, an empty field or a missing browser return
// false, so the text field handles the key normally.
bool ViewsWindow::OnKeyEvent(CefRefPtr<CefTextfield> textfield,
                             const CefKeyEvent& event) {
  CEF_REQUIRE_UI_THREAD();
  if (event.type != KEYEVENT_RAWKEYDOWN || event.windows_key_code != VK_RETURN)
    return false;
  if (!window_ || !browser_view_)
    return false;
  CefRefPtr<CefView> view = window_->GetViewForID(kViewsAddressFieldId);
  CefRefPtr<CefTextfield> field = view ? view->AsTextfield() : nullptr;
  if (!field)
    return false;
  const CefString url = field->GetText();
  if (url.empty())
    return false;
  CefRefPtr<CefBrowser> browser = browser_view_->GetBrowser();
  if (!browser)
    return false;
  browser->GetMainFrame()->LoadURL(url);
  return true;
}

// Extension popups close on Escape and handle no other key; windows without controls leave all
// keys alone.
bool ViewsWindow::OnKeyEvent(CefRefPtr<CefWindow> window,
                             const CefKeyEvent& event) {
  CEF_REQUIRE_UI_THREAD();
  if (!window_)
    return false;

  if (delegate_->HostsExtension()) {
    if (event.type == KEYEVENT_RAWKEYDOWN &&
        event.windows_key_code == VK_ESCAPE) {
      Close(false);
      return true;
    }
    return false;
  }

  if (!with_controls_)
    return false;

  if (event.type == KEYEVENT_RAWKEYDOWN && event.windows_key_code == VK_MENU) {
    // Alt alone moves the keyboard into the menus and, pressed again, back
    // to whatever had it before.
    const int last_focused_view = last_focused_view_;
    const bool menu_had_focus = menu_has_focus_;
    SetMenuFocus(!menu_has_focus_);
    // Focus is restored only when leaving the menus and some non-menu view had the focus before; 0
    // means none has had it yet.
    if (menu_had_focus && last_focused_view != 0) {
      CefRefPtr<CefView> view = window_->GetViewForID(last_focused_view);
      if (view)
        view->RequestFocus();
    }
    return true;
  }

  // While the menus have the keyboard, every other key goes to the menu bar.
  if (menu_has_focus_ && menu_bar_)
    return menu_bar_->HandleKey(event);
  return false;
}

// Without a menu bar, the toolbar's menu button takes its place. It becomes focusable and takes
// the focus when entering the menus, and stops being focusable when leaving them.
void ViewsWindow::SetMenuFocus(bool focusable) {
  if (!window_ || !with_controls_)
    return;
  if (menu_bar_) {
    menu_bar_->SetMenusFocusable(focusable);
  } else {
    CefRefPtr<CefView> menu_button = window_->GetViewForID(kViewsMenuButtonId);
    if (menu_button) {
      menu_button->SetFocusable(focusable);
      if (focusable)
        menu_button->RequestFocus();
    }
  }
  menu_has_focus_ = focusable;
}

bool ViewsWindow::IsMenuView(int view_id) const {
  if (menu_bar_)
    return menu_bar_->OwnsId(view_id);
  return view_id == kViewsMenuButtonId;
}

void ViewsWindow::OnFocus(CefRefPtr<CefView> view) {
  CEF_REQUIRE_UI_THREAD();
  const int view_id = view->GetID();

  // Focus that went into the menus (the bar, or the menu button when there
  // is no bar) is not where the second Alt should bring it back to.
  if (view_id != last_focused_view_ && !IsMenuView(view_id))
    last_focused_view_ = view_id;

  // Focus moving anywhere outside the menus, such as a click into the page, ends menu mode.
  if (menu_has_focus_ && !IsMenuView(view_id))
    SetMenuFocus(false);

  // The delegate is told the window is active when its page gets the focus.
  if (view_id == kViewsBrowserViewId)
    delegate_->OnWindowActivated(this);
}

void ViewsWindow::OnBlur(CefRefPtr<CefView> view) {
  CEF_REQUIRE_UI_THREAD();
  // An extension's popup is transient: it goes as soon as the user looks
  // elsewhere.
  if (view->GetID() == kViewsBrowserViewId && delegate_->HostsExtension())
    Close(false);
}

}  // namespace client
