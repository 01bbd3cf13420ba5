// DevTools for a browser: Chromium's own front end in a browser of its own,
// reaching the inspected page through the framework's socket; that socket
// lets no other page in, and goes with the DevTools browser, which goes with
// the page it inspects.

#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"

namespace enginetest {
namespace {

// Every text node of the DevTools page, shadow trees included: the front
// end draws its panels inside them.
const char kAllText[] =
    "(function(){const out=[];function walk(n){if(n.shadowRoot)"
    "walk(n.shadowRoot);for(const c of n.childNodes){if(c.nodeType===3)"
    "out.push(c.data);else walk(c);}}walk(document);return out.join(' ');})()";

// Waits until the front end shows |text|; false after |timeout_ms|.
bool FrontEndShows(CefRefPtr<CefBrowser> devtools,
                   const std::string& text,
                   int timeout_ms = 30000) {
  for (int waited = 0; waited < timeout_ms; waited += 250) {
    if (Evaluate(devtools, kAllText).find(text) != std::string::npos)
      return true;
    Sleep(250);
  }
  return false;
}

bool HasDevTools(CefRefPtr<CefBrowser> browser) {
  return OnUi<bool>([browser] { return browser->GetHost()->HasDevTools(); });
}

void ShowDevTools(CefRefPtr<CefBrowser> browser,
                  CefRefPtr<RecordingClient> devtools_client) {
  CefWindowInfo windowless;
  windowless.SetAsWindowless(nullptr);
  browser->GetHost()->ShowDevTools(windowless, devtools_client.get(),
                                   CefBrowserSettings(), CefPoint());
}

class DevToolsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    SetTestPage("/inspected.html", "text/html",
                "<html><head><title>inspected</title></head><body>"
                "<p>marker-before-devtools</p></body></html>");
    client_ = new RecordingClient();
    browser_ = CreateTestBrowser(client_, "kovrel://test.page/inspected.html");
    ASSERT_TRUE(browser_);
    ASSERT_NE("", client_->WaitFor("OnLoadEnd main 200"));
  }
  void TearDown() override {
    if (client_)
      CloseTestBrowser(client_);
  }

  CefRefPtr<RecordingClient> client_;
  CefRefPtr<CefBrowser> browser_;
};

TEST_F(DevToolsWindowTest, FrontEndInspectsThePageAndClosesOnRequest) {
  EXPECT_FALSE(HasDevTools(browser_));
  CefRefPtr<RecordingClient> devtools_client = new RecordingClient();
  ShowDevTools(browser_, devtools_client);
  ASSERT_NE("", devtools_client->WaitFor("OnAfterCreated"));
  CefRefPtr<CefBrowser> devtools = devtools_client->browser();
  ASSERT_TRUE(devtools);
  EXPECT_TRUE(devtools->IsPopup());
  EXPECT_TRUE(HasDevTools(browser_));

  // The front end draws the inspected page's document in its Elements
  // panel: its commands reached the page and the answers came back.
  EXPECT_NE("", devtools_client->WaitFor("OnTitleChange DevTools", 60000));
  EXPECT_TRUE(FrontEndShows(devtools, "marker-before-devtools"));
  // Changes of the page reach it as they happen.
  Evaluate(browser_,
           "document.body.appendChild(document.createElement('p'))"
           ".id = 'marker-added-later'");
  EXPECT_TRUE(FrontEndShows(devtools, "marker-added-later"));

  // A second ShowDevTools shows the same DevTools.
  ShowDevTools(browser_, devtools_client);
  Sleep(500);
  EXPECT_EQ("", devtools_client->WaitFor("2 OnAfterCreated", 100));

  browser_->GetHost()->CloseDevTools();
  EXPECT_NE("", devtools_client->WaitFor("OnBeforeClose"));
  for (int i = 0; i < 50 && HasDevTools(browser_); ++i)
    Sleep(100);
  EXPECT_FALSE(HasDevTools(browser_));
}

TEST_F(DevToolsWindowTest, ClosingAtOnceLeavesNoDevTools) {
  CefRefPtr<RecordingClient> devtools_client = new RecordingClient();
  ShowDevTools(browser_, devtools_client);
  browser_->GetHost()->CloseDevTools();
  for (int i = 0; i < 100 && HasDevTools(browser_); ++i)
    Sleep(100);
  EXPECT_FALSE(HasDevTools(browser_));
  // Whatever was made by then is gone too, and DevTools open again.
  if (devtools_client->WaitFor("OnAfterCreated", 2000) != "")
    EXPECT_NE("", devtools_client->WaitFor("OnBeforeClose"));
  CefRefPtr<RecordingClient> again = new RecordingClient();
  ShowDevTools(browser_, again);
  ASSERT_NE("", again->WaitFor("OnAfterCreated"));
  EXPECT_TRUE(FrontEndShows(again->browser(), "marker-before-devtools"));
  browser_->GetHost()->CloseDevTools();
  EXPECT_NE("", again->WaitFor("OnBeforeClose"));
}

