// The framework starts this executable again as each browser's renderer
// process; only the browser process runs the tests.

#include <windows.h>

#include "gmock/gmock.h"
#include "include/cef_app.h"
#include "test_renderer_app.h"

int main(int argc, char** argv) {
  const int exit_code =
      CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)),
                        enginetest::CreateTestRendererApp(), nullptr);
  if (exit_code >= 0)
    return exit_code;
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
