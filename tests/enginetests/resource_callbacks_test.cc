// A resource request handler follows its requests to the end: it hears of
// redirects (and may change where they go), of responses, and of the end
// with the status and the body's size, each on the IO thread.

#include <memory>
#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_resource_request_handler.h"
#include "include/cef_task.h"
#include "loopback_http_server.h"

namespace enginetest {
namespace {

// Records each resource callback as one text line the tests wait for, and checks that each runs on
// the IO thread; one instance is both the client and the handler for every request.
class ResourceClient : public RecordingClient,
                       public CefResourceRequestHandler {
 public:
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      bool is_navigation,
      bool is_download,
      const CefString& request_initiator,
      bool& disable_default_handling) override {
    // Returning itself for every request, navigation or not, sends the callbacks of every load to
    // this one object, so all records land in one log.
    return this;
  }

  void OnResourceRedirect(CefRefPtr<CefBrowser> browser,
                          CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefRequest> request,
                          CefRefPtr<CefResponse> response,
                          CefString& new_url) override {
    CheckThread();
    // The record holds the redirecting response's status and the URL before and after; new_url
    // arrives holding the target the redirect names, e.g. "OnResourceRedirect 302 .../redirect ->
    // .../target" for the server below.
    Record("OnResourceRedirect " + std::to_string(response->GetStatus()) + " " +
           request->GetURL().ToString() + " -> " + new_url.ToString());
    // An empty redirect_to_ keeps the server's target; otherwise the load goes to redirect_to_
    // instead, and the original target is never requested.
    if (!redirect_to_.empty())
      new_url = redirect_to_;
  }
  bool OnResourceResponse(CefRefPtr<CefBrowser> browser,
                          CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefRequest> request,
                          CefRefPtr<CefResponse> response) override {
    CheckThread();
    Record("OnResourceResponse " + std::to_string(response->GetStatus()) + " " +
           request->GetURL().ToString());
    // Returning false lets the load go on with the request unchanged.
    return false;
  }
  void OnResourceLoadComplete(CefRefPtr<CefBrowser> browser,
                              CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefRequest> request,
                              CefRefPtr<CefResponse> response,
                              URLRequestStatus status,
                              int64 received_content_length) override {
    CheckThread();
    // Fields are the status value, the HTTP status and the received body bytes, then the URL; a
    // load that never got a response shows 0 for both numbers, as the failed-load test expects.
    Record("OnResourceLoadComplete " + std::to_string(status) + " " +
           std::to_string(response->GetStatus()) + " " +
           std::to_string(received_content_length) + " " +
           request->GetURL().ToString());
  }

  // Must be set before the browser starts loading, since OnResourceRedirect reads it on the IO
  // thread.
  void set_redirect_to(const std::string& url) { redirect_to_ = url; }

 private:
  void CheckThread() {
    // A callback off the IO thread leaves this marker, which the first test requires to be absent.
    if (!CefCurrentlyOn(TID_IO))
      Record("off the IO thread");
  }
  std::string redirect_to_;
};

// Exact length of every body the fallback branch of the server sends, so the completion record can
// be matched to the byte.
const size_t kBodySize = 1500;

class ResourceCallbacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    server_ = std::make_unique<LoopbackHttpServer>([](const HttpRequest& r) {
      HttpResponse response;
      // A relative Location: the browser resolves /target against the server's URL, which is the
      // full URL the test expects in new_url.
      if (r.path == "/redirect") {
        response.status = 302;
        response.reason = "Found";
        response.headers = {{"Location", "/target"}};
        return response;
      }
      if (r.path == "/missing") {
        response.status = 404;
        response.reason = "Not Found";
        response.headers = {{"Content-Type", "text/html"}};
        // 17 bytes, matched literally in the 404 test's completion record.
        response.body = "<html>gone</html>";
        return response;
      }
      response.headers = {{"Content-Type", "text/html"}};
      response.body = "<html><body>" + r.path + "<!--" +
                      std::string(kBodySize, 'x') + "--></body></html>";
      // The text built above is longer than kBodySize (1500 x's plus the markup), so resize cuts
      // it to exactly 1500 bytes whatever the path.
      response.body.resize(kBodySize);
      return response;
    });
    ASSERT_TRUE(server_->Start());
    // A fresh client per test keeps recorded lines and redirect_to_ from carrying over between
    // tests.
    client_ = new ResourceClient();
  }
  void TearDown() override {
    CloseTestBrowser(client_);
    server_->Stop();
  }

  std::unique_ptr<LoopbackHttpServer> server_;
  CefRefPtr<ResourceClient> client_;
};

TEST_F(ResourceCallbacksTest, RedirectResponseAndCompletionOfANetworkLoad) {
  ASSERT_TRUE(CreateTestBrowser(client_, server_->Url("/redirect")));
  const std::string target = server_->Url("/target");
  // The 302 on /redirect produces this record, with new_url already resolved to the full /target
  // URL.
  EXPECT_NE("", client_->WaitFor("OnResourceRedirect 302 " +
                                 server_->Url("/redirect") + " -> " + target));
  EXPECT_NE("", client_->WaitFor("OnResourceResponse 200 " + target));
  // Success (1), the HTTP status and the body's bytes.
  EXPECT_NE("", client_->WaitFor("OnResourceLoadComplete 1 200 " +
                                 std::to_string(kBodySize) + " " + target));
  // The main frame's load end shows the navigation finished on the redirected URL.
  EXPECT_NE("", client_->WaitFor("OnLoadEnd main 200 " + target));
  EXPECT_FALSE(client_->Has("off the IO thread"));
}

TEST_F(ResourceCallbacksTest, TheHandlerCanSendARedirectElsewhere) {
  const std::string changed = server_->Url("/changed");
  client_->set_redirect_to(changed);
  ASSERT_TRUE(CreateTestBrowser(client_, server_->Url("/redirect")));
  // The main frame ends on the changed URL, which the server's fallback branch answers with 200.
  EXPECT_NE("", client_->WaitFor("OnLoadEnd main 200 " + changed));
  bool saw_target = false;
  // Scans every request the server logged; a single hit on /target fails the test.
  for (const HttpRequest& r : server_->Requests())
    saw_target = saw_target || r.path == "/target";
  EXPECT_FALSE(saw_target);
}

TEST_F(ResourceCallbacksTest, AnErrorStatusStillCompletesTheLoad) {
  ASSERT_TRUE(CreateTestBrowser(client_, server_->Url("/missing")));
  EXPECT_NE("", client_->WaitFor("OnResourceResponse 404 " +
                                 server_->Url("/missing")));
  EXPECT_NE("", client_->WaitFor("OnResourceLoadComplete 1 404 17 " +
                                 server_->Url("/missing")));
}

TEST_F(ResourceCallbacksTest, AFailedLoadCompletesAsFailed) {
  // Nothing listens there once the server has stopped.
  const std::string url = server_->Url("/gone");
  // The URL keeps the port the server had, so the browser connects where nothing listens.
  server_->Stop();
  ASSERT_TRUE(CreateTestBrowser(client_, url));
  // Failed (4), no response.
  EXPECT_NE("", client_->WaitFor("OnResourceLoadComplete 4 0 0 " + url));
}

}  // namespace
}  // namespace enginetest