TEST_F(DevToolsWindowTest, SocketAdmitsOnlyTheFrontEndAndGoesWithIt) {
  CefRefPtr<RecordingClient> devtools_client = new RecordingClient();
  ShowDevTools(browser_, devtools_client);
  ASSERT_NE("", devtools_client->WaitFor("OnAfterCreated"));
  CefRefPtr<CefBrowser> devtools = devtools_client->browser();
  ASSERT_TRUE(devtools);
  ASSERT_TRUE(FrontEndShows(devtools, "marker-before-devtools"));

  // The front end's address carries the socket: loopback and a long token.
  const std::string address = devtools->GetMainFrame()->GetURL().ToString();
  const std::string marker = "?ws=127.0.0.1:";
  const size_t at = address.find(marker);
  ASSERT_NE(std::string::npos, at) << address;
  const std::string socket = address.substr(at + 4);
  const size_t slash = socket.find('/');
  ASSERT_NE(std::string::npos, slash);
  EXPECT_EQ(64u, socket.size() - slash - 1) << socket;

  // A web page that learnt the address still cannot get in: its origin is
  // not the front end's (and the one connection is taken).
  const std::string probe =
      "new Promise(done => { const ws = new WebSocket('ws://" + socket +
      "'); ws.onopen = () => done('open'); ws.onerror = () => "
      "done('refused'); })";
  browser_->GetMainFrame()->ExecuteJavaScript(
      probe + ".then(r => console.log('PROBE=' + r))", "", 0);
  EXPECT_NE("", client_->WaitFor("OnConsoleMessage 2 PROBE=refused"));
  EXPECT_EQ("", client_->WaitFor("OnConsoleMessage 2 PROBE=open", 100));
  // The front end is still served.
  Evaluate(browser_,
           "document.body.appendChild(document.createElement('p'))"
           ".id = 'marker-after-probe'");
  EXPECT_TRUE(FrontEndShows(devtools, "marker-after-probe"));

  // With the inspected page closed its DevTools close, and the socket with
  // them.
  CloseTestBrowser(client_);
  EXPECT_NE("", devtools_client->WaitFor("OnBeforeClose"));
  client_ = new RecordingClient();
  browser_ = CreateTestBrowser(client_, "kovrel://test.page/inspected.html");
  ASSERT_TRUE(browser_);
  ASSERT_NE("", client_->WaitFor("OnLoadEnd main 200"));
  browser_->GetMainFrame()->ExecuteJavaScript(
      probe + ".then(r => console.log('PROBE2=' + r))", "", 0);
  EXPECT_NE("", client_->WaitFor("OnConsoleMessage 2 PROBE2=refused"));
}

TEST_F(DevToolsWindowTest, WindowedDevToolsDrawInTheWindowGiven) {
  HWND parent = CreateParentWindow(1000, 700);
  ASSERT_TRUE(parent);
  CefWindowInfo child;
  RECT rect = {0, 0, 1000, 700};
  child.SetAsChild(parent, rect);
  CefRefPtr<RecordingClient> devtools_client = new RecordingClient();
  browser_->GetHost()->ShowDevTools(child, devtools_client.get(),
                                    CefBrowserSettings(), CefPoint());
  ASSERT_NE("", devtools_client->WaitFor("OnAfterCreated"));
  CefRefPtr<CefBrowser> devtools = devtools_client->browser();
  ASSERT_TRUE(devtools);
  HWND window =
      OnUi<HWND>([devtools] { return devtools->GetHost()->GetWindowHandle(); });
  ASSERT_TRUE(window);
  EXPECT_EQ(parent, GetParent(window));
  EXPECT_TRUE(FrontEndShows(devtools, "marker-before-devtools"));

  browser_->GetHost()->CloseDevTools();
  EXPECT_NE("", devtools_client->WaitFor("OnBeforeClose"));
  RunOnUi([parent] { DestroyWindow(parent); });
}

}  // namespace
}  // namespace enginetest
