#ifndef KOVREL_BROWSER_OSR_IME_HANDLER_WIN_H_
#define KOVREL_BROWSER_OSR_IME_HANDLER_WIN_H_

#include <windows.h>

#include "include/base/cef_macros.h"

namespace client {

// The input-method bridge of one off-screen window. It holds its window
// only: composition, candidate placement and the IMM32 work are not built
// yet, so text arrives through WM_CHAR alone.
class OsrImeHandlerWin {
 public:
  explicit OsrImeHandlerWin(HWND hwnd) : hwnd_(hwnd) {}

  HWND hwnd() const { return hwnd_; }

 private:
  const HWND hwnd_;

  DISALLOW_COPY_AND_ASSIGN(OsrImeHandlerWin);
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_IME_HANDLER_WIN_H_
