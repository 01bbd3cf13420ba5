// Shows a menu model as a Win32 popup menu: mnemonics and accelerator
// texts as the platform draws them (or drawn by us when the model carries
// colours), the chosen command to the model's delegate, and the keyboard
// and mouse moves a menu bar needs to go from one menu to the next.

#ifndef KOVREL_FRAMEWORK_VIEWS_MENU_RUNNER_WIN_H_
#define KOVREL_FRAMEWORK_VIEWS_MENU_RUNNER_WIN_H_

#include <windows.h>

#include "include/cef_menu_model.h"

namespace views {

class MenuRunner {
 public:
  // Shows |model| from |owner| at |screen_px| and returns once it is
  // closed and its command (if any) ran. Called while a menu is open (from
  // one of its delegate's callbacks), it closes that menu and shows this
  // one in its place once the first has gone.
  static void Run(HWND owner,
                  CefRefPtr<CefMenuModel> model,
                  POINT screen_px,
                  cef_menu_anchor_position_t anchor,
                  float scale);
  static void Cancel();
  static bool IsRunning();

  // Messages the owner window receives while its menu is open; true when
  // handled, with |*result| the answer.
  static bool HandleOwnerMessage(HWND owner,
                                 UINT msg,
                                 WPARAM w,
                                 LPARAM l,
                                 LRESULT* result);

  // The text shown for an accelerator ("Ctrl+Shift+K").
  static std::wstring AcceleratorText(int key_code,
                                      bool shift,
                                      bool ctrl,
                                      bool alt);
};

}  // namespace views

#endif  // KOVREL_FRAMEWORK_VIEWS_MENU_RUNNER_WIN_H_
