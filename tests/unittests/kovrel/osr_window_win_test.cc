// The off-screen window against a scripted browser, on the framework's UI
// thread (the test's own: the framework runs without a browser engine).

#include "tests/kovrel/browser/osr_window_win.h"

#include <windows.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "osr_window_test_fixture_win.h"
#include "tests/kovrel/browser/browser_window_osr_win.h"
#include "tests/kovrel/browser/osr_render_handler_win.h"

namespace client {
namespace {

// Each test starts with the window and its handler already made but no native window;
// CreateWithBrowser or a direct CreateBrowser call makes one.
class OsrWindowTest : public fakes::OsrWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OsrWindowFixture::SetUp());
    MakeWindow();
  }

  // The native window at |rect|, the browser created in it, its first
  // Show run.
  void CreateWithBrowser(RECT rect, float scale = 1.0f) {
    // The scale is set before creation, so the first view rect is already in logical pixels.
    window_->SetDeviceScaleFactor(scale);
    window_->CreateBrowser(parent_, rect, handler_.get(), CefBrowserSettings(),
                           nullptr, nullptr, "about:blank");
    ASSERT_TRUE(window_->hwnd());
    // OnAfterCreated is called by hand here, and Pump then lets the Show it posts run.
    window_->OnAfterCreated(browser_.get());
    Pump();
    // Calls made by creation and the first Show are dropped, so each test sees only its own calls.
    host_->calls.clear();
  }
};

TEST_F(OsrWindowTest, CreationTellsTheOwnerAndAttachesARenderer) {
  window_->SetDeviceScaleFactor(1.0f);
  window_->CreateBrowser(parent_, {10, 20, 310, 220}, handler_.get(),
                         CefBrowserSettings(), nullptr, nullptr, "about:blank");
  ASSERT_TRUE(window_->hwnd());
  // Exactly one notification is expected, and it is for this window.
  EXPECT_EQ(std::vector<HWND>{window_->hwnd()}, owner_.created);
  EXPECT_EQ(parent_, GetParent(window_->hwnd()));
  wchar_t name[64] = {};
  GetClassNameW(window_->hwnd(), name, 64);
  EXPECT_STREQ(L"Client_OsrWindow", name);
  // No renderer exists until the browser has been created.
  EXPECT_EQ(nullptr, window_->render_handler());

  window_->OnAfterCreated(browser_.get());
  ASSERT_NE(nullptr, window_->render_handler());
  EXPECT_EQ(browser_.get(), window_->render_handler()->browser().get());
  // Show comes later, once the framework is done creating.
  EXPECT_TRUE(host_->calls.empty());
  Pump();
  // The posted Show only gives the browser focus, because the browser was never hidden.
  EXPECT_EQ(std::vector<std::string>{"SendFocusEvent(true)"}, host_->calls);
}

TEST_F(OsrWindowTest, ViewRectIsTheClientAreaInLogicalPixelsNeverEmpty) {
  CreateWithBrowser({0, 0, 300, 200}, 2.0f);
  CefRect rect;
  window_->GetViewRect(browser_.get(), rect);
  // Worked: a 300 by 200 client area at scale 2 gives 300 / 2 by 200 / 2, which is 150 by 100.
  EXPECT_EQ(CefRect(0, 0, 150, 100), rect);

  // WM_SIZE re-reads the client area and tells the browser.
  SetWindowPos(window_->hwnd(), nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE);
  // Resizing to zero sends exactly one WasResized.
  EXPECT_EQ(std::vector<std::string>{"WasResized"}, host_->calls);
  window_->GetViewRect(browser_.get(), rect);
  // A zero-size client area is reported as 1 by 1, so the view rect is never empty.
  EXPECT_EQ(CefRect(0, 0, 1, 1), rect);
}

TEST_F(OsrWindowTest, TheWindowHasNoFrameSoThePageFillsIt) {
  CreateWithBrowser({10, 20, 310, 220});
  const HWND hwnd = window_->hwnd();
  EXPECT_EQ(0, GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_BORDER);
  // A frame would take a pixel on each side: the client area, the view and
  // the frames painted into it would be smaller than the window.
  RECT window, client;
  GetWindowRect(hwnd, &window);
  GetClientRect(hwnd, &client);
  EXPECT_EQ(300, window.right - window.left);
  EXPECT_EQ(200, window.bottom - window.top);
  EXPECT_EQ(300, client.right);
  EXPECT_EQ(200, client.bottom);
  POINT origin = {0, 0};
  ClientToScreen(hwnd, &origin);
  // The client origin sits on the window's corner, so no border or caption moves the page.
  EXPECT_EQ(window.left, origin.x);
  EXPECT_EQ(window.top, origin.y);
  CefRect rect;
  window_->GetViewRect(browser_.get(), rect);
  EXPECT_EQ(CefRect(0, 0, 300, 200), rect);
}

