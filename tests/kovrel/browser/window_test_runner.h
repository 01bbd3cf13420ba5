#ifndef KOVREL_BROWSER_WINDOW_TEST_RUNNER_H_
#define KOVREL_BROWSER_WINDOW_TEST_RUNNER_H_

#include "include/cef_base.h"

class CefBrowser;

namespace client {

// Moves, resizes, minimises, maximises and restores the top-level window
// that hosts a browser, for the window test page.
class WindowTestRunner {
 public:
  virtual ~WindowTestRunner() {}

  // |x| and |y| are relative to the work area of the window's display; the
  // result is fitted into that work area (FitToWorkArea).
  virtual void SetPos(CefRefPtr<CefBrowser> browser,
                      int x,
                      int y,
                      int width,
                      int height) = 0;
  virtual void Minimize(CefRefPtr<CefBrowser> browser) = 0;
  virtual void Maximize(CefRefPtr<CefBrowser> browser) = 0;
  virtual void Restore(CefRefPtr<CefBrowser> browser) = 0;
};

}  // namespace client

#endif  // KOVREL_BROWSER_WINDOW_TEST_RUNNER_H_
