/*
 * Drives RootWindowWin through its native window only, with RecordingDelegate standing in for the
 * manager and counting context requests, exits, destroyed windows and test commands. Each test
 * opens a window through Open, which fills a RootWindowConfig and calls Init. It then provokes the
 * window with Win32 messages, or with browser notifications reached through AsBrowserDelegate, and
 * checks the window's state and the recorded counts. Most tests end with Close(true) so that no
 * top-level window outlives its test. The title test also reads the process-wide title_window
 * value.
 */
#include "tests/kovrel/browser/root_window_win.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/shared/browser/util_win.h"

namespace client {
namespace {

// Records what a native root window asks of its manager.
class RecordingDelegate : public RootWindow::Delegate {
 public:
  // Returns no context, so the window must cope with a null one. The counter lets a test check
  // that the window asks exactly once.
  CefRefPtr<CefRequestContext> GetRequestContext(RootWindow* window) override {
    ++context_requests;
    return nullptr;
  }
  CefRefPtr<ImageCache> GetImageCache() override { return nullptr; }
  void OnTest(RootWindow* window, int test_id) override {
    tests.push_back(test_id);
  }
  void OnExit(RootWindow* window) override { ++exits; }
  void OnRootWindowDestroyed(RootWindow* window) override { ++destroyed; }
  void OnRootWindowActivated(RootWindow* window) override { ++activated; }
  void OnBrowserCreated(RootWindow* window,
                        CefRefPtr<CefBrowser> browser) override {}
  void CreateExtensionWindow(CefRefPtr<CefExtension> extension,
                             const CefRect& source_bounds,
                             const base::Closure& close_callback,
                             bool with_osr) override {}

  int context_requests = 0;
  int exits = 0;
  int destroyed = 0;
  int activated = 0;
  std::vector<int> tests;
};

// No framework runs here, so no browser ever arrives: the window is on its
// own, as when the engine cannot make a browser.
class RootWindowWinTest : public testing::Test {
 protected:
  // With the defaults you get a window with controls, empty bounds, shown at once; the first test
  // expects such a window to come up maximized.
  CefRefPtr<RootWindowWin> Open(bool with_controls = true,
                                CefRect bounds = CefRect(),
                                bool initially_hidden = false) {
    CefRefPtr<RootWindowWin> window = new RootWindowWin();
    auto config = std::make_unique<RootWindowConfig>();
    config->with_controls = with_controls;
    config->bounds = bounds;
    config->initially_hidden = initially_hidden;
    config->url = "about:blank";
    window->Init(&delegate_, std::move(config), CefBrowserSettings());
    return window;
  }

  // The window's side of the notifications its browser sends.
  static BrowserWindow::Delegate* AsBrowserDelegate(RootWindowWin* window) {
    // This is an implicit upcast, so tests call the notifications through the
    // BrowserWindow::Delegate interface, the same way a browser would.
    return window;
  }

