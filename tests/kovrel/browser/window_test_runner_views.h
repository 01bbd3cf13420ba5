#ifndef KOVREL_BROWSER_WINDOW_TEST_RUNNER_VIEWS_H_
#define KOVREL_BROWSER_WINDOW_TEST_RUNNER_VIEWS_H_

#include "tests/kovrel/browser/window_test_runner.h"

namespace client {

// The Views variant: acts on the Views window that holds the browser's
// view, at once, on the framework UI thread where the page's requests
// arrive.
class WindowTestRunnerViews : public WindowTestRunner {
 public:
  WindowTestRunnerViews() {}

  void SetPos(CefRefPtr<CefBrowser> browser,
              int x,
              int y,
              int width,
              int height) override;
  void Minimize(CefRefPtr<CefBrowser> browser) override;
  void Maximize(CefRefPtr<CefBrowser> browser) override;
  void Restore(CefRefPtr<CefBrowser> browser) override;

 private:
  DISALLOW_COPY_AND_ASSIGN(WindowTestRunnerViews);
};

}  // namespace client

#endif  // KOVREL_BROWSER_WINDOW_TEST_RUNNER_VIEWS_H_
