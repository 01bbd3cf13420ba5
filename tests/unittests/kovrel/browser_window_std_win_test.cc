/*
 * Tests drive BrowserWindowStdWin without a real browser or window. A recording delegate captures
 * what the window reports, an inline loop runs posted tasks at once, and a minimal fake browser is
 * handed to the client's handlers. The client obtained from GetPopupConfig is held by reference.
 * It feeds callbacks before and after the browser window is destroyed, checking that nothing
 * reaches the delegate once the window is gone. Other tests check the popup window configuration,
 * and that window operations do nothing before a browser exists.
 */
#include "tests/kovrel/browser/browser_window_std_win.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/kovrel/browser/main_message_loop.h"

namespace client {
namespace {

// Counts destruction notices and keeps titles in arrival order; every other delegate callback is
// ignored.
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

// Everything runs on the test's thread, which plays the main thread.
class InlineLoop : public MainMessageLoop {
 public:
  int Run() override { return 0; }
  void Quit() override {}
  // Runs each task inside PostTask, so anything posted to the main thread has finished before the
  // caller continues.
  void PostTask(CefRefPtr<CefTask> task) override { task->Execute(); }
  bool RunsTasksOnCurrentThread() const override { return true; }
};

// Has no host and no frames; IsSame compares object identity, and the identifier is fixed at 1.
class FakeBrowser : public CefBrowser {
 public:
  CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return false; }
  void Reload() override {}
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}
  int GetIdentifier() override { return 1; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that == this; }
  bool IsPopup() override { return false; }
  bool HasDocument() override { return true; }
  CefRefPtr<CefFrame> GetMainFrame() override { return nullptr; }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return nullptr; }
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override { return nullptr; }
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override {
    return nullptr;
  }
  size_t GetFrameCount() override { return 0; }
  void GetFrameIdentifiers(std::vector<int64>& identifiers) override {}
  void GetFrameNames(std::vector<CefString>& names) override {}

 private:
  IMPLEMENT_REFCOUNTING(FakeBrowser);
};

TEST(BrowserWindowStdWinTest,
     NothingReachesTheRootWindowAfterTheBrowserClosed) {
  InlineLoop loop;
  RecordingDelegate delegate;
  auto browser_window =
      std::make_unique<BrowserWindowStdWin>(&delegate, std::string());
  // The popup configuration hands out the browser's client.
  CefWindowInfo window_info;
  CefRefPtr<CefClient> client;
  CefBrowserSettings settings;
  // Only the client returned here is used by this test.
  browser_window->GetPopupConfig(nullptr, window_info, client, settings);
  ASSERT_TRUE(client.get());
  CefRefPtr<CefBrowser> browser = new FakeBrowser();

  client->GetDisplayHandler()->OnTitleChange(browser, "before");
  EXPECT_EQ(std::vector<std::string>{"before"}, delegate.titles);

  // DoClose returning false lets the close go ahead, and the window must now report that it is
  // closing.
  EXPECT_FALSE(client->GetLifeSpanHandler()->DoClose(browser));
  EXPECT_TRUE(browser_window->IsClosing());
  client->GetLifeSpanHandler()->OnBeforeClose(browser);
  EXPECT_EQ(1, delegate.destroyed);
  // The root window lets go of its browser window at this point.
  browser_window.reset();

  // The client held here outlives the browser window, so these late callbacks must be dropped
  // rather than reach the delegate a second time.
  client->GetDisplayHandler()->OnTitleChange(browser, "after");
  client->GetLifeSpanHandler()->OnBeforeClose(browser);
  EXPECT_EQ(std::vector<std::string>{"before"}, delegate.titles);
  EXPECT_EQ(1, delegate.destroyed);
}

TEST(BrowserWindowStdWinTest, PopupIsAHiddenNonActivatingChildOfTheTempWindow) {
  RecordingDelegate delegate;
  BrowserWindowStdWin browser_window(&delegate, std::string());
  // An arbitrary handle value; the test only checks that it is copied into parent_window.
  HWND temp = reinterpret_cast<HWND>(0x1234);

  CefWindowInfo window_info;
  // A non-zero position and size set beforehand show that GetPopupConfig resets them to zero.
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
  // Before a browser is created there is no handle, no browser and no close in progress.
  EXPECT_EQ(nullptr, browser_window.GetWindowHandle());
  EXPECT_FALSE(browser_window.GetBrowser());
  EXPECT_FALSE(browser_window.IsClosing());
  // None of these may touch a window that does not exist.
  browser_window.Show();
  browser_window.Hide();
  browser_window.SetBounds(0, 0, 100, 100);
  browser_window.SetFocus(true);
  browser_window.ShowPopup(nullptr, 0, 0, 10, 10);
  // With no window, the scale factor falls back to 1.
  EXPECT_EQ(1.0f, browser_window.GetDeviceScaleFactor());
}

}  // namespace
}  // namespace client
