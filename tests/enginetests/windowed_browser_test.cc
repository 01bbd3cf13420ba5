// A windowed browser: the framework's child window inside the application's
// window, following its size and passing input to the page.

#include <windows.h>

#include <cstdlib>
#include <future>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_focus_handler.h"
#include "include/cef_task.h"

namespace enginetest {
namespace {

TEST(WindowedBrowserTest, ChildWindowFollowsSizeAndPassesInput) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/form.html", "text/html",
              "<html><body style='margin:0'>"
              "<button id=b style='position:absolute;left:10px;top:10px;"
              "width:100px;height:40px' onclick=\"document.title='clicked'\">"
              "Go</button>"
              "<input id=t style='position:absolute;left:10px;top:80px;"
              "width:200px;height:30px'>"
              "</body></html>");
  HWND parent = CreateParentWindow();
  ASSERT_TRUE(parent);
  CefRefPtr<RecordingClient> client = new RecordingClient();
  CefWindowInfo info;
  RECT rect = {0, 0, 640, 400};
  info.SetAsChild(parent, rect);
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client, "kovrel://test.page/form.html", &info);
  ASSERT_TRUE(browser);
  ASSERT_NE("", client->WaitFor("OnLoadingStateChange done"));

  HWND child = browser->GetHost()->GetWindowHandle();
  ASSERT_TRUE(IsWindow(child));
  EXPECT_EQ(parent, GetParent(child));
  EXPECT_EQ(info.style,
            static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)) & info.style);
  EXPECT_EQ("640x400", Evaluate(browser, "innerWidth + 'x' + innerHeight"));

  // The page follows the window's size.
  OnUi<bool>([child] {
    return SetWindowPos(child, nullptr, 0, 0, 500, 300, SWP_NOZORDER) != 0;
  });
  std::string size;
  for (int i = 0; i < 50 && size != "500x300"; ++i) {
    Sleep(100);
    size = Evaluate(browser, "innerWidth + 'x' + innerHeight");
  }
  EXPECT_EQ("500x300", size);

  // A click on the button.
  PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 30));
  PostMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(50, 30));
  EXPECT_NE("", client->WaitFor("OnTitleChange clicked"));

  // Typing into the text field after clicking it.
  PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 95));
  PostMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(60, 95));
  // Key messages as the keyboard sends them; the message loop translates
  // them into characters.
  for (WPARAM key : {WPARAM('H'), WPARAM('I'), WPARAM('1')}) {
    PostMessageW(child, WM_KEYDOWN, key, 1);
    PostMessageW(child, WM_KEYUP, key, 0xC0000001);
  }
  std::string typed;
  for (int i = 0; i < 50 && typed != "hi1"; ++i) {
    Sleep(100);
    typed = Evaluate(browser, "document.getElementById('t').value");
  }
  EXPECT_EQ("hi1", typed);
  EXPECT_NE("", client->WaitFor("OnPreKeyEvent 0 "));  // raw key down

  // Lets a person (or a screenshot) look at the window before it closes.
  if (const char* pause = getenv("KOVREL_ENGINETEST_PAUSE_MS"))
    Sleep(atoi(pause));

  CloseTestBrowser(client);
  EXPECT_FALSE(IsWindow(child));
  OnUi<bool>([parent] { return DestroyWindow(parent) != 0; });
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// Asked before the browser's window takes the focus; may refuse it.
class FocusClient : public RecordingClient, public CefFocusHandler {
 public:
  CefRefPtr<CefFocusHandler> GetFocusHandler() override { return this; }
  bool OnSetFocus(CefRefPtr<CefBrowser> browser, FocusSource source) override {
    Record("OnSetFocus " + std::to_string(source));
    return refuse_;
  }
  void OnGotFocus(CefRefPtr<CefBrowser> browser) override {
    Record("OnGotFocus");
  }
  void set_refuse(bool refuse) { refuse_ = refuse; }

 private:
  bool refuse_ = true;
};

TEST(WindowedBrowserTest, FocusHandlerCanKeepTheFocusAway) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/focus.html", "text/html", "<html><body>focus</body></html>");
  HWND parent = CreateParentWindow();
  ASSERT_TRUE(parent);
  CefRefPtr<FocusClient> client = new FocusClient();
  CefWindowInfo info;
  RECT rect = {0, 0, 400, 300};
  info.SetAsChild(parent, rect);
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client, "kovrel://test.page/focus.html", &info);
  ASSERT_TRUE(browser);
  ASSERT_NE("", client->WaitFor("OnLoadingStateChange done"));
  HWND child = browser->GetHost()->GetWindowHandle();

  // Refused: the focus goes back to the window that had it.
  EXPECT_EQ(parent, OnUi<HWND>([parent, child] {
              ::SetFocus(parent);
              ::SetFocus(child);
              return ::GetFocus();
            }));
  EXPECT_NE("", client->WaitFor("OnSetFocus 1"));
  EXPECT_FALSE(client->Has("OnGotFocus"));

  // Allowed: the browser has it and says so.
  client->set_refuse(false);
  EXPECT_EQ(child, OnUi<HWND>([parent, child] {
              ::SetFocus(parent);
              ::SetFocus(child);
              return ::GetFocus();
            }));
  EXPECT_NE("", client->WaitFor("OnGotFocus"));
  CloseTestBrowser(client.get());
  OnUi<bool>([parent] { return DestroyWindow(parent) != 0; });
}

}  // namespace
}  // namespace enginetest
