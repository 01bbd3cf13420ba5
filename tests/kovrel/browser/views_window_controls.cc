// The toolbar, menus and accelerators of a Views window.

#include <windows.h>

#include <algorithm>

#include "include/views/cef_box_layout.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/views_ids.h"
#include "tests/kovrel/browser/views_style.h"
#include "tests/kovrel/browser/views_window.h"

namespace client {

namespace {

// Room between the menu bar, the toolbar and the page.
const int kWindowChildSpacing = 2;

// What the window must keep free around its controls for the page.
const int kMinimumPageExtent = 100;

// The application's own commands, as the native window's menu offers them
// (its "Home" is a menu bar item there, which a Views menu bar cannot hold).
void AddApplicationItems(CefRefPtr<CefMenuModel> menu) {
  menu->AddItem(ID_EXPORT_PDF, "Export as &PDF");
  menu->AddItem(ID_HOME, "&Home");
  menu->AddSeparator();
  menu->AddItem(kViewsExitCommand, "E&xit");
  menu->SetAccelerator(kViewsExitCommand, 'X', false, false, true);
}

// The test runner's commands that make sense in a windowed browser.
void AddTestItems(CefRefPtr<CefMenuModel> menu) {
  menu->AddItem(ID_GET_SOURCE, "Get &Source");
  menu->AddItem(ID_GET_TEXT, "Get &Text");
  menu->AddItem(ID_NEW_WINDOW, "&New Window");
  menu->AddItem(ID_POPUP_WINDOW, "&Popup Window");
  menu->AddItem(ID_REQUEST, "&Request");
  menu->AddSeparator();
  menu->AddItem(ID_ZOOM_IN, "Zoom &In");
  menu->AddItem(ID_ZOOM_OUT, "Zoom &Out");
  menu->AddItem(ID_ZOOM_RESET, "Zoom R&eset");
  menu->AddSeparator();
  menu->AddItem(ID_TRACING_BEGIN, "&Begin Tracing");
  menu->AddItem(ID_TRACING_END, "En&d Tracing");
  menu->AddItem(ID_PRINT, "Print");
  menu->AddSeparator();
  menu->AddItem(ID_MUTE_AUDIO, "&Mute Audio");
  menu->AddItem(ID_UNMUTE_AUDIO, "&Unmute Audio");
}

}  // namespace

void ViewsWindow::BuildMenus() {
  button_menu_model_ = CefMenuModel::CreateMenuModel(this);
  CefRefPtr<CefMenuModel> tests = button_menu_model_->AddSubMenu(0, "&Tests");
  AddTestItems(tests);
  button_menu_model_->AddSeparator();
  AddApplicationItems(button_menu_model_);
  ApplyViewsColors(button_menu_model_);

  if (menu_bar_) {
    AddApplicationItems(menu_bar_->AddMenu("&File"));
    AddTestItems(menu_bar_->AddMenu("&Tests"));
  }
}

CefRefPtr<CefLabelButton> ViewsWindow::MakeNavigationButton(
    const std::string& label,
    int id) {
  CefRefPtr<CefLabelButton> button =
      CefLabelButton::CreateLabelButton(this, label);
  button->SetID(id);
  // Enabled once the first page reports what it can do.
  button->SetEnabled(false);
  // The page keeps the keyboard; the buttons are for the mouse.
  button->SetFocusable(false);
  ApplyViewsColors(button);
  return button;
}

CefRefPtr<CefMenuButton> ViewsWindow::MakeImageMenuButton(
    CefRefPtr<CefImage> image,
    int id) {
  CefRefPtr<CefMenuButton> button =
      CefMenuButton::CreateMenuButton(this, CefString());
  button->SetID(id);
  if (image)
    button->SetImage(CEF_BUTTON_STATE_NORMAL, image);
  ApplyViewsColors(button);
  button->SetInkDropEnabled(true);
  // As small as its image: the toolbar decides the rest.
  button->SetMinimumSize(CefSize(0, 0));
  return button;
}

void ViewsWindow::BuildControls() {
  BuildMenus();

  CefRefPtr<CefLabelButton> buttons[] = {
      MakeNavigationButton("Back", kViewsBackButtonId),
      MakeNavigationButton("Forward", kViewsForwardButtonId),
      MakeNavigationButton("Reload", kViewsReloadButtonId),
      MakeNavigationButton("Stop", kViewsStopButtonId),
  };

  CefRefPtr<CefTextfield> address = CefTextfield::CreateTextfield(this);
  address->SetID(kViewsAddressFieldId);
  address->SetEnabled(false);
  // Screen readers name the field by this, not by its changing text.
  address->SetAccessibleName("Address");
  ApplyViewsColors(address);

  CefRefPtr<ImageCache> images = delegate_->Images();
  CefRefPtr<CefMenuButton> menu_button = MakeImageMenuButton(
      images ? images->GetCachedImage("menu_icon") : nullptr,
      kViewsMenuButtonId);
  // Without its icon the button would be an empty square.
  if (!images || !images->GetCachedImage("menu_icon"))
    menu_button->SetText(L"\x2261");
  menu_button->SetAccessibleName("Menu");

  CefRefPtr<CefPanel> toolbar = CefPanel::CreatePanel(nullptr);
  CefBoxLayoutSettings toolbar_settings;
  toolbar_settings.horizontal = true;
  CefRefPtr<CefBoxLayout> toolbar_layout =
      toolbar->SetToBoxLayout(toolbar_settings);
  for (const auto& button : buttons)
    toolbar->AddChildView(button);
  toolbar->AddChildView(address);
  RebuildExtensionButtons();
  if (extensions_panel_)
    toolbar->AddChildView(extensions_panel_);
  toolbar->AddChildView(menu_button);
  toolbar_layout->SetFlexForView(address, 1);
  ApplyViewsColors(toolbar);

  CefBoxLayoutSettings window_settings;
  window_settings.horizontal = false;
  window_settings.between_child_spacing = kWindowChildSpacing;
  CefRefPtr<CefBoxLayout> window_layout =
      window_->SetToBoxLayout(window_settings);
  CefRefPtr<CefPanel> menu_panel = menu_bar_ ? menu_bar_->Panel() : nullptr;
  if (menu_panel)
    window_->AddChildView(menu_panel);
  window_->AddChildView(toolbar);
  window_->AddChildView(browser_view_);
  window_layout->SetFlexForView(browser_view_, 1);
  window_->Layout();

  // One size for all four buttons, so the toolbar does not jump when a
  // label changes state.
  CefSize button_size;
  for (const auto& button : buttons) {
    const CefSize preferred = button->GetPreferredSize();
    button_size.width = std::max(button_size.width, preferred.width);
    button_size.height = std::max(button_size.height, preferred.height);
  }
  for (const auto& button : buttons) {
    button->SetMinimumSize(button_size);
    button->InvalidateLayout();
  }
  window_->Layout();

  minimum_window_size_ =
      CefSize(buttons[0]->GetBounds().width * 4 +
                  menu_button->GetBounds().width + kMinimumPageExtent,
              toolbar->GetBounds().height + kMinimumPageExtent);
  if (menu_panel)
    minimum_window_size_.height += menu_panel->GetBounds().height;
}

void ViewsWindow::AddAccelerators() {
  // Keys go to the window's accelerators before the page sees them, so
  // Alt+X quits even while the page has the focus.
  browser_view_->SetPreferAccelerators(true);
  window_->SetAccelerator(kViewsExitCommand, 'X', false, false, true);
}

}  // namespace client
