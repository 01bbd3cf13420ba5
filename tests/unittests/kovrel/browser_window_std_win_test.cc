#include "tests/kovrel/browser/browser_window_std_win.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace client {
namespace {

class RecordingDelegate : public BrowserWindow::Delegate {
 public:
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override {}
  void OnBrowserWindowDestroyed() override { ++destroyed; }
  void OnSetAddress(const std::string& url) override {}
  void OnSetTitle(const std::string& title) override {
    titles.push_back(title);
  }
  void OnSetFullscreen(bool fullscreen) override {}
  void OnAutoResize(const CefSize& new_size) override {}
  void OnSetLoadingState(bool is_loading,
                         bool can_go_back,
                         bool can_go_forward) override {}
  void OnSetDraggableRegions(
      const std::vector<CefDraggableRegion>& regions) override {}

  int destroyed = 0;
  std::vector<std::string> titles;
};

TEST(BrowserWindowStdWinTest, PopupIsAHiddenNonActivatingChildOfTheTempWindow) {
  RecordingDelegate delegate;
  BrowserWindowStdWin browser_window(&delegate, std::string());
  HWND temp = reinterpret_cast<HWND>(0x1234);

  CefWindowInfo window_info;
  window_info.x = 10;
  window_info.width = 300;
  CefRefPtr<CefClient> client;
  CefBrowserSettings settings;
  settings.default_font_size = 17;
  browser_window.GetPopupConfig(temp, window_info, client, settings);

  EXPECT_EQ(temp, window_info.parent_window);
  EXPECT_EQ(0x56010000u, window_info.style);
  EXPECT_TRUE(window_info.ex_style & WS_EX_NOACTIVATE);
  EXPECT_EQ(0, window_info.x);
  EXPECT_EQ(0, window_info.y);
  EXPECT_EQ(0, window_info.width);
  EXPECT_EQ(0, window_info.height);
  // The popup is served by this host's client; its settings stay.
  EXPECT_TRUE(client.get());
  EXPECT_EQ(17, settings.default_font_size);
}

TEST(BrowserWindowStdWinTest, WindowOperationsWaitForTheBrowser) {
  RecordingDelegate delegate;
  BrowserWindowStdWin browser_window(&delegate, "kovrel://index.html");
  EXPECT_EQ(nullptr, browser_window.GetWindowHandle());
  EXPECT_FALSE(browser_window.GetBrowser());
  EXPECT_FALSE(browser_window.IsClosing());
  // None of these may touch a window that does not exist.
  browser_window.Show();
  browser_window.Hide();
  browser_window.SetBounds(0, 0, 100, 100);
  browser_window.SetFocus(true);
  browser_window.ShowPopup(nullptr, 0, 0, 10, 10);
  EXPECT_EQ(1.0f, browser_window.GetDeviceScaleFactor());
}

}  // namespace
}  // namespace client
