/*
 * Follows the teardown of a root window's native window and its browser. Exactly one destroy
 * notification returns true: the first one that finds both gone.
 */
#include "tests/kovrel/browser/root_window_close_state.h"

namespace client {

// static
bool RootWindowCloseState::ShouldAskBrowserFirst(bool has_browser_window,
                                                 bool browser_is_closing,
                                                 bool has_browser) {
  // The browser is asked first only when there is a browser window, the browser is not already
  // closing, and a browser object exists.
  return has_browser_window && !browser_is_closing && has_browser;
}

bool RootWindowCloseState::OnWindowDestroyed() {
  window_destroyed_ = true;
  return BothGoneNow();
}

bool RootWindowCloseState::OnBrowserDestroyed() {
  browser_destroyed_ = true;
  return BothGoneNow();
}

bool RootWindowCloseState::BothGoneNow() {
  // reported_ keeps a repeated destroy notification from reporting completion a second time.
  if (reported_ || !window_destroyed_ || !browser_destroyed_)
    return false;
  reported_ = true;
  return true;
}

}  // namespace client
