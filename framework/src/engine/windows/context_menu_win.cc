/*
 * Turns a menu model into a Windows popup menu and runs it modally. BuildMenu walks the model in
 * order: it leaves out hidden and id-less items, greys disabled ones, ticks checked ones, recurses
 * into submenus and collapses separators. RunPopupMenu shows the result at a screen point,
 * destroys it, and returns the chosen id.
 */
#include "engine/windows/context_menu_win.h"

#include <string>

namespace engine {

namespace {

// Windows reserves 0 for "nothing chosen"; the model's ids are positive.
HMENU BuildMenu(CefRefPtr<CefMenuModel> model) {
  HMENU menu = CreatePopupMenu();
  if (!menu)
    return nullptr;
  // Starting true drops separators before the first item, and a separator is only added after a
  // shown item. Runs of separators, or separators around hidden items, therefore collapse, e.g.
  // [sep, A, sep, hidden B, sep, C] gives A, sep, C.
  bool last_was_separator = true;  // no separator at the top
  for (int i = 0; i < model->GetCount(); ++i) {
    cef_menu_item_type_t type = model->GetTypeAt(i);
    if (type == MENUITEMTYPE_SEPARATOR) {
      if (!last_was_separator)
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      last_was_separator = true;
      continue;
    }
    int id = model->GetCommandIdAt(i);
    if (!model->IsVisible(id))
      continue;
    std::wstring label = model->GetLabelAt(i).ToWString();
    UINT flags = MF_STRING;
    if (!model->IsEnabled(id))
      flags |= MF_GRAYED;
    if (model->IsChecked(id))
      flags |= MF_CHECKED;
    if (type == MENUITEMTYPE_SUBMENU) {
      CefRefPtr<CefMenuModel> sub = model->GetSubMenu(id);
      HMENU sub_menu = sub ? BuildMenu(sub) : nullptr;
      // A submenu with no model, or whose menu cannot be created, is left out together with its
      // label.
      if (!sub_menu)
        continue;
      AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub_menu),
                  label.c_str());
    } else if (id > 0) {
      AppendMenuW(menu, flags, static_cast<UINT_PTR>(id), label.c_str());
    } else {
      continue;
    }
    last_was_separator = false;
  }
  // No separator at the bottom either.
  int count = GetMenuItemCount(menu);
  if (count > 0 &&
      (GetMenuState(menu, count - 1, MF_BYPOSITION) & MF_SEPARATOR))
    DeleteMenu(menu, count - 1, MF_BYPOSITION);
  return menu;
}

}  // namespace

int RunPopupMenu(HWND owner,
                 CefRefPtr<CefMenuModel> model,
                 int screen_x,
                 int screen_y) {
  if (!model)
    return 0;
  HMENU menu = BuildMenu(model);
  if (!menu)
    return 0;
  int chosen = 0;
  if (GetMenuItemCount(menu) > 0) {
    // Without this the menu does not close when the user clicks elsewhere.
    SetForegroundWindow(owner);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when dismissed, instead of posting
    // WM_COMMAND to |owner|.
    chosen = static_cast<int>(TrackPopupMenuEx(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
        screen_x, screen_y, owner, nullptr));
    PostMessageW(owner, WM_NULL, 0, 0);
  }
  // This also destroys the submenus attached with MF_POPUP.
  DestroyMenu(menu);
  return chosen;
}

}  // namespace engine
