/*
 * Styles panels, text fields, buttons and menus with the process's derived colours. Each overload
 * does nothing when given null or when no colour was chosen, so callers apply it without checking
 * first.
 */
#include "tests/kovrel/browser/views_style.h"

#include "tests/kovrel/browser/views_colors.h"

namespace client {

namespace {

void ColorMenu(CefRefPtr<CefMenuModel> menu_model, const ViewsColors& colors) {
  // Index -1 sets the colour of every item at once.
  menu_model->SetColorAt(-1, CEF_MENU_COLOR_TEXT, colors.text);
  menu_model->SetColorAt(-1, CEF_MENU_COLOR_TEXT_HOVERED, colors.text);
  // Accelerator text uses the hover colour to stand apart from the item text, except on a hovered
  // item, whose background is the hover colour.
  menu_model->SetColorAt(-1, CEF_MENU_COLOR_TEXT_ACCELERATOR, colors.hover);
  menu_model->SetColorAt(-1, CEF_MENU_COLOR_TEXT_ACCELERATOR_HOVERED,
                         colors.text);
  menu_model->SetColorAt(-1, CEF_MENU_COLOR_BACKGROUND, colors.background);
  menu_model->SetColorAt(-1, CEF_MENU_COLOR_BACKGROUND_HOVERED, colors.hover);

  // Each submenu is its own model, so it is coloured by recursing; a submenu added after this call
  // is not.
  for (int i = 0; i < menu_model->GetCount(); ++i) {
    if (menu_model->GetTypeAt(i) == MENUITEMTYPE_SUBMENU) {
      CefRefPtr<CefMenuModel> submenu = menu_model->GetSubMenuAt(i);
      if (submenu)
        ColorMenu(submenu, colors);
    }
  }
}

}  // namespace

void ApplyViewsColors(CefRefPtr<CefPanel> panel) {
  ViewsColors colors;
  if (panel && GetProcessViewsColors(&colors))
    panel->SetBackgroundColor(colors.background);
}

void ApplyViewsColors(CefRefPtr<CefTextfield> textfield) {
  ViewsColors colors;
  if (!textfield || !GetProcessViewsColors(&colors))
    return;
  textfield->SetBackgroundColor(colors.background);
  textfield->SetTextColor(colors.text);
}

void ApplyViewsColors(CefRefPtr<CefLabelButton> button) {
  ViewsColors colors;
  if (!button || !GetProcessViewsColors(&colors))
    return;
  button->SetEnabledTextColors(colors.text);
  // Disabled text uses the hover colour, 75 away from the background in each channel, so it stays
  // readable yet unlike enabled text.
  button->SetTextColor(CEF_BUTTON_STATE_DISABLED, colors.hover);
  button->SetBackgroundColor(colors.background);
}

void ApplyViewsColors(CefRefPtr<CefMenuModel> menu_model) {
  ViewsColors colors;
  if (menu_model && GetProcessViewsColors(&colors))
    ColorMenu(menu_model, colors);
}

}  // namespace client
