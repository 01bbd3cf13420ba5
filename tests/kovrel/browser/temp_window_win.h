#ifndef KOVREL_BROWSER_TEMP_WINDOW_WIN_H_
#define KOVREL_BROWSER_TEMP_WINDOW_WIN_H_

#include <windows.h>

namespace client {

// A hidden window that popup browsers are created under before their own
// root window exists. At most one exists per process; it is created and
// destroyed on the framework UI thread, which then owns its messages.
class TempWindowWin {
 public:
  TempWindowWin();
  ~TempWindowWin();

  // The handle of the current instance, or null when none exists.
  static HWND GetWindowHandle();

 private:
  HWND hwnd_;

  TempWindowWin(const TempWindowWin&) = delete;
  TempWindowWin& operator=(const TempWindowWin&) = delete;
};

}  // namespace client

#endif  // KOVREL_BROWSER_TEMP_WINDOW_WIN_H_
