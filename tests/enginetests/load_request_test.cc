// LoadRequest sends the application's method, headers and body to the
// server, as a form post would; a later plain load is a GET again.

#include <memory>
#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_request.h"
#include "loopback_http_server.h"

namespace enginetest {
namespace {

// Checks that a CefRequest given to LoadRequest reaches a loopback HTTP server with its method,
// headers and body, by comparing the server's recorded HttpRequest with what the test built. The
// fixture starts the framework, then a LoopbackHttpServer whose handler echoes the method and path
// as the page, then a RecordingClient browser that has finished loading /start. WaitForRequest
// polls the list of requests that the server's worker threads fill. PostRequest builds the form
// post that the first two tests send.
class LoadRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    // The handler echoes "METHOD path" as the body. For example, a POST to /form yields
    // "<html><body>POST /form</body></html>", which the first test reads back as innerText "POST
    // /form".
    server_ = std::make_unique<LoopbackHttpServer>([](const HttpRequest& r) {
      HttpResponse response;
      response.headers = {{"Content-Type", "text/html"}};
      response.body =
          "<html><body>" + r.method + " " + r.path + "</body></html>";
      return response;
    });
    ASSERT_TRUE(server_->Start());
    client_ = new RecordingClient();
    ASSERT_TRUE(CreateTestBrowser(client_, server_->Url("/start")));
    // Every test starts only after this first load has ended.
    ASSERT_NE("",
              client_->WaitFor("OnLoadEnd main 200 " + server_->Url("/start")));
  }
  void TearDown() override {
    // client_ is still null when an assertion earlier in SetUp returned before the browser was
    // made.
    if (client_)
      CloseTestBrowser(client_);
    server_->Stop();
  }

  // The server's record of the first request for |path|, after waiting.
  bool WaitForRequest(const std::string& path, HttpRequest* out) {
    // Polls for up to 200 rounds of 50 ms, about 10 s. It returns the earliest recorded request
    // for |path|, in arrival order.
    for (int i = 0; i < 200; ++i) {
      for (const HttpRequest& r : server_->Requests()) {
        if (r.path == path) {
          *out = r;
          return true;
        }
      }
      Sleep(50);
    }
    return false;
  }

  std::unique_ptr<LoopbackHttpServer> server_;
  CefRefPtr<RecordingClient> client_;
};

// No method is set here; the tests expect a request that carries post data to arrive as POST.
// SetHeaderMap replaces any headers the request had with these two.
CefRefPtr<CefRequest> PostRequest(const std::string& url,
                                  const std::string& body) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
  element->SetToBytes(body.size(), body.data());
  CefRefPtr<CefPostData> post_data = CefPostData::Create();
  post_data->AddElement(element);
  request->SetPostData(post_data);
  CefRequest::HeaderMap headers;
  headers.insert(std::make_pair("X-My-Header", "My Header Value"));
  headers.insert(
      std::make_pair("Content-Type", "application/x-www-form-urlencoded"));
  request->SetHeaderMap(headers);
  return request;
}

TEST_F(LoadRequestTest, PostsTheBodyAndHeadersToTheServer) {
  const std::string url = server_->Url("/form");
  CefRefPtr<CefRequest> request = PostRequest(url, "arg1=val1&arg2=val2");
  client_->browser()->GetMainFrame()->LoadRequest(request);
  // Changes after the call are not what was asked for.
  request->SetURL(server_->Url("/other"));

  HttpRequest seen;
  ASSERT_TRUE(WaitForRequest("/form", &seen));
  EXPECT_EQ("POST", seen.method);
  // Header names are looked up in lower case because the server lowercases them as it parses.
  EXPECT_EQ("My Header Value", seen.headers["x-my-header"]);
  EXPECT_EQ("application/x-www-form-urlencoded", seen.headers["content-type"]);
  EXPECT_EQ("arg1=val1&arg2=val2", seen.body);
  // The browser's own headers stay.
  EXPECT_NE("", seen.headers["user-agent"]);
  EXPECT_NE("", client_->WaitFor("OnLoadEnd main 200 " + url));
  // The page body comes from the echo handler, so this confirms that the page shown is the answer
  // to the POST.
  EXPECT_EQ("POST /form",
            Evaluate(client_->browser(), "document.body.innerText"));
}

TEST_F(LoadRequestTest, APlainLoadAfterwardsIsAGetWithoutBody) {
  client_->browser()->GetMainFrame()->LoadRequest(
      PostRequest(server_->Url("/first"), "x=1"));
  HttpRequest first;
  ASSERT_TRUE(WaitForRequest("/first", &first));
  ASSERT_EQ("POST", first.method);
  ASSERT_NE("",
            client_->WaitFor("OnLoadEnd main 200 " + server_->Url("/first")));

  // A plain URL load in the same frame, used to check that nothing of the earlier request's
  // method, body or headers carries over.
  client_->browser()->GetMainFrame()->LoadURL(server_->Url("/second"));
  HttpRequest second;
  ASSERT_TRUE(WaitForRequest("/second", &second));
  EXPECT_EQ("GET", second.method);
  EXPECT_EQ("", second.body);
  // count is used rather than operator[], which would insert an empty entry.
  EXPECT_EQ(0u, second.headers.count("x-my-header"));
}

TEST_F(LoadRequestTest, AGetRequestKeepsItsHeaders) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(server_->Url("/get"));
  CefRequest::HeaderMap headers;
  headers.insert(std::make_pair("X-Trace", "abc"));
  request->SetHeaderMap(headers);
  // No post data, so the request is expected to go out as GET, still carrying its custom header.
  client_->browser()->GetMainFrame()->LoadRequest(request);

  HttpRequest seen;
  ASSERT_TRUE(WaitForRequest("/get", &seen));
  EXPECT_EQ("GET", seen.method);
  EXPECT_EQ("abc", seen.headers["x-trace"]);
}

}  // namespace
}  // namespace enginetest
