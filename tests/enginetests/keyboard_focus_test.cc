// What the page leaves of the keys it is given: a key no script took
// reaches OnKeyEvent (one the page prevented does not), and Tab past the
// last field, or Shift+Tab before the first, hands the focus back with
// OnTakeFocus. Both on the UI thread.

#include <windows.h>

#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_focus_handler.h"
#include "include/cef_task.h"

namespace enginetest {
namespace {

class KeyClient : public RecordingClient, public CefFocusHandler {
 public:
  CefRefPtr<CefFocusHandler> GetFocusHandler() override { return this; }

  void OnTakeFocus(CefRefPtr<CefBrowser> browser, bool next) override {
    if (!CefCurrentlyOn(TID_UI))
      Record("off the UI thread");
    Record(std::string("OnTakeFocus ") + (next ? "next" : "previous"));
  }
  bool OnKeyEvent(CefRefPtr<CefBrowser> browser,
                  const CefKeyEvent& event,
                  CefEventHandle os_event) override {
    if (!CefCurrentlyOn(TID_UI))
      Record("off the UI thread");
    Record("OnKeyEvent " + std::to_string(event.type) + " " +
           std::to_string(event.windows_key_code) + " editable " +
           std::to_string(event.focus_on_editable_field));
    return false;
  }
};

class KeyboardFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    SetTestPage("/keys.html", "text/html",
                "<html><body>"
                "<input id=a><input id=b>"
                "<script>"
                "addEventListener('keydown', e => {"
                "  if (e.keyCode === 88) e.preventDefault(); });"
                "</script></body></html>");
    client_ = new KeyClient();
    ASSERT_TRUE(CreateTestBrowser(client_, "kovrel://test.page/keys.html"));
    ASSERT_NE("", client_->WaitFor("OnLoadEnd main"));
    client_->browser()->GetHost()->SetFocus(true);
  }
  void TearDown() override { CloseTestBrowser(client_); }

  void Focus(const std::string& id) {
    ASSERT_EQ(id, Evaluate(client_->browser(),
                           "(document.getElementById('" + id +
                               "').focus(), document.activeElement.id)"));
  }

  void Press(int key_code, uint32 modifiers = 0) {
    CefKeyEvent event;
    event.windows_key_code = key_code;
    event.modifiers = modifiers;
    event.type = KEYEVENT_RAWKEYDOWN;
    client_->browser()->GetHost()->SendKeyEvent(event);
    event.type = KEYEVENT_KEYUP;
    client_->browser()->GetHost()->SendKeyEvent(event);
  }

  int Count(const std::string& prefix) {
    int count = 0;
    for (const std::string& line : client_->Lines())
      count += line.compare(0, prefix.size(), prefix) == 0;
    return count;
  }

  // Waits until |count| lines start with |prefix|.
  bool WaitForCount(const std::string& prefix, int count) {
    for (int i = 0; i < 200 && Count(prefix) < count; ++i)
      Sleep(50);
    return Count(prefix) >= count;
  }

  CefRefPtr<KeyClient> client_;
};

TEST_F(KeyboardFocusTest, TabPastTheLastFieldGivesTheFocusBack) {
  Focus("b");
  Press(VK_TAB);
  EXPECT_NE("", client_->WaitFor("OnTakeFocus next"));

  Focus("a");
  Press(VK_TAB, EVENTFLAG_SHIFT_DOWN);
  EXPECT_NE("", client_->WaitFor("OnTakeFocus previous"));

  // Between the fields the page keeps the focus. The key's own report
  // comes after the decision, so waiting for it is enough.
  Focus("a");
  Press(VK_TAB);
  ASSERT_TRUE(WaitForCount("OnKeyEvent 2 9", 3));
  EXPECT_EQ(1, Count("OnTakeFocus next"));
  EXPECT_EQ(1, Count("OnTakeFocus previous"));
  EXPECT_FALSE(client_->Has("off the UI thread"));
}

TEST_F(KeyboardFocusTest, OnlyKeysThePageDeclinedReachOnKeyEvent) {
  Focus("a");
  Press('X');  // the page prevents its key down, not its key up
  Press('Q');
  ASSERT_NE("", client_->WaitFor("OnKeyEvent 2 81"));
  EXPECT_TRUE(client_->Has("OnKeyEvent 0 81 editable 1"));
  EXPECT_TRUE(client_->Has("OnKeyEvent 2 88"));
  EXPECT_FALSE(client_->Has("OnKeyEvent 0 88"));

  // Without an editable field in focus the event says so.
  ASSERT_EQ("BODY", Evaluate(client_->browser(),
                             "(document.activeElement.blur(), "
                             "document.activeElement.tagName)"));
  Press(VK_F7);
  EXPECT_NE("", client_->WaitFor("OnKeyEvent 0 118 editable 0"));
  EXPECT_FALSE(client_->Has("off the UI thread"));
}

}  // namespace
}  // namespace enginetest
