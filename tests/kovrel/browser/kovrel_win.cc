#include <windows.h>

#include "tests/kovrel/browser/main_win.h"

// The command line is read from GetCommandLineW, and the show command is not
// used: the first window decides how it shows itself.
int APIENTRY wWinMain(HINSTANCE hInstance,
                      HINSTANCE hPrevInstance,
                      LPWSTR lpCmdLine,
                      int nCmdShow) {
  return client::RunMain(hInstance, nCmdShow);
}
