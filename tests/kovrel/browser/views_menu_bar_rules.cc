/*
 * Pure helpers for the menu bar: finding a label's mnemonic, stepping between menu ids with
 * wrap-around, and turning an unhandled submenu arrow into a direction along the bar.
 */
#include "tests/kovrel/browser/views_menu_bar_rules.h"

#include <windows.h>

namespace client {

wchar_t MenuMnemonic(const std::wstring& label) {
  size_t index = 0;
  while ((index = label.find(L'&', index)) != std::wstring::npos) {
    // A trailing '&' has nothing after it, so the label has no mnemonic.
    if (index + 1 >= label.size())
      return 0;
    const wchar_t next = label[index + 1];
    if (next != L'&') {
      // Windows lower-cases letters of every script, not only ASCII ones.
      wchar_t lowered[1] = {next};
      CharLowerBuffW(lowered, 1);
      return lowered[0];
    }
    // Moving on one place makes the next search start at the pair's second '&'.
    ++index;
  }
  return 0;
}

int AdjacentMenuId(int active_id, int offset, int first_id, int count) {
  // With no menus there is nothing to step to, and the modulo below would divide by zero.
  if (count <= 0)
    return -1;
  // % keeps the sign of the dividend: from id 9 of ids 9..11 with offset -1, -1 % 3 is -1, moved
  // to 2, giving 11.
  int index = (active_id + offset - first_id) % count;
  if (index < 0)
    index += count;
  return first_id + index;
}

int MenuBarArrowOffset(bool unhandled_open_submenu, bool right_to_left) {
  if (unhandled_open_submenu)
    return right_to_left ? 1 : -1;
  return right_to_left ? -1 : 1;
}

}  // namespace client
