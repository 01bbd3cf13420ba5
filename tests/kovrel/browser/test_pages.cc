/*
 * Serves the built-in diagnostic HTML pages from a fixed table of stored byte arrays. GetTestPage
 * looks a page name up in that table. TestPageProvider maps a URL under its origin to a page name
 * and answers the request with that page and a MIME type taken from the name's extension. URLs it
 * cannot map are declined, so the resource manager offers them to the next provider.
 */
#include "tests/kovrel/browser/test_pages.h"

#include "include/cef_parser.h"
#include "include/wrapper/cef_helpers.h"
#include "include/wrapper/cef_stream_resource_handler.h"
#include "stored_content.h"

namespace client {
namespace test_pages {

namespace {

// One stored page: the lookup name, the start of its bytes, and the address of its byte count. The
// count is read only when the page is looked up.
struct StoredPage {
  const char* name;
  const unsigned char* data;
  const size_t* size;
};

const StoredPage kPages[] = {
    {"index.html", stored_content::kTestIndexHtml,
     &stored_content::kTestIndexHtmlSize},
    {"binding.html", stored_content::kTestBindingHtml,
     &stored_content::kTestBindingHtmlSize},
    {"dialogs.html", stored_content::kTestDialogsHtml,
     &stored_content::kTestDialogsHtmlSize},
    {"drm.html", stored_content::kTestDrmHtml,
     &stored_content::kTestDrmHtmlSize},
    {"media_router.html", stored_content::kTestMediaRouterHtml,
     &stored_content::kTestMediaRouterHtmlSize},
    {"preferences.html", stored_content::kTestPreferencesHtml,
     &stored_content::kTestPreferencesHtmlSize},
    {"server.html", stored_content::kTestServerHtml,
     &stored_content::kTestServerHtmlSize},
    {"urlrequest.html", stored_content::kTestUrlRequestHtml,
     &stored_content::kTestUrlRequestHtmlSize},
    {"response_filter.html", stored_content::kTestResponseFilterHtml,
     &stored_content::kTestResponseFilterHtmlSize},
    {"websocket.html", stored_content::kTestWebSocketHtml,
     &stored_content::kTestWebSocketHtmlSize},
    {"window.html", stored_content::kTestWindowHtml,
     &stored_content::kTestWindowHtmlSize},
};

// Resource-manager provider for URLs beginning with origin_. It is created only through
// CreateTestPageProvider.
class TestPageProvider : public CefResourceManager::Provider {
 public:
  explicit TestPageProvider(const std::string& origin) : origin_(origin) {}

  bool OnRequest(scoped_refptr<CefResourceManager::Request> request) override {
    CEF_REQUIRE_IO_THREAD();
    const std::string& url = request->url();
    if (url.compare(0, origin_.size(), origin_) != 0)
      return false;
    // Only the path names a page; a query or fragment is for the page.
    std::string name = url.substr(origin_.size());
    // For example, "binding.html?x=1#top" becomes "binding.html". When there is no '?' or '#',
    // find_first_of returns npos and the whole name is kept.
    name = name.substr(0, name.find_first_of("?#"));
    // The origin itself: the URL filter has made "/" into "/.html".
    if (name.empty() || name == ".html")
      name = "index.html";
    std::string data;
    if (!GetTestPage(name, &data))
      return false;
    const size_t dot = name.rfind('.');
    // All names in kPages contain a dot, so dot is found for any name GetTestPage accepted.
    // "binding.html" passes "html" here.
    std::string mime_type = CefGetMimeType(name.substr(dot + 1));
    if (mime_type.empty())
      mime_type = "application/octet-stream";
    request->Continue(new CefStreamResourceHandler(
        200, "OK", mime_type, CefResponse::HeaderMap(),
        CefStreamReader::CreateForData(const_cast<char*>(data.data()),
                                       data.size())));
    return true;
  }

 private:
  const std::string origin_;
  DISALLOW_COPY_AND_ASSIGN(TestPageProvider);
};

}  // namespace

bool GetTestPage(const std::string& name, std::string* data) {
  // This is a linear scan that stops at the first equal name. On a miss *data is left untouched.
  for (const StoredPage& page : kPages) {
    if (name == page.name) {
      data->assign(reinterpret_cast<const char*>(page.data), *page.size);
      return true;
    }
  }
  return false;
}

CefResourceManager::Provider* CreateTestPageProvider(
    const std::string& origin) {
  // The caller owns the returned provider. SetupTestResources hands it straight to AddProvider.
  return new TestPageProvider(origin);
}

}  // namespace test_pages
}  // namespace client
