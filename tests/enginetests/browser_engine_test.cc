// Browsers on a real headless browser: creation, loads, the custom scheme,
// page script, closing.

#include <cstdint>
#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_string_visitor.h"

namespace enginetest {
namespace {

// Stops the framework once, after all tests, while each test only makes sure it is running.
class FrameworkEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { StopFramework(); }
};
::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment());

class BrowserEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    client_ = new RecordingClient();
  }
  void TearDown() override {
    // On failure every recorded callback line is printed to help explain the expectations that
    // failed.
    if (HasFailure()) {
      for (const std::string& line : client_->Lines())
        printf("  recorded: %s\n", line.c_str());
    }
    CloseTestBrowser(client_);
  }

  // No callback may ever show the browser's private form of a URL.
  void ExpectNoMappedUrls() {
    // A URL with ".scheme.invalid" in any recorded line counts as a leak of the private form.
    for (const std::string& line : client_->Lines())
      EXPECT_EQ(std::string::npos, line.find(".scheme.invalid")) << line;
  }

  CefRefPtr<RecordingClient> client_;
};

// Returns the first line starting with prefix and stores its position. When no line matches, it
// stores SIZE_MAX and returns an empty string.
std::string IndexOf(const std::vector<std::string>& lines,
                    const std::string& prefix,
                    size_t* index) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].compare(0, prefix.size(), prefix) == 0) {
      *index = i;
      return lines[i];
    }
  }
  *index = SIZE_MAX;
  return std::string();
}

TEST_F(BrowserEngineTest, LoadsACustomSchemePageWithCallbacksInOrder) {
  SetTestPage("/index.html", "text/html",
              "<html><head><title>Start page</title>"
              "<script src=\"app.js\"></script></head>"
              "<body>hello</body></html>");
  SetTestPage("/app.js", "text/html", "console.log('script ran');");
  // Cleared before the browser is created, so served[0] is this page's request.
  ClearServedRequests();
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, "kovrel://Test.Page/index.html");
  ASSERT_TRUE(browser);
  ASSERT_NE("", client_->WaitFor("OnLoadingStateChange done"));

  std::vector<std::string> lines = client_->Lines();
  size_t created, loading, start, end, done;
  IndexOf(lines, "OnAfterCreated", &created);
  IndexOf(lines, "OnLoadingStateChange loading", &loading);
  EXPECT_EQ("OnLoadStart main kovrel://test.page/index.html",
            IndexOf(lines, "OnLoadStart main", &start));
  EXPECT_EQ("OnLoadEnd main 200 kovrel://test.page/index.html",
            IndexOf(lines, "OnLoadEnd main", &end));
  IndexOf(lines, "OnLoadingStateChange done", &done);
  // The expected order is created, then loading, load start, load end and done.
  EXPECT_LT(created, loading);
  EXPECT_LT(loading, start);
  EXPECT_LT(start, end);
  EXPECT_LT(end, done);
  EXPECT_TRUE(
      client_->Has("OnAddressChange main kovrel://test.page/index.html"));
  EXPECT_NE("", client_->WaitFor("OnTitleChange Start page"));
  EXPECT_NE("", client_->WaitFor("OnConsoleMessage 2 script ran "
                                 "@kovrel://test.page/app.js:1"));
  EXPECT_EQ("kovrel://test.page/index.html",
            browser->GetMainFrame()->GetURL().ToString());
  EXPECT_TRUE(browser->GetMainFrame()->IsMain());
  EXPECT_TRUE(client_->all_on_ui_thread());
  ExpectNoMappedUrls();

  // The host arrived lower-cased, the relative script resolved under the
  // custom scheme, and no handler ran on the UI thread.
  std::vector<ServedRequest> served = ServedRequests();
  ASSERT_LE(2u, served.size());  // then perhaps the page's icon
  EXPECT_EQ("kovrel://test.page/index.html", served[0].url);
  // An empty initiator marks a load the application started rather than the page.
  EXPECT_EQ("", served[0].initiator);  // started by the application
  EXPECT_EQ("kovrel://test.page/app.js", served[1].url);
  EXPECT_EQ("kovrel://test.page/index.html", served[1].initiator);
  for (const ServedRequest& r : served)
    EXPECT_FALSE(r.on_ui_thread) << r.url;
}