TEST_F(OsrWindowTest, ABrowserArrivingAfterItsWindowWentIsClosed) {
  window_->SetDeviceScaleFactor(1.0f);
  window_->CreateBrowser(parent_, {0, 0, 300, 200}, handler_.get(),
                         CefBrowserSettings(), nullptr, nullptr, "about:blank");
  ASSERT_TRUE(window_->hwnd());
  // The root window goes first, taking its browser window and the native
  // window with it.
  window_->DetachOwner();
  DestroyWindow(parent_);
  parent_ = nullptr;
  // The native window went with its parent, so hwnd() is already null before the browser arrives.
  EXPECT_EQ(nullptr, window_->hwnd());
  Pump();

  // The browser arrives through the handler, as the framework would deliver it; with no window to
  // host it, the only call is CloseBrowser(true) and no renderer is made.
  handler_->OnAfterCreated(browser_.get());
  Pump();
  EXPECT_EQ(std::vector<std::string>{"CloseBrowser(true)"}, host_->calls);
  EXPECT_EQ(nullptr, window_->render_handler());

  // Its close goes through the window's close sequence like any other.
  handler_->OnBeforeClose(browser_.get());
  Pump();
  CefRect rect;
  // After the close, the handler answers with the 1 by 1 default and makes no further host calls.
  handler_->GetViewRect(browser_.get(), rect);
  EXPECT_EQ(CefRect(0, 0, 1, 1), rect);
  EXPECT_EQ(std::vector<std::string>{"CloseBrowser(true)"}, host_->calls);
}

TEST_F(OsrWindowTest, ScreenInfoAndScreenPoints) {
  CreateWithBrowser({30, 40, 330, 240}, 2.0f);
  CefScreenInfo info;
  // Screen info is in logical pixels: 300 by 200 at scale 2 gives 150 by 100, and the available
  // area is the whole rect.
  ASSERT_TRUE(window_->GetScreenInfo(browser_.get(), info));
  EXPECT_FLOAT_EQ(2.0f, info.device_scale_factor);
  EXPECT_EQ(CefRect(0, 0, 150, 100), info.rect);
  EXPECT_EQ(info.rect, info.available_rect);

  POINT origin = {0, 0};
  ClientToScreen(window_->hwnd(), &origin);
  int x = 0, y = 0;
  // Screen points go the other way: view point (10, 5) at scale 2 is (20, 10) device pixels from
  // the client origin.
  ASSERT_TRUE(window_->GetScreenPoint(browser_.get(), 10, 5, x, y));
  EXPECT_EQ(origin.x + 20, x);
  EXPECT_EQ(origin.y + 10, y);

  CefRect root;
  // No root screen rect is given, so the call returns false.
  EXPECT_FALSE(window_->GetRootScreenRect(browser_.get(), root));
}

TEST_F(OsrWindowTest, HideAndShowSendVisibilityOnce) {
  CreateWithBrowser({0, 0, 300, 200});
  window_->Hide();
  window_->Hide();
  // Every Hide sends focus loss, but only the first sends WasHidden(true), so the window keeps
  // track of being hidden.
  EXPECT_EQ(
      (std::vector<std::string>{"SendFocusEvent(false)", "WasHidden(true)",
                                "SendFocusEvent(false)"}),
      host_->calls);
  host_->calls.clear();
  window_->Show();
  window_->Show();
  // Show mirrors Hide: WasHidden(false) is sent once, and focus is sent on every call.
  EXPECT_EQ(
      (std::vector<std::string>{"WasHidden(false)", "SendFocusEvent(true)",
                                "SendFocusEvent(true)"}),
      host_->calls);
}

