// The framework starts this executable again as the renderer process of
// the browser views' pages; only the browser process runs the tests.

#include <windows.h>

#include "gmock/gmock.h"
#include "include/cef_app.h"
#include "views_test_util.h"

int main(int argc, char** argv) {
  const int exit_code = CefExecuteProcess(
      CefMainArgs(GetModuleHandleW(nullptr)), nullptr, nullptr);
  if (exit_code >= 0)
    return exit_code;
  testing::InitGoogleMock(&argc, argv);
  const int result = RUN_ALL_TESTS();
  viewstest::StopFramework();
  return result;
}