// The script host is mixed case while the image host is lower case, and both are absolute URLs
// under the custom scheme.
TEST_F(BrowserEngineTest, AbsoluteCustomSchemeSubresourcesAndLinksLoad) {
  SetTestPage("/abs.html", "text/html",
              "<html><body><script src=\"kovrel://Other.Host/lib.js\">"
              "</script><img id=i src=\"kovrel://other.host/pic.png\" "
              "onload=\"console.log('image loaded')\" "
              "onerror=\"console.log('image failed')\"></body></html>");
  SetTestPage("/lib.js", "text/html", "console.log('absolute script ran');");
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
      0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
      0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
      0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0,
      0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00,
      0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // The bytes are served as image/png, so the image's onload handler logs success.
  SetTestPage("/pic.png", "image/png",
              std::string(reinterpret_cast<const char*>(kPng), sizeof(kPng)));
  SetTestPage("/next.html", "text/html", "<html><body>next</body></html>");
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, "kovrel://test.page/abs.html");
  ASSERT_TRUE(browser);
  EXPECT_NE("", client_->WaitFor("OnConsoleMessage 2 absolute script ran"));
  EXPECT_NE("", client_->WaitFor("OnConsoleMessage 2 image loaded"));
  // A script navigation to an absolute custom-scheme URL.
  browser->GetMainFrame()->ExecuteJavaScript(
      "location.href = 'kovrel://Test.Page/next.html'", "", 0);
  EXPECT_NE(
      "", client_->WaitFor("OnLoadEnd main 200 kovrel://test.page/next.html"));
  ExpectNoMappedUrls();
}

TEST_F(BrowserEngineTest, UnknownHostReportsNameNotResolved) {
  // An empty URL creates a browser with nothing loaded. The load that follows is the only one
  // recorded.
  CefRefPtr<CefBrowser> browser = CreateTestBrowser(client_, "");
  ASSERT_TRUE(browser);
  browser->GetMainFrame()->LoadURL("http://no-such-host.invalid/page");
  // -105 is the name-not-resolved error this test expects.
  EXPECT_EQ("OnLoadError -105 http://no-such-host.invalid/page",
            client_->WaitFor("OnLoadError"));
}

TEST_F(BrowserEngineTest, CustomSchemeRequestRefusedByItsHandlerFails) {
  CefRefPtr<CefBrowser> browser = CreateTestBrowser(client_, "");
  ASSERT_TRUE(browser);
  // No test page was set for missing.html.
  browser->GetMainFrame()->LoadURL("kovrel://test.page/missing.html");
  // The handler refused it in Open: the request is cancelled.
  std::string error = client_->WaitFor("OnLoadError");
  EXPECT_EQ("OnLoadError -3 kovrel://test.page/missing.html", error);
  ExpectNoMappedUrls();
}

// FNV-1a over every byte, as the page computes it below.
uint32_t Fnv1a(const std::string& bytes) {
  // This seed is the same value as the page's 0x811c9dc5.
  uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) {
    hash ^= c;
    // Unsigned overflow wraps modulo 2^32, as Math.imul followed by >>> 0 does on the page.
    hash *= 16777619u;
  }
  return hash;
}

TEST_F(BrowserEngineTest, ThirtyMegabyteBodyArrivesByteForByte) {
  // 30 << 20 is 31,457,280 bytes.
  std::string big(30u << 20, '\0');
  uint32_t state = 12345;
  for (char& c : big) {
    // A fixed linear congruential sequence seeded with 12345 gives the same bytes on every run.
    // Each byte is the state's top eight bits.
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  SetTestPage("/big.bin", "application/octet-stream", big);
  SetTestPage("/big.html", "text/html", "<html><body>big</body></html>");
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, "kovrel://test.page/big.html");
  ASSERT_TRUE(browser);
  ASSERT_NE("", client_->WaitFor("OnLoadingStateChange done"));
  browser->GetMainFrame()->ExecuteJavaScript(
      "fetch('big.bin').then(r => r.arrayBuffer()).then(b => {"
      "  const a = new Uint8Array(b); let h = 0x811c9dc5;"
      "  for (let i = 0; i < a.length; i++) {"
      "    h ^= a[i]; h = Math.imul(h, 16777619) >>> 0; }"
      "  console.log('digest ' + a.length + ' ' + h); })"
      ".catch(e => console.log('digest failed ' + e));",
      "", 0);
  // The long timeout allows for transferring and hashing 30 MB in page script.
  std::string line = client_->WaitFor("OnConsoleMessage 2 digest", 120000);
  // The page's length and hash must equal the C++ length and hash of the same bytes.
  EXPECT_NE(std::string::npos,
            line.find("digest " + std::to_string(big.size()) + " " +
                      std::to_string(Fnv1a(big))))
      << line;
}

// Keeps the one string the frame hands over and wakes Wait. Wait gives up after 20 seconds with
// "<no answer>". done_ is never reset, so each visitor serves one request.
class TextVisitor : public CefStringVisitor {
 public:
  void Visit(const CefString& string) override {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = string.ToString();
    done_ = true;
    cv_.notify_all();
  }
  std::string Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; });
    return done_ ? text_ : "<no answer>";
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::string text_;
  bool done_ = false;
  IMPLEMENT_REFCOUNTING(TextVisitor);
};

