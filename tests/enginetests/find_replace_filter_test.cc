// The application's find-and-replace response filter on a body streamed
// from a real server, with a marker lying across the engine's chunk border.

#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_resource_request_handler.h"
#include "loopback_http_server.h"
#include "tests/kovrel/browser/response_filters.h"

namespace enginetest {
namespace {

class FilteringClient : public RecordingClient,
                        public CefResourceRequestHandler {
 public:
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser>,
      CefRefPtr<CefFrame>,
      CefRefPtr<CefRequest>,
      bool,
      bool,
      const CefString&,
      bool&) override {
    return this;
  }
  CefRefPtr<CefResponseFilter> GetResourceResponseFilter(
      CefRefPtr<CefBrowser>,
      CefRefPtr<CefFrame>,
      CefRefPtr<CefRequest> request,
      CefRefPtr<CefResponse>) override {
    if (request->GetURL().ToString().find("/filtered") == std::string::npos)
      return nullptr;
    return new client::response_filters::FindReplaceFilter();
  }
};

TEST(FindReplaceFilterEngineTest, MarkerAcrossTheChunkBorderIsReplaced) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  // The engine hands bodies to filters in 64 KiB pieces; the second marker
  // starts a few bytes before the first border.
  std::string body = "<html><body><p id=a>REPLACE_THIS_STRING</p><!--";
  const std::string before_second = "--><p id=b>";
  body += std::string(65536 - 7 - before_second.size() - body.size(), 'x');
  body += before_second;
  ASSERT_EQ(65536u - 7, body.size());
  body += "REPLACE_THIS_STRING</p></body></html>";
  LoopbackHttpServer server([&](const HttpRequest&) {
    HttpResponse response;
    response.headers = {{"Content-Type", "text/html"}};
    response.body = body;
    return response;
  });
  ASSERT_TRUE(server.Start());

  CefRefPtr<FilteringClient> client = new FilteringClient();
  ASSERT_TRUE(CreateTestBrowser(client.get(), server.Url("/filtered.html")));
  ASSERT_NE("", client->WaitFor("OnLoadEnd main"));
  CefRefPtr<CefBrowser> browser = client->browser();
  EXPECT_EQ("1. This is the replaced string!",
            Evaluate(browser, "document.getElementById('a').textContent"));
  EXPECT_EQ("2. This is the replaced string!",
            Evaluate(browser, "document.getElementById('b').textContent"));
  CloseTestBrowser(client.get());
}

}  // namespace
}  // namespace enginetest
