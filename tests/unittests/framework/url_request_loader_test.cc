// What a URL request reads off a response's headers, and how its own
// headers replace the browser's.

#include <string>

#include "engine/network/url_request_loader.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using Headers = URLRequestLoader::Headers;

// Each case gives headers and the length ExpectedBodyLength must return, with -1 meaning unknown.
// A missing, empty, non-numeric or negative value gives -1, and so does a non-identity
// Content-Encoding. The header name matches in any case.
TEST(UrlRequestLoaderTest, ExpectedBodyLengthFromTheHeaders) {
  struct Case {
    Headers headers;
    long long expected;
  } cases[] = {
      {{{"Content-Length", "1234"}}, 1234},
      {{{"content-length", "0"}}, 0},
      {{}, -1},
      {{{"Content-Length", ""}}, -1},
      {{{"Content-Length", "12x"}}, -1},
      {{{"Content-Length", "-5"}}, -1},
      // The body is read decompressed: the wire length says nothing of it.
      {{{"Content-Length", "100"}, {"Content-Encoding", "gzip"}}, -1},
      {{{"Content-Length", "100"}, {"Content-Encoding", "identity"}}, 100},
  };
  for (const Case& c : cases) {
    // The trace labels a case by its first header value, or "none" when there are no headers.
    SCOPED_TRACE(c.headers.empty() ? "none" : c.headers[0].second);
    EXPECT_EQ(c.expected, ExpectedBodyLength(c.headers));
  }
}

TEST(UrlRequestLoaderTest, OnlyRedirectsWithALocationAreFollowed) {
  const Headers to = {{"location", "/next"}};
  const Headers nowhere = {{"Content-Type", "text/html"}};
  // Each of these redirect codes is followed only when a location header is present, here spelled
  // in lower case.
  for (int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    EXPECT_TRUE(IsFollowedRedirect(status, to));
    EXPECT_FALSE(IsFollowedRedirect(status, nowhere));
  }
  for (int status : {200, 204, 300, 304, 401, 404, 500})
    EXPECT_FALSE(IsFollowedRedirect(status, to)) << status;
}

TEST(UrlRequestLoaderTest, RequestHeadersReplaceTheBrowsersByName) {
  const Headers browser = {
      {"Accept", "text/html"}, {"Cookie", "a=1"}, {"User-Agent", "Chromium"}};
  // The lower-case "accept" replaces the browser's "Accept". Kept browser headers come first in
  // their order, then every own header in its order.
  const Headers own = {{"accept", "application/json"},
                       {"Content-Type", "text/plain"}};
  const Headers merged = MergeHeaders(browser, own);
  EXPECT_EQ((Headers{{"Cookie", "a=1"},
                     {"User-Agent", "Chromium"},
                     {"accept", "application/json"},
                     {"Content-Type", "text/plain"}}),
            merged);
  // With no own headers, the browser's list comes back unchanged.
  EXPECT_EQ(browser, MergeHeaders(browser, {}));
}

}  // namespace
}  // namespace engine
