// Popups however they were opened (script with an absolute or a relative
// address, a link to a new window, a middle click) load their page, and
// the script at the top of their first page reaches its native functions
// and its query channel on the first try.

#include <windows.h>

#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "query_clients.h"

namespace enginetest {
namespace {

// Its first script asks both kinds of native help before anything else.
const char kFirstPage[] =
    "<html><head><title>First</title><script>"
    "let native;"
    "try { native = nativeBrowser(); } catch (e) { native = 'threw ' + e; }"
    "console.log('first native ' + native);"
    "try {"
    "  cefQuery({request: location.search,"
    "    onSuccess: r => console.log('first query ' + r),"
    "    onFailure: (c, m) => console.log('first query failed ' + c + ' ' + "
    "m)});"
    "} catch (e) { console.log('first query threw ' + e); }"
    "</script></head><body>first</body></html>";

// Two links filling the page's top: one opening a new window, one plain.
const char kOpenerPage[] =
    "<html><body style=\"margin:0\">"
    "<a id=\"blank\" href=\"first.html?via=blank\" target=\"_blank\" "
    "style=\"display:block;width:300px;height:60px\">new window</a>"
    "<a id=\"plain\" href=\"first.html?via=middle\" "
    "style=\"display:block;width:300px;height:60px\">plain</a>"
    "</body></html>";

// What the popup's console said, without the source it names.
std::string ConsoleLine(CefRefPtr<RecordingClient> client,
                        const std::string& prefix) {
  std::string line = client->WaitFor("OnConsoleMessage 2 " + prefix, 30000);
  if (line.empty())
    return "<nothing>";
  line = line.substr(std::string("OnConsoleMessage 2 ").size());
  return line.substr(0, line.rfind(" @"));
}

class PopupFirstCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    SetTestPage("/opener.html", "text/html", kOpenerPage);
    SetTestPage("/first.html", "text/html", kFirstPage);
    opener_ = new PopupOpenerClient(Echo::kRequestAndFrame);
    browser_ = CreateTestBrowser(opener_, "kovrel://test.page/opener.html");
    ASSERT_TRUE(browser_);
    ASSERT_NE("", opener_->WaitFor("OnLoadEnd main 200"));
  }
  void TearDown() override {
    if (!opener_)
      return;  // the framework did not start
    for (CefRefPtr<QueryClient>& popup : opener_->Popups()) {
      if (HasFailure()) {
        for (const std::string& line : popup->Lines())
          printf("  popup recorded: %s\n", line.c_str());
      }
      CloseTestBrowser(popup.get());
    }
    CloseTestBrowser(opener_.get());
  }

  void Click(int x, int y, cef_mouse_button_type_t button) {
    CefMouseEvent event;
    event.x = x;
    event.y = y;
    CefRefPtr<CefBrowserHost> host = browser_->GetHost();
    host->SendMouseMoveEvent(event, false);
    host->SendMouseClickEvent(event, button, false, 1);
    host->SendMouseClickEvent(event, button, true, 1);
  }

  // The |n|th popup was offered for |url|, became a popup browser and
  // loaded its page.
  void ExpectLoaded(size_t n, const std::string& url) {
    CefRefPtr<QueryClient> popup = opener_->Popup(n);
    ASSERT_TRUE(popup) << "no popup offered for " << url;
    EXPECT_EQ(url, opener_->Offered(n));
    ASSERT_NE("", popup->WaitFor("OnAfterCreated"));
    CefRefPtr<CefBrowser> browser = popup->browser();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->IsPopup());
    ASSERT_NE("", popup->WaitFor("OnLoadEnd main 200"));
    EXPECT_EQ(url, browser->GetMainFrame()->GetURL().ToString());
    EXPECT_EQ("First", Evaluate(browser, "document.title"));
  }

  // ... and its first script got its native call and its query answered.
  void ExpectFirstCallsAnswered(size_t n, const std::string& url) {
    ExpectLoaded(n, url);
    if (HasFatalFailure())
      return;
    CefRefPtr<QueryClient> popup = opener_->Popup(n);
    CefRefPtr<CefBrowser> browser = popup->browser();
    EXPECT_EQ(
        "first native " + std::to_string(browser->GetIdentifier()) + " popup",
        ConsoleLine(popup, "first native"));
    std::string search = url.substr(url.find('?'));
    EXPECT_EQ("first query echo " + search + " from " + url,
              ConsoleLine(popup, "first query"));
  }

  CefRefPtr<PopupOpenerClient> opener_;
  CefRefPtr<CefBrowser> browser_;
};