TEST_F(OsrWindowTest, ScaleChangesTellTheBrowserOnce) {
  CreateWithBrowser({0, 0, 300, 200}, 1.0f);
  window_->SetDeviceScaleFactor(1.0f);
  // Setting the scale the window already has sends nothing.
  EXPECT_TRUE(host_->calls.empty());
  window_->SetDeviceScaleFactor(1.5f);
  // A new scale sends the screen-info change first and then a resize.
  EXPECT_EQ((std::vector<std::string>{"NotifyScreenInfoChanged", "WasResized"}),
            host_->calls);
}

TEST_F(OsrWindowTest, CaptureLossIsSentUnlessTheViewIsBeingTilted) {
  CreateWithBrowser({0, 0, 300, 200});
  // Without a tilt in progress, WM_CANCELMODE becomes a capture-lost event.
  SendMessageW(window_->hwnd(), WM_CANCELMODE, 0, 0);
  EXPECT_EQ(std::vector<std::string>{"SendCaptureLostEvent"}, host_->calls);

  host_->calls.clear();
  // A left button press with Shift held starts the tilt, and its own host calls are cleared below.
  SendMessageW(window_->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT,
               MAKELPARAM(10, 10));
  host_->calls.clear();
  SendMessageW(window_->hwnd(), WM_CANCELMODE, 0, 0);
  EXPECT_TRUE(host_->calls.empty());
  SendMessageW(window_->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
}

TEST_F(OsrWindowTest, InputMessagesReachTheBrowser) {
  CreateWithBrowser({0, 0, 300, 200}, 2.0f);
  // Device pixel (101, 51) at scale 2 becomes (50, 25), because the division drops the half.
  SendMessageW(window_->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON,
               MAKELPARAM(101, 51));
  SendMessageW(window_->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(101, 51));
  // WM_CHAR becomes a KEYEVENT_CHAR that carries the character as its key code.
  SendMessageW(window_->hwnd(), WM_CHAR, 'x', 0x002D0001);
  // Three messages give three events, in the order they were sent.
  ASSERT_EQ(3u, host_->events.size());
  EXPECT_EQ(50, host_->events[0].mouse.x);
  EXPECT_EQ(25, host_->events[0].mouse.y);
  EXPECT_TRUE(host_->events[1].mouse_up);
  EXPECT_EQ(KEYEVENT_CHAR, host_->events[2].key.type);
  EXPECT_EQ('x', host_->events[2].key.windows_key_code);
}

TEST_F(OsrWindowTest, CursorChangesSetTheWindowsCursor) {
  CreateWithBrowser({0, 0, 300, 200});
  // LoadCursorW with a null instance returns the shared system cursor, so these handles can be
  // compared with what the window stores.
  const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  const HCURSOR ibeam = LoadCursorW(nullptr, IDC_IBEAM);
  // The cursor is read back from the window class, which is where OnCursorChange puts it.
  auto class_cursor = [&] {
    return reinterpret_cast<HCURSOR>(
        GetClassLongPtrW(window_->hwnd(), GCLP_HCURSOR));
  };

  // A handle that is passed in is used as it is.
  window_->OnCursorChange(browser_.get(), hand, CT_HAND, CefCursorInfo());
  EXPECT_EQ(hand, class_cursor());
  // A type without a handle still gets its system cursor.
  window_->OnCursorChange(browser_.get(), nullptr, CT_IBEAM, CefCursorInfo());
  EXPECT_EQ(ibeam, class_cursor());
  // The pointer type maps to the arrow cursor.
  window_->OnCursorChange(browser_.get(), nullptr, CT_POINTER, CefCursorInfo());
  EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), class_cursor());
}

TEST_F(OsrWindowTest, CloseDetachesTheHandlerAndDestroysTheWindow) {
  CreateWithBrowser({0, 0, 300, 200});
  const HWND hwnd = window_->hwnd();
  // The native window is destroyed at once, without a Pump.
  window_->OnBeforeClose(browser_.get());
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(nullptr, window_->hwnd());
  EXPECT_EQ(nullptr, window_->render_handler());

  // The handler no longer reaches the window: framework defaults.
  CefRect rect;
  handler_->GetViewRect(browser_.get(), rect);
  EXPECT_EQ(CefRect(0, 0, 1, 1), rect);
  CefScreenInfo info;
  EXPECT_FALSE(handler_->GetScreenInfo(browser_.get(), info));

  // Operations after the close do nothing.
  window_->Show();
  window_->Hide();
  // Show and Hide with no window make no host calls.
  EXPECT_TRUE(host_->calls.empty());
}