  // Windows call back into this delegate after Init, for example when they are destroyed, so it
  // must outlive them; being a fixture member ensures that.
  RecordingDelegate delegate_;
};

TEST_F(RootWindowWinTest, OpensATopLevelWindowAndAsksForAContextOnce) {
  CefRefPtr<RootWindowWin> window = Open();
  HWND hwnd = window->GetWindowHandle();
  ASSERT_TRUE(IsWindow(hwnd));
  // No parent means this is a top-level window.
  EXPECT_EQ(nullptr, GetParent(hwnd));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  // A visible window with empty bounds is expected to open maximized.
  EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_MAXIMIZE);
  // Exactly one request is expected, made during Init.
  EXPECT_EQ(1, delegate_.context_requests);
  // No browser is created in this environment, so none is attached.
  EXPECT_FALSE(window->GetBrowser());
  window->Close(true);
}

TEST_F(RootWindowWinTest, WithoutABrowserTheCloseBoxStillClosesItOnce) {
  CefRefPtr<RootWindowWin> window = Open();
  HWND hwnd = window->GetWindowHandle();
  // SendMessageW runs the window procedure synchronously. With no browser to close first, the
  // window must destroy itself before the call returns.
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(1, delegate_.destroyed);
  // The handle is cleared once the window is gone, so later calls see no window.
  EXPECT_EQ(nullptr, window->GetWindowHandle());
  // Nothing left to close.
  window->Close(true);
  // Closing a window that is already destroyed must not notify the delegate a second time.
  EXPECT_EQ(1, delegate_.destroyed);
}

TEST_F(RootWindowWinTest, ANormalCloseIsPostedAndHappensInTheLoop) {
  CefRefPtr<RootWindowWin> window = Open();
  HWND hwnd = window->GetWindowHandle();
  // Close(false) only posts the request, so the window still exists until the loop below handles
  // it.
  window->Close(false);
  EXPECT_TRUE(IsWindow(hwnd));
  MSG msg;
  // Drains the thread's queue until it is empty; the posted close is one of the messages.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(1, delegate_.destroyed);
}

TEST_F(RootWindowWinTest, AWindowedBrowsersScaleIsTheWindowsDpi) {
  CefRefPtr<RootWindowWin> window = Open();
  HWND hwnd = window->GetWindowHandle();
  ASSERT_TRUE(IsWindow(hwnd));
  // A windowed browser takes its scale from the native window's DPI. For example, 144 DPI gives
  // 1.5.
  const float factor = window->GetDeviceScaleFactor();
  EXPECT_GT(factor, 0.0f);
  EXPECT_EQ(GetWindowScaleFactor(hwnd), factor);
  window->Close(true);
}

TEST_F(RootWindowWinTest, MenuCommandsReachTheManager) {
  CefRefPtr<RootWindowWin> window = Open();
  HWND hwnd = window->GetWindowHandle();
  struct {
    WPARAM command;
    LRESULT result_if_handled;
  } commands[] = {{105, 0}, {32700, 0}, {32702, 0}, {32715, 0}, {32717, 0}};
  for (const auto& c : commands)
    EXPECT_EQ(c.result_if_handled,
              SendMessageW(hwnd, WM_COMMAND, c.command, 0));
  // Outside the range of test commands: not for the manager.
  SendMessageW(hwnd, WM_COMMAND, 32699, 0);
  SendMessageW(hwnd, WM_COMMAND, 32718, 0);
  // Ids 32700 and 32717 above show that both ends of the range count as tests. Ids 32699 and
  // 32718, just outside it, must add neither a test nor an exit.
  EXPECT_EQ(1, delegate_.exits);
  EXPECT_EQ((std::vector<int>{32700, 32702, 32715, 32717}), delegate_.tests);
  window->Close(true);
}

TEST_F(RootWindowWinTest, WithoutControlsThereIsNoMenuBar) {
  CefRefPtr<RootWindowWin> window = Open(false);
  // A window opened without controls gets no menu.
  EXPECT_EQ(nullptr, GetMenu(window->GetWindowHandle()));
  window->Close(true);
}

TEST_F(RootWindowWinTest, TitleChangesTheTextAndMarksTheProgressWindow) {
  CefRefPtr<RootWindowWin> first = Open();
  CefRefPtr<RootWindowWin> second = Open();
  // The title arrives as UTF-8 bytes and must appear as the wide text expected below, including
  // its non-ASCII characters.
  AsBrowserDelegate(first.get())
      ->OnSetTitle("Kovrel - Tree Size - C:\\\xC3\xA9t\xC3\xA9");
  wchar_t text[128] = {};
  GetWindowTextW(first->GetWindowHandle(), text, 128);
  EXPECT_STREQ(L"Kovrel - Tree Size - C:\\\u00e9t\u00e9", text);
  // Setting a title also stores this window's handle in the process-wide title_window.
  EXPECT_EQ(first->GetWindowHandle(), title_window.load());

  AsBrowserDelegate(second.get())->OnSetTitle("other");
  // The most recent window to get a title replaces the stored handle, whatever the title says.
  EXPECT_EQ(second->GetWindowHandle(), title_window.load());
  first->Close(true);
  second->Close(true);
}

TEST_F(RootWindowWinTest, DraggableAreasTurnIntoCaptionButHolesDoNot) {
  CefRefPtr<RootWindowWin> window =
      Open(true, CefRect(100, 100, 400, 300), true);
  HWND hwnd = window->GetWindowHandle();
  // The window is shown normal rather than maximized, so client coordinates match the given bounds
  // for the hit tests.
  ShowWindow(hwnd, SW_SHOWNORMAL);

  std::vector<CefDraggableRegion> regions;
  regions.push_back(CefDraggableRegion(CefRect(0, 0, 200, 100), true));
  // A non-draggable region cuts a hole in the draggable one: the hole spans (50,20) to (70,40),
  // inside the draggable area (0,0) to (200,100).
  regions.push_back(CefDraggableRegion(CefRect(50, 20, 20, 20), false));
  AsBrowserDelegate(window.get())->OnSetDraggableRegions(regions);

  // WM_NCHITTEST takes screen coordinates, so each client point is converted first.
  auto hit = [hwnd](int x, int y) {
    POINT point = {x, y};
    ClientToScreen(hwnd, &point);
    return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
  };
  // (10,10) lies in the draggable area, (55,25) falls in the hole, and (250,150) lies outside
  // every region.
  EXPECT_EQ(HTCAPTION, hit(10, 10));
  EXPECT_EQ(HTCLIENT, hit(55, 25));
  EXPECT_EQ(HTCLIENT, hit(250, 150));

  // An empty list clears the areas.
  AsBrowserDelegate(window.get())->OnSetDraggableRegions({});
  EXPECT_EQ(HTCLIENT, hit(10, 10));
  window->Close(true);
}

TEST_F(RootWindowWinTest, ChildWindowsLetDraggableAreasThroughToTheFrame) {
  CefRefPtr<RootWindowWin> window =
      Open(true, CefRect(100, 100, 400, 300), true);
  HWND hwnd = window->GetWindowHandle();
  ShowWindow(hwnd, SW_SHOWNORMAL);
  // Stands in for the browser's own window, which covers the client area.
  HWND child =
      CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300,
                      hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(child);
  auto hit = [child](int x, int y) {
    POINT point = {x, y};
    ClientToScreen(child, &point);
    return SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
  };
  EXPECT_EQ(HTCLIENT, hit(10, 10));

  std::vector<CefDraggableRegion> regions;
  regions.push_back(CefDraggableRegion(CefRect(0, 0, 100, 50), true));
  AsBrowserDelegate(window.get())->OnSetDraggableRegions(regions);
  // Inside a draggable area the child answers HTTRANSPARENT, which passes the hit to the frame
  // underneath.
  EXPECT_EQ(HTTRANSPARENT, hit(10, 10));
  EXPECT_EQ(HTCLIENT, hit(200, 200));
  // Installing twice must not wrap the procedure in itself.
  AsBrowserDelegate(window.get())->OnSetDraggableRegions(regions);
  // Even after a second install with the same regions, a hit outside them must still be answered
  // as client area.
  EXPECT_EQ(HTCLIENT, hit(200, 200));

  AsBrowserDelegate(window.get())->OnSetDraggableRegions({});
  EXPECT_EQ(HTCLIENT, hit(10, 10));
  // Clearing the areas also removes the CefParentWndProc property from the child.
  EXPECT_EQ(nullptr, GetPropW(child, L"CefParentWndProc"));
  window->Close(true);
}

TEST_F(RootWindowWinTest, AutoResizeShowsAHiddenWindowAtTheAskedSize) {
  // The window has no controls and starts hidden, so only OnAutoResize can show it.
  CefRefPtr<RootWindowWin> window = Open(false, CefRect(), true);
  HWND hwnd = window->GetWindowHandle();
  EXPECT_FALSE(IsWindowVisible(hwnd));

  AsBrowserDelegate(window.get())->OnAutoResize(CefSize(50, 120));

  EXPECT_TRUE(IsWindowVisible(hwnd));
  // Auto-resize shows the window at the requested size, not maximized.
  EXPECT_FALSE(IsZoomed(hwnd));
  RECT client;
  GetClientRect(hwnd, &client);
  // For example, at scale 1.5 the expected client area is 300 by 180 pixels, which is 200 and 120
  // DIPs scaled.
  const float scale = GetWindowScaleFactor(hwnd);
  // The width was raised to the minimum before scaling.
  EXPECT_EQ(static_cast<int>(200 * scale), client.right);
  EXPECT_EQ(static_cast<int>(120 * scale), client.bottom);
  window->Close(true);
}

TEST_F(RootWindowWinTest, NonSquareDpiChangeChangesNothing) {
  CefRefPtr<RootWindowWin> window =
      Open(true, CefRect(100, 100, 400, 300), true);
  HWND hwnd = window->GetWindowHandle();
  RECT before;
  GetWindowRect(hwnd, &before);
  RECT suggested = {0, 0, 900, 700};
  // MAKEWPARAM puts 144 in the low word (x DPI) and 96 in the high word (y DPI). Unequal values
  // must be ignored, leaving the window rect unchanged.
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 96),
               reinterpret_cast<LPARAM>(&suggested));
  RECT after;
  GetWindowRect(hwnd, &after);
  EXPECT_TRUE(EqualRect(&before, &after));

  // With equal DPIs the window takes the suggested rect, 900 by 700.
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  GetWindowRect(hwnd, &after);
  EXPECT_EQ(900, after.right - after.left);
  EXPECT_EQ(700, after.bottom - after.top);
  window->Close(true);
}

}  // namespace
}  // namespace client
