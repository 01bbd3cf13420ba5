#ifndef KOVREL_BROWSER_VIEWS_STYLE_H_
#define KOVREL_BROWSER_VIEWS_STYLE_H_

#include "include/cef_menu_model.h"
// Key events of the views' delegates.
#include "include/internal/cef_types_browser.h"
#include "include/views/cef_label_button.h"
#include "include/views/cef_panel.h"
#include "include/views/cef_textfield.h"

namespace client {

// Styles Views controls with the process's colours (views_colors.h); each
// does nothing when the user chose no background colour.

// A panel or a window: the background.
void ApplyViewsColors(CefRefPtr<CefPanel> panel);
// Background and text.
void ApplyViewsColors(CefRefPtr<CefTextfield> textfield);
// A label or menu button: text for the enabled states, the hover colour for
// disabled text, and the background.
void ApplyViewsColors(CefRefPtr<CefLabelButton> button);
// Every item and every submenu, recursively.
void ApplyViewsColors(CefRefPtr<CefMenuModel> menu_model);

}  // namespace client

#endif  // KOVREL_BROWSER_VIEWS_STYLE_H_
