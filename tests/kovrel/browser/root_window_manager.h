#ifndef KOVREL_BROWSER_ROOT_WINDOW_MANAGER_H_
#define KOVREL_BROWSER_ROOT_WINDOW_MANAGER_H_

#include <memory>

#include "tests/kovrel/browser/root_window.h"

namespace client {

// Creates and tracks the application's top-level windows, and ends the
// application when the last one is gone. Created once the framework is
// initialised and destroyed before it shuts down.
class RootWindowManager {
 public:
  // With |terminate_when_all_windows_closed| the main message loop quits
  // once no window is left.
  explicit RootWindowManager(bool terminate_when_all_windows_closed);
  ~RootWindowManager();

  // Creates a root window from |config|. Callable on any thread. Returns
  // none when no window could be created.
  CefRefPtr<RootWindow> CreateRootWindow(
      std::unique_ptr<RootWindowConfig> config);

 private:
  // Ends the application when it is meant to end with its last window and
  // no window exists.
  void QuitIfNoWindows();

  const bool terminate_when_all_windows_closed_;

  DISALLOW_COPY_AND_ASSIGN(RootWindowManager);
};

}  // namespace client

#endif  // KOVREL_BROWSER_ROOT_WINDOW_MANAGER_H_