TEST_F(BrowserEngineTest, ScriptSourceAndTextOfTheMainFrame) {
  SetTestPage("/text.html", "text/html",
              "<!DOCTYPE html><html><body><p id=p>before</p></body></html>");
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, "kovrel://test.page/text.html");
  ASSERT_TRUE(browser);
  ASSERT_NE("", client_->WaitFor("OnLoadingStateChange done"));
  CefRefPtr<CefFrame> frame = browser->GetMainFrame();
  frame->ExecuteJavaScript(
      "document.getElementById('p').textContent = 'after';",
      "kovrel://test.page/inline.js", 1);
  CefRefPtr<TextVisitor> text = new TextVisitor();
  frame->GetText(text);
  EXPECT_EQ("after", text->Wait());
  CefRefPtr<TextVisitor> source = new TextVisitor();
  frame->GetSource(source);
  std::string html = source->Wait();
  // The source must start with the doctype, and the serialised element quotes its id attribute.
  EXPECT_EQ(0u, html.find("<!DOCTYPE html>")) << html;
  EXPECT_NE(std::string::npos, html.find("<p id=\"p\">after</p>")) << html;
  EXPECT_EQ("2", Evaluate(browser, "1 + 1"));
}

TEST_F(BrowserEngineTest, OnBeforeBrowseCanCancelANavigation) {
  SetTestPage("/a.html", "text/html", "<html><body>a</body></html>");
  SetTestPage("/b.html", "text/html", "<html><body>b</body></html>");
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, "kovrel://test.page/a.html");
  ASSERT_TRUE(browser);
  ASSERT_NE("", client_->WaitFor("OnLoadEnd main"));
  // The cancel target is set before the navigation starts.
  client_->set_cancel_navigation_to("kovrel://test.page/b.html");
  // Clearing the list makes any request for b.html that reached the scheme handler show up below.
  ClearServedRequests();
  browser->GetMainFrame()->ExecuteJavaScript("location.href = 'b.html';", "",
                                             0);
  EXPECT_EQ("OnLoadError -3 kovrel://test.page/b.html",
            client_->WaitFor("OnLoadError"));
  EXPECT_TRUE(client_->Has("OnBeforeBrowse kovrel://test.page/b.html"));
  for (const ServedRequest& r : ServedRequests())
    EXPECT_EQ(std::string::npos, r.url.find("b.html")) << r.url;
  // After the cancelled navigation, the frame still shows the first page.
  EXPECT_EQ("kovrel://test.page/a.html",
            browser->GetMainFrame()->GetURL().ToString());
}

TEST_F(BrowserEngineTest, CloseSequenceRespectsThePagesUnloadHandler) {
  SetTestPage("/stay.html", "text/html",
              "<html><body><script>window.onbeforeunload = function(e) {"
              "e.preventDefault(); e.returnValue = 'stay'; return 'stay'; };"
              "</script><input id=i></body></html>");
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, "kovrel://test.page/stay.html");
  ASSERT_TRUE(browser);
  ASSERT_NE("", client_->WaitFor("OnLoadingStateChange done"));
  // Unload dialogs need the user to have touched the page.
  CefMouseEvent click;
  // The click lands at (5, 5), as a press followed by a release, one click each.
  click.x = 5;
  click.y = 5;
  browser->GetHost()->SendMouseClickEvent(click, MBT_LEFT, false, 1);
  browser->GetHost()->SendMouseClickEvent(click, MBT_LEFT, true, 1);
  // This script round trip runs after the clicks, before the close starts.
  Evaluate(browser, "'clicked'");

  // The first close meets a refused unload dialog, so the browser must stay alive and DoClose must
  // not run.
  client_->set_allow_unload(false);
  browser->GetHost()->CloseBrowser(false);
  ASSERT_NE("", client_->WaitFor("OnBeforeUnloadDialog refuse"));
  EXPECT_EQ("1", Evaluate(browser, "1"));  // still alive
  EXPECT_FALSE(client_->Has("DoClose"));

  // The second close is allowed and must go through the dialog, then DoClose, then OnBeforeClose,
  // in that order.
  client_->set_allow_unload(true);
  browser->GetHost()->CloseBrowser(false);
  ASSERT_NE("", client_->WaitFor("OnBeforeClose"));
  std::vector<std::string> lines = client_->Lines();
  size_t allow, do_close, before_close;
  IndexOf(lines, "OnBeforeUnloadDialog allow", &allow);
  IndexOf(lines, "DoClose", &do_close);
  IndexOf(lines, "OnBeforeClose", &before_close);
  EXPECT_LT(allow, do_close);
  EXPECT_LT(do_close, before_close);
  // Once closed, the main frame is no longer valid.
  EXPECT_FALSE(browser->GetMainFrame()->IsValid());
}

}  // namespace
}  // namespace enginetest
