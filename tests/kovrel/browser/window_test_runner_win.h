#ifndef KOVREL_BROWSER_WINDOW_TEST_RUNNER_WIN_H_
#define KOVREL_BROWSER_WINDOW_TEST_RUNNER_WIN_H_

#include <windows.h>

#include "tests/kovrel/browser/window_test_runner.h"

namespace client {

// The native variant: acts on the root ancestor of the browser's window, on
// the main thread (calls from other threads are posted there).
class WindowTestRunnerWin : public WindowTestRunner {
 public:
  WindowTestRunnerWin() {}

  void SetPos(CefRefPtr<CefBrowser> browser,
              int x,
              int y,
              int width,
              int height) override;
  void Minimize(CefRefPtr<CefBrowser> browser) override;
  void Maximize(CefRefPtr<CefBrowser> browser) override;
  void Restore(CefRefPtr<CefBrowser> browser) override;

  // The same operations on a top-level window; nothing happens for null.
  // Minimize and Maximize toggle: on a window already in that state they
  // restore it.
  static void SetWindowPos(HWND window, int x, int y, int width, int height);
  static void MinimizeWindow(HWND window);
  static void MaximizeWindow(HWND window);
  static void RestoreWindow(HWND window);

 private:
  DISALLOW_COPY_AND_ASSIGN(WindowTestRunnerWin);
};

}  // namespace client

#endif  // KOVREL_BROWSER_WINDOW_TEST_RUNNER_WIN_H_
