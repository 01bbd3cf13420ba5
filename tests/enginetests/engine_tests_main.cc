// The framework starts this executable again as each browser's renderer
// process; only the browser process runs the tests.

#include <windows.h>

#include <string>

#include "gmock/gmock.h"
#include "include/cef_app.h"
#include "test_renderer_app.h"
#include "tests/kovrel/renderer/client_app_renderer.h"

int main(int argc, char** argv) {
  // Tests of the application's own renderer side ask for it by name.
  wchar_t which[16] = L"";
  GetEnvironmentVariableW(enginetest::kRendererKindVariable, which, 16);
  CefRefPtr<CefApp> renderer_app =
      std::wstring(which) == L"application"
          ? CefRefPtr<CefApp>(new client::ClientAppRenderer())
          : enginetest::CreateTestRendererApp();
  const int exit_code = CefExecuteProcess(
      CefMainArgs(GetModuleHandleW(nullptr)), renderer_app, nullptr);
  if (exit_code >= 0)
    return exit_code;
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
