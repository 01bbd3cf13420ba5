#include "tests/kovrel/browser/window_test_runner_win.h"

#include "include/base/cef_bind.h"
#include "include/cef_browser.h"
#include "tests/kovrel/browser/main_message_loop.h"

namespace client {

namespace {

// The top-level window of the browser, or null.
HWND RootWindowOf(CefRefPtr<CefBrowser> browser) {
  if (!browser || !browser->GetHost())
    return nullptr;
  HWND window = browser->GetHost()->GetWindowHandle();
  return window ? GetAncestor(window, GA_ROOT) : nullptr;
}

// Runs |closure| on the main thread, which owns the windows: at once when
// already there, else posted. The closures bind the window handle, not this
// runner, which may be gone by the time a posted one runs.
void OnMainThread(const base::Closure& closure) {
  MainMessageLoop* loop = MainMessageLoop::Get();
  if (!loop || loop->RunsTasksOnCurrentThread())
    closure.Run();
  else
    loop->PostClosure(closure);
}

}  // namespace

void WindowTestRunnerWin::SetPos(CefRefPtr<CefBrowser> browser,
                                 int x,
                                 int y,
                                 int width,
                                 int height) {
  OnMainThread(base::Bind(&WindowTestRunnerWin::SetWindowPos,
                          RootWindowOf(browser), x, y, width, height));
}

void WindowTestRunnerWin::Minimize(CefRefPtr<CefBrowser> browser) {
  OnMainThread(
      base::Bind(&WindowTestRunnerWin::MinimizeWindow, RootWindowOf(browser)));
}

void WindowTestRunnerWin::Maximize(CefRefPtr<CefBrowser> browser) {
  OnMainThread(
      base::Bind(&WindowTestRunnerWin::MaximizeWindow, RootWindowOf(browser)));
}

void WindowTestRunnerWin::Restore(CefRefPtr<CefBrowser> browser) {
  OnMainThread(
      base::Bind(&WindowTestRunnerWin::RestoreWindow, RootWindowOf(browser)));
}

}  // namespace client
