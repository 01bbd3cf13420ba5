// Engine tests that need neither the browser nor a display. The framework
// starts this executable again as the renderer process of the browsers the
// replay tests create; that process answers the page's native calls with
// nothing of its own.

#include <windows.h>

#include "gmock/gmock.h"
#include "include/cef_app.h"

namespace {

class PlainApp : public CefApp {
  IMPLEMENT_REFCOUNTING(PlainApp);
};

}  // namespace

int main(int argc, char** argv) {
  const int exit_code = CefExecuteProcess(
      CefMainArgs(GetModuleHandleW(nullptr)), new PlainApp(), nullptr);
  if (exit_code >= 0)
    return exit_code;
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
