#ifndef KOVREL_BROWSER_ROOT_WINDOW_CLOSE_STATE_H_
#define KOVREL_BROWSER_ROOT_WINDOW_CLOSE_STATE_H_

namespace client {

// The end of a root window has two halves, its native window and its browser,
// which may go in either order. The manager may only drop the root window
// once both are gone, and must hear about it exactly once.
class RootWindowCloseState {
 public:
  RootWindowCloseState() {}

  // Whether a WM_CLOSE is to be turned into a request to the browser. While a
  // live browser has not agreed to close yet, it is asked first (its page may
  // refuse to leave) and the window stays.
  static bool ShouldAskBrowserFirst(bool has_browser_window,
                                    bool browser_is_closing,
                                    bool has_browser);

  // Each returns true when this call completed the pair, that is when the
  // manager is to be told now. Repeats return false.
  bool OnWindowDestroyed();
  bool OnBrowserDestroyed();

  bool window_destroyed() const { return window_destroyed_; }
  bool browser_destroyed() const { return browser_destroyed_; }

 private:
  bool BothGoneNow();

  bool window_destroyed_ = false;
  bool browser_destroyed_ = false;
  bool reported_ = false;

  RootWindowCloseState(const RootWindowCloseState&) = delete;
  RootWindowCloseState& operator=(const RootWindowCloseState&) = delete;
};

}  // namespace client

#endif  // KOVREL_BROWSER_ROOT_WINDOW_CLOSE_STATE_H_