TEST_F(OsrWindowTest, AWindowNeverToldItsScaleIsUnscaled) {
  // SetDeviceScaleFactor is never called here, so the scale counts as 1 and the view rect is the
  // client area unscaled.
  window_->CreateBrowser(parent_, {0, 0, 300, 200}, handler_.get(),
                         CefBrowserSettings(), nullptr, nullptr, "about:blank");
  CefRect rect;
  window_->GetViewRect(browser_.get(), rect);
  EXPECT_EQ(CefRect(0, 0, 300, 200), rect);
  CefScreenInfo info;
  ASSERT_TRUE(window_->GetScreenInfo(browser_.get(), info));
  EXPECT_FLOAT_EQ(1.0f, info.device_scale_factor);
}

TEST_F(OsrWindowTest, GeometryQuestionsWithoutAWindowAreDeclined) {
  CefScreenInfo info;
  // Before CreateBrowser there is no native window, so both calls return false.
  EXPECT_FALSE(window_->GetScreenInfo(browser_.get(), info));
  int x = 0, y = 0;
  EXPECT_FALSE(window_->GetScreenPoint(browser_.get(), 1, 1, x, y));
}

// Ignores every callback; BrowserWindowOsrWin needs a delegate, but these tests look only at its
// own state.
class NullBrowserWindowDelegate : public BrowserWindow::Delegate {
 public:
  void OnBrowserCreated(CefRefPtr<CefBrowser>) override {}
  void OnBrowserWindowDestroyed() override {}
  void OnSetAddress(const std::string&) override {}
  void OnSetTitle(const std::string&) override {}
  void OnSetFullscreen(bool) override {}
  void OnAutoResize(const CefSize&) override {}
  void OnSetLoadingState(bool, bool, bool) override {}
  void OnSetDraggableRegions(const std::vector<CefDraggableRegion>&) override {}
};

TEST_F(OsrWindowTest, BrowserWindowTakesScalesBetweenOneAndFour) {
  NullBrowserWindowDelegate delegate;
  BrowserWindowOsrWin browser_window(&delegate, "about:blank", settings_);
  // The scale starts at 0; 0.5 and 4.5 fall outside 1 to 4, so it stays at 0.
  EXPECT_FLOAT_EQ(0.0f, browser_window.GetDeviceScaleFactor());
  browser_window.SetDeviceScaleFactor(0.5f);
  browser_window.SetDeviceScaleFactor(4.5f);
  EXPECT_FLOAT_EQ(0.0f, browser_window.GetDeviceScaleFactor());
  browser_window.SetDeviceScaleFactor(1.5f);
  EXPECT_FLOAT_EQ(1.5f, browser_window.GetDeviceScaleFactor());
  // 4 itself is taken, so the upper bound is inclusive.
  browser_window.SetDeviceScaleFactor(4.0f);
  EXPECT_FLOAT_EQ(4.0f, browser_window.GetDeviceScaleFactor());
}

TEST_F(OsrWindowTest, PopupConfigIsWindowlessUnderTheTemporaryWindow) {
  NullBrowserWindowDelegate delegate;
  // Both options are switched on so the test can check that the popup carries them over.
  settings_.shared_texture_enabled = true;
  settings_.external_begin_frame_enabled = true;
  BrowserWindowOsrWin browser_window(&delegate, "about:blank", settings_);
  CefWindowInfo info;
  CefRefPtr<CefClient> client;
  CefBrowserSettings browser_settings;
  // The popup renders off screen under the given parent, is never activated, and uses the same
  // texture and frame settings as the main browser.
  browser_window.GetPopupConfig(parent_, info, client, browser_settings);
  EXPECT_EQ(1, info.windowless_rendering_enabled);
  EXPECT_EQ(parent_, info.parent_window);
  EXPECT_TRUE(info.ex_style & WS_EX_NOACTIVATE);
  EXPECT_EQ(1, info.shared_texture_enabled);
  EXPECT_EQ(1, info.external_begin_frame_enabled);
  ASSERT_TRUE(client);
  // The popup's client comes with a render handler, so it draws off screen as well.
  EXPECT_TRUE(client->GetRenderHandler());
}

}  // namespace
}  // namespace client