const struct {
  const char* script;
  const char* url;
} kScriptCases[] = {
    // An absolute address of the application's own scheme, as a user would
    // type it.
    {"window.open('kovrel://test.page/first.html?p=0', 'p0', "
     "'width=300,height=200')",
     "kovrel://test.page/first.html?p=0"},
    {"window.open('first.html?p=1', 'p1', 'width=300,height=200')",
     "kovrel://test.page/first.html?p=1"},
    // A new tab rather than a sized popup.
    {"window.open('kovrel://test.page/first.html?p=2')",
     "kovrel://test.page/first.html?p=2"},
};

TEST_F(PopupFirstCallsTest, PopupsOpenedByScriptLoadTheirPage) {
  size_t n = 0;
  for (const auto& c : kScriptCases) {
    SCOPED_TRACE(c.script);
    browser_->GetMainFrame()->ExecuteJavaScript(c.script, "", 0);
    ExpectLoaded(n++, c.url);
  }
}

TEST_F(PopupFirstCallsTest, ALinkToANewWindowOpensAPopupWithItsPage) {
  Click(20, 20, MBT_LEFT);
  ExpectLoaded(0, "kovrel://test.page/first.html?via=blank");
  // The opener stays where it was.
  EXPECT_EQ("kovrel://test.page/opener.html",
            browser_->GetMainFrame()->GetURL().ToString());
}

// The new tab of a middle click starts loading before it can be held; its
// kovrel:// address, which Chromium cannot load, is loaded again from here.
TEST_F(PopupFirstCallsTest, AMiddleClickOpensAPopupWithItsPage) {
  Click(20, 80, MBT_MIDDLE);
  ExpectLoaded(0, "kovrel://test.page/first.html?via=middle");
  EXPECT_EQ("kovrel://test.page/opener.html",
            browser_->GetMainFrame()->GetURL().ToString());
}

// A popup of the opener's origin would otherwise keep its first, empty
// document's window, where the page script cannot reach its browser.
TEST_F(PopupFirstCallsTest, PopupsOpenedByScriptGetTheirFirstCallsAnswered) {
  size_t n = 0;
  for (const auto& c : kScriptCases) {
    SCOPED_TRACE(c.script);
    browser_->GetMainFrame()->ExecuteJavaScript(c.script, "", 0);
    ExpectFirstCallsAnswered(n++, c.url);
  }
}

TEST_F(PopupFirstCallsTest, ALinkToANewWindowGetsFirstCallsAnswered) {
  Click(20, 20, MBT_LEFT);
  ExpectFirstCallsAnswered(0, "kovrel://test.page/first.html?via=blank");
}

TEST_F(PopupFirstCallsTest, AMiddleClickGetsFirstCallsAnswered) {
  Click(20, 80, MBT_MIDDLE);
  ExpectFirstCallsAnswered(0, "kovrel://test.page/first.html?via=middle");
}

TEST_F(PopupFirstCallsTest, TwentyPopupsInARowAreEachReadyOnFirstUse) {
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE("popup " + std::to_string(i));
    std::string url = "kovrel://test.page/first.html?n=" + std::to_string(i);
    browser_->GetMainFrame()->ExecuteJavaScript(
        "window.open('" + (i % 2 ? url : url.substr(19)) + "', 'w" +
            std::to_string(i) + "', 'width=200,height=150')",
        "", 0);
    ExpectFirstCallsAnswered(i, url);
    if (HasFatalFailure())
      return;
    // Closed as it goes, as a user would.
    CloseTestBrowser(opener_->Popup(i).get());
  }
}

}  // namespace
}  // namespace enginetest
