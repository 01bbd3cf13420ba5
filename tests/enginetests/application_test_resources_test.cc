// The application's test origin in a real page: a client whose resource
// request handler hands requests to a resource manager set up as the
// application sets up its own, serving http://tests/ (a host that does not
// resolve) through the framework's request interception.

#include <atomic>
#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_resource_request_handler.h"
#include "include/wrapper/cef_resource_manager.h"
#include "tests/kovrel/browser/test_runner.h"

namespace enginetest {
namespace {

// Acts as its own resource request handler and passes every request to a resource manager that
// holds the test origin's providers, while RecordingClient records the callbacks.
class TestOriginClient : public RecordingClient,
                         public CefResourceRequestHandler {
 public:
  // pages_ is declared before manager_, so it is filled first. SetupTestResources then receives
  // the address of the member copy, not of the argument.
  explicit TestOriginClient(client::test_runner::StringResourceMap pages)
      : pages_(std::move(pages)), manager_(new CefResourceManager()) {
    client::test_runner::SetupTestResources(manager_, &pages_);
  }

  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      bool is_navigation,
      bool is_download,
      const CefString& request_initiator,
      bool& disable_default_handling) override {
    // The same handler is returned for every request, so each one goes through the manager,
    // including navigations and downloads.
    return this;
  }
  ReturnValue OnBeforeResourceLoad(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      CefRefPtr<CefRequestCallback> callback) override {
    // The manager decides whether the load continues now, waits, or is cancelled.
    return manager_->OnBeforeResourceLoad(browser, frame, request, callback);
  }
  CefRefPtr<CefResourceHandler> GetResourceHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request) override {
    // This gives the handler the manager's providers chose, or none.
    return manager_->GetResourceHandler(browser, frame, request);
  }

 private:
  // Read by the manager's providers on the IO thread; fixed before the
  // first request.
  client::test_runner::StringResourceMap pages_;
  // Created in the constructor and shared by both request hooks for the client's whole life.
  CefRefPtr<CefResourceManager> manager_;
  IMPLEMENT_REFCOUNTING(TestOriginClient);
};

// Each test builds its own client with its own page map, so the fixture only makes sure the
// framework is running.
class ApplicationTestResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(EnsureFrameworkRunning()); }
  // client_ is still null when SetUp failed or Open was never reached, and then there is no
  // browser to close.
  void TearDown() override {
    if (client_)
      CloseTestBrowser(client_);
  }

  // This blocks until the main frame reports a 200 load end for exactly this URL. WaitFor yields
  // an empty string on timeout, which fails the expectation.
  CefRefPtr<CefBrowser> Open(const std::string& url,
                             client::test_runner::StringResourceMap pages =
                                 client::test_runner::StringResourceMap()) {
    client_ = new TestOriginClient(std::move(pages));
    CefRefPtr<CefBrowser> browser = CreateTestBrowser(client_.get(), url);
    EXPECT_TRUE(browser);
    EXPECT_NE("", client_->WaitFor("OnLoadEnd main 200 " + url));
    return browser;
  }

  // The settled value of |promise| (a script expression) as text.
  std::string Await(CefRefPtr<CefBrowser> browser, const std::string& promise) {
    // The counter is static, so tokens stay unique across tests and calls. A late line from an
    // earlier call, such as one with "AWAIT0=", cannot match the wait for "AWAIT1=".
    static std::atomic<int> counter{0};
    const std::string token = "AWAIT" + std::to_string(counter++) + "=";
    // Promise.resolve also wraps a plain value. A rejection is logged under the same token with an
    // "error " prefix, so both outcomes end the wait.
    browser->GetMainFrame()->ExecuteJavaScript(
        "Promise.resolve(" + promise + ").then(v => console.log('" + token +
            "' + v), e => console.log('" + token + "error ' + e));",
        "", 0);
    std::string line = client_->WaitFor("OnConsoleMessage 2 " + token);
    // A missing console line becomes this marker, so the test compares it to the expected value
    // instead of failing earlier.
    if (line.empty())
      return "<no answer>";
    // This strips the recorded prefix and the token, so "OnConsoleMessage 2 AWAIT0=abc @src:1"
    // becomes "abc @src:1". The rfind then cuts the " @" suffix. Without that suffix, rfind gives
    // npos and the whole value is kept.
    std::string value =
        line.substr(std::string("OnConsoleMessage 2 ").size() + token.size());
    return value.substr(0, value.rfind(" @"));
  }

  // Shared by Open, Await and TearDown, and replaced on each Open.
  CefRefPtr<TestOriginClient> client_;
};

TEST_F(ApplicationTestResourcesTest, RequestPageDescribesTheRequest) {
  CefRefPtr<CefBrowser> browser = Open("http://tests/request.html");
  ASSERT_TRUE(browser);
  // The request dump's first two text lines hold the URL and the method.
  EXPECT_EQ("URL: http://tests/request.html|Method: GET",
            Evaluate(browser,
                     "document.body.innerText.split('\\n').slice(0, 2)"
                     ".join('|')"));
  // The index must be greater than zero, so the User-Agent header line comes after the dump's
  // opening text.
  EXPECT_EQ("1", Evaluate(browser,
                          "document.body.innerText.indexOf("
                          "'User-Agent: ') > 0 ? 1 : 0"));

  // A posted body comes back as text: the dump's own markup has no element
  // the body brought.
  EXPECT_EQ(
      "Method: POST|0|<i>posted</i>",
      Await(browser,
            "fetch('request', {method: 'POST', body: '<i>posted</i>'})"
            ".then(r => r.text()).then(t => {"
            "  const doc = new DOMParser().parseFromString(t, 'text/html');"
            "  const text = doc.body.textContent;"
            "  return text.split('\\n')[1] + '|' +"
            "      doc.querySelectorAll('i').length + '|' +"
            "      text.split('Bytes: ')[1]; })"));
}

// The stored page is keyed "get_source.html" but requested as get_source. Its title shows the
// stored markup was served.
TEST_F(ApplicationTestResourcesTest, StringPagesShowWhatWasStored) {
  CefRefPtr<CefBrowser> browser =
      Open("http://tests/get_source",
           {{"get_source.html",
             "<html><head><title>Stored source</title></head></html>"}});
  ASSERT_TRUE(browser);
  EXPECT_EQ("Stored source", Evaluate(browser, "document.title"));
  // No page is stored under get_text, so the origin's fallback text is expected.
  EXPECT_EQ("No data available",
            Await(browser,
                  "fetch('get_text').then(r => r.text()).then(t => new "
                  "DOMParser().parseFromString(t, 'text/html').body"
                  ".textContent)"));
}

}  // namespace
}  // namespace enginetest
