#ifndef KOVREL_BROWSER_VIEWS_MENU_BAR_RULES_H_
#define KOVREL_BROWSER_VIEWS_MENU_BAR_RULES_H_

#include <string>

namespace client {

// The lower-cased mnemonic of a menu label: the character after the first
// '&' that is not followed by another '&'. A "&&" pair moves the search on
// by one place, so "&&x" still yields 'x'. 0 when the label has none.
wchar_t MenuMnemonic(const std::wstring& label);

// The id of the menu reached by moving |offset| menus away from the open
// one (|active_id|, or -1 when none is open), wrapping around the |count|
// menus whose ids start at |first_id|.
int AdjacentMenuId(int active_id, int offset, int first_id, int count);

// How far an arrow key that the open menu could not use moves along the
// bar. The framework reports such a key as an unhandled "open submenu" or
// "close submenu"; in a left-to-right layout the first leads left and the
// second right, mirrored for right-to-left.
int MenuBarArrowOffset(bool unhandled_open_submenu, bool right_to_left);

}  // namespace client

#endif  // KOVREL_BROWSER_VIEWS_MENU_BAR_RULES_H_
