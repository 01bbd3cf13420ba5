// URL parts, base64 and URI escaping, as the application uses them for
// certificate pages, data URLs and page queries.

#include <string>

#include "gtest/gtest.h"
#include "include/cef_parser.h"

namespace {

// The scheme and host come back lower-cased, while user and password keep their case, and url must
// equal the input as given. A custom scheme gets a host, a root path and an origin ending in a
// slash. An IPv6 host keeps its brackets. A data: URL has neither host nor origin and keeps all
// after the colon as path. The query ends at the first '#', so a later '?' stays in the fragment.
TEST(ParserTest, ParseURLSplitsEveryPart) {
  const struct {
    const char* url;
    const char* scheme;
    const char* user;
    const char* password;
    const char* host;
    const char* port;
    const char* origin;
    const char* path;
    const char* query;
    const char* fragment;
  } kCases[] = {
      {"HTTPS://User:Pw@Example.COM:8443/a/b.html?x=1&y=2#top", "https", "User",
       "Pw", "example.com", "8443", "https://example.com:8443/", "/a/b.html",
       "x=1&y=2", "top"},
      {"kovrel://index.html", "kovrel", "", "", "index.html", "",
       "kovrel://index.html/", "/", "", ""},
      {"http://[::1]:8080/p", "http", "", "", "[::1]", "8080",
       "http://[::1]:8080/", "/p", "", ""},
      {"http://[::1]/p", "http", "", "", "[::1]", "", "http://[::1]/", "/p", "",
       ""},
      {"data:text/html;base64,PGI+", "data", "", "", "", "", "",
       "text/html;base64,PGI+", "", ""},
      {"file:///C:/dir/file.txt", "file", "", "", "", "", "file:///",
       "/C:/dir/file.txt", "", ""},
      {"http://h/p?q#f?g", "http", "", "", "h", "", "http://h/", "/p", "q",
       "f?g"},
  };
  for (const auto& c : kCases) {
    // Names the URL in any failure, since one test runs every row.
    SCOPED_TRACE(c.url);
    CefURLParts parts;
    ASSERT_TRUE(CefParseURL(c.url, parts));
    EXPECT_EQ(c.url, parts.url.ToString());
    EXPECT_EQ(c.scheme, parts.scheme.ToString());
    EXPECT_EQ(c.user, parts.username.ToString());
    EXPECT_EQ(c.password, parts.password.ToString());
    EXPECT_EQ(c.host, parts.host.ToString());
    EXPECT_EQ(c.port, parts.port.ToString());
    EXPECT_EQ(c.origin, parts.origin.ToString());
    EXPECT_EQ(c.path, parts.path.ToString());
    EXPECT_EQ(c.query, parts.query.ToString());
    EXPECT_EQ(c.fragment, parts.fragment.ToString());
  }
}

// The refused inputs are an empty string, no scheme, a scheme starting with a digit or holding a
// space, an empty host with or without a port, a port that is not all digits, and an empty scheme.
TEST(ParserTest, ParseURLRefusesWhatIsNotAURLAndLeavesThePartsAlone) {
  for (const char* url :
       {"", "no scheme here", "1http://x/", "ht tp://x/", "http://",
        "http://:80/", "http://host:8x/", "://host/"}) {
    SCOPED_TRACE(url);
    CefURLParts parts;
    // The sentinel shows that a refused parse writes no part.
    parts.host = "untouched";
    EXPECT_FALSE(CefParseURL(url, parts));
    EXPECT_EQ("untouched", parts.host.ToString());
  }
}

TEST(ParserTest, CreateURLJoinsPartsAndRoundTrips) {
  CefURLParts parts;
  parts.scheme = "https";
  parts.username = "u";
  parts.password = "p";
  parts.host = "example.com";
  parts.port = "444";
  parts.path = "dir/page";  // a missing leading slash is added
  parts.query = "a=b";
  parts.fragment = "f";
  CefString url;
  ASSERT_TRUE(CefCreateURL(parts, url));
  EXPECT_EQ("https://u:p@example.com:444/dir/page?a=b#f", url.ToString());

  // Parsing the built URL gives the path back with the slash that was added.
  CefURLParts back;
  ASSERT_TRUE(CefParseURL(url, back));
  EXPECT_EQ("example.com", back.host.ToString());
  EXPECT_EQ("/dir/page", back.path.ToString());

  // Without scheme and host the whole URL is used, if it is one.
  CefURLParts whole;
  whole.url = "about:blank";
  ASSERT_TRUE(CefCreateURL(whole, url));
  EXPECT_EQ("about:blank", url.ToString());
  whole.url = "not a url";
  EXPECT_FALSE(CefCreateURL(whole, url));
  // Default parts have no scheme, host or url, so nothing can be built.
  EXPECT_FALSE(CefCreateURL(CefURLParts(), url));
}

// Output length is always a multiple of four: one leftover byte gives two '=' and two give one, as
// "f" and "fo" show.
TEST(ParserTest, Base64EncodeMatchesTheStandardVectors) {
  const struct {
    std::string in;
    const char* out;
  } kCases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xff\xfe", 3), "AP/+"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.out);
    // Data and size are passed apart, so the zero byte in the last row is encoded rather than
    // ending the input; that string is built with length 3 for the same reason.
    EXPECT_EQ(c.out, CefBase64Encode(c.in.data(), c.in.size()).ToString());
  }
}

// Besides letters, digits and -_.~, the characters !*'() pass unescaped. With plus set, a space
// becomes '+' and a literal '+' becomes %2B, so decoding can tell them apart. Each byte of a
// multi-byte character is escaped on its own.
TEST(ParserTest, URIEncodeEscapesAllButTheUnreservedAndDecodeReverses) {
  const struct {
    const char* text;
    bool plus;
    const char* encoded;
  } kCases[] = {
      {"a-z_A.Z~0!9*'()", false, "a-z_A.Z~0!9*'()"},
      {"a b&c=d/e?f#g%", false, "a%20b%26c%3Dd%2Fe%3Ff%23g%25"},
      {"a b", true, "a+b"},
      {"a+b", true, "a%2Bb"},
      {"C:\\Users\\r\xc3\xa9my", false, "C%3A%5CUsers%5Cr%C3%A9my"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.encoded, CefURIEncode(c.text, c.plus).ToString());
    // Decoding with the same flag must give back the original text.
    EXPECT_EQ(c.text, CefURIDecode(c.encoded, c.plus).ToString());
  }
  // Malformed escapes stay as they are.
  EXPECT_EQ("100% %zz %4", CefURIDecode("100% %zz %4", false).ToString());
  // Without the plus flag, '+' is not read as a space.
  EXPECT_EQ("a+b", CefURIDecode("a+b", false).ToString());
}

}  // namespace
