/*
 * Checks the text helpers directly, without the framework running. They are ErrorCodeName's lookup
 * table, MakeDataUri's Base64 and percent escaping, and AddHtmlExtension's rewriting of bare
 * test-origin paths. Also covered are the host checks of IsTestUrl and IsTestOrigin,
 * DescribeRequest's plain-text rendering, and ParsePromptAnswer and PromptScript, which carry a
 * prompt's answer back as a query.
 */
#include <string>

#include "gtest/gtest.h"
#include "include/cef_request.h"
#include "tests/kovrel/browser/prompt_query_handler.h"
#include "tests/kovrel/browser/test_runner.h"

namespace client {
namespace test_runner {
namespace {

TEST(TestRunnerErrorCodeNameTest, NamesListedCodesAndNothingElse) {
  const struct {
    int code;
    const char* name;
  } kCases[] = {
      {0, "ERR_NONE"},
      {-2, "ERR_FAILED"},
      {-3, "ERR_ABORTED"},
      {-11, "ERR_NOT_IMPLEMENTED"},
      {-105, "ERR_NAME_NOT_RESOLVED"},
      {-114, "ERR_SSL_RENEGOTIATION_REQUESTED"},
      {-207, "ERR_CERT_INVALID"},
      {-219, "ERR_CERT_END"},
      {-302, "ERR_UNKNOWN_URL_SCHEME"},
      {-325, "ERR_RESPONSE_HEADERS_TOO_BIG"},
      {-400, "ERR_CACHE_MISS"},
      {-501, "ERR_INSECURE_RESPONSE"},
      // Real codes the table leaves out, and codes that do not exist.
      {-1, "UNKNOWN"},
      {-12, "UNKNOWN"},
      {-218, "UNKNOWN"},
      {-208, "UNKNOWN"},
      {1, "UNKNOWN"},
      {-100000, "UNKNOWN"},
  };
  // The code is streamed with each failure, so the case that failed can be identified.
  for (const auto& c : kCases)
    EXPECT_EQ(c.name, ErrorCodeName(c.code)) << c.code;
}

TEST(TestRunnerMakeDataUriTest, EncodesBase64AndEscapesItsSpecialCharacters) {
  EXPECT_EQ("data:text/html;base64,PGI%2BaGk8L2I%2B",
            MakeDataUri("<b>hi</b>", "text/html"));
  // Padding and "/" are escaped too, so the URL survives any parser.
  EXPECT_EQ("data:text/plain;base64,Pz8%2F", MakeDataUri("???", "text/plain"));
  // A one-byte input needs two padding characters, and each comes out as %3D.
  EXPECT_EQ("data:text/plain;base64,YQ%3D%3D", MakeDataUri("a", "text/plain"));
  // Empty input yields the prefix with no payload.
  EXPECT_EQ("data:text/html;base64,", MakeDataUri("", "text/html"));
}

TEST(TestRunnerMakeDataUriTest, KeepsUtf8Bytes) {
  // "é" is C3 A9 in UTF-8.
  EXPECT_EQ("data:text/plain;base64,w6k%3D",
            MakeDataUri("\xC3\xA9", "text/plain"));
}

TEST(TestRunnerAddHtmlExtensionTest, AppendsOnlyToBareTestOriginPaths) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"http://tests/request", "http://tests/request.html"},
      {"http://tests/dir/page?a=1&b=2", "http://tests/dir/page.html?a=1&b=2"},
      {"http://tests/page#top", "http://tests/page.html#top"},
      // The query wins over a "#" inside it.
      {"http://tests/page?x=#y", "http://tests/page.html?x=#y"},
      {"http://tests/request.html", "http://tests/request.html"},
      {"http://tests/script.js?v=1", "http://tests/script.js?v=1"},
      // A dot in an earlier segment does not count.
      {"http://tests/v1.2/page", "http://tests/v1.2/page.html"},
      {"http://tests/", "http://tests/.html"},
      {"http://other/request", "http://other/request"},
      {"kovrel://index", "kovrel://index"},
      {"https://tests/request", "https://tests/request"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(c.out, AddHtmlExtension(c.in)) << c.in;
}

TEST(TestRunnerIsTestUrlTest, HostMustBeTestsOrLocalhostAndPathMustMatch) {
  const struct {
    const char* url;
    bool expected;
  } kCases[] = {
      {"http://tests/window", true},
      {"http://tests/window.html?x=1", true},
      {"http://localhost:8080/window", true},
      {"HTTP://TESTS/window", true},
      {"http://tests/Window", false},
      {"http://tests/other", false},
      {"http://tests.example.com/window", false},
      {"http://example.com/window", false},
      {"kovrel://index.html", false},
      {"not a url", false},
      {"", false},
  };
  // Scheme and host match in any case, but the path compare is case-sensitive. A .html suffix with
  // a query still matches, and localhost may carry a port.
  for (const auto& c : kCases)
    EXPECT_EQ(c.expected, IsTestUrl(c.url, "/window")) << c.url;
}

TEST(TestRunnerIsTestOriginTest, ExactHostsOnPlainHttp) {
  const struct {
    const char* origin;
    bool allowed;
  } kCases[] = {
      {"http://tests", true},
      {"http://localhost", true},
      {"http://localhost:8080", true},
      {"http://tests.example.com", false},
      {"http://localhost.attacker.net", false},
      {"http://testsite", false},
      {"https://tests", false},
      {"http://user@tests", false},
      {"null", false},
      {"", false},
  };
  // Only plain http with host tests or localhost passes, localhost also with a port. https, user
  // info, longer hosts, null and empty are refused.
  for (const auto& c : kCases)
    EXPECT_EQ(c.allowed, IsTestOrigin(c.origin)) << c.origin;
}

TEST(TestRunnerDescribeRequestTest, GetWithoutHeadersOrBody) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://tests/request.html");
  // With no headers and no post data, the Headers and Post Data sections are left out entirely.
  EXPECT_EQ("URL: http://tests/request.html\nMethod: GET",
            DescribeRequest(request));
}

TEST(TestRunnerDescribeRequestTest, HeadersAndEveryKindOfBodyElement) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://tests/request.html");
  CefRequest::HeaderMap headers;
  headers.insert(std::make_pair("X-My-Header", "My Header Value"));
  request->SetHeaderMap(headers);

  CefRefPtr<CefPostData> post_data = CefPostData::Create();
  CefRefPtr<CefPostDataElement> bytes = CefPostDataElement::Create();
  const std::string body = "arg1=val1&arg2=val2";
  bytes->SetToBytes(body.size(), body.data());
  post_data->AddElement(bytes);
  CefRefPtr<CefPostDataElement> empty_bytes = CefPostDataElement::Create();
  empty_bytes->SetToBytes(0, nullptr);
  post_data->AddElement(empty_bytes);
  CefRefPtr<CefPostDataElement> file = CefPostDataElement::Create();
  file->SetToFile("C:\\upload.bin");
  post_data->AddElement(file);
  CefRefPtr<CefPostDataElement> nothing = CefPostDataElement::Create();
  post_data->AddElement(nothing);
  request->SetPostData(post_data);

  // Post data makes the method POST. An empty bytes element prints (empty), a file element prints
  // its path, and an element with no type prints nothing.
  EXPECT_EQ(
      "URL: http://tests/request.html\nMethod: POST\nHeaders:"
      "\n\tX-My-Header: My Header Value\nPost Data:"
      "\n\tBytes: arg1=val1&arg2=val2\n\tBytes: (empty)"
      "\n\tFile: C:\\upload.bin",
      DescribeRequest(request));
}

TEST(PromptQueryHandlerTest, ParsesTypeAndEnteredText) {
  const struct {
    const char* request;
    bool parsed;
    const char* type;
    const char* result;
  } kCases[] = {
      {"Prompt.FPS:30", true, "FPS", "30"},
      {"Prompt.DSF:1.5", true, "DSF", "1.5"},
      {"Prompt.FPS:null", true, "FPS", "null"},
      {"Prompt.FPS:", true, "FPS", ""},
      // Only the first colon separates.
      {"Prompt.X:a:b", true, "X", "a:b"},
      {"Prompt.FPS", false, "", ""},
      {"prompt.FPS:30", false, "", ""},
      {"Kovrel.ParseFiles", false, "", ""},
  };
  // The request must begin with Prompt. exactly, case included, and contain a colon. The text
  // before the first colon is the type, and everything after it is the answer.
  for (const auto& c : kCases) {
    std::string type, result;
    EXPECT_EQ(c.parsed, ParsePromptAnswer(c.request, &type, &result))
        << c.request;
    // The outputs are compared only when parsing succeeded.
    if (c.parsed) {
      EXPECT_EQ(c.type, type) << c.request;
      EXPECT_EQ(c.result, result) << c.request;
    }
  }
}

TEST(PromptQueryHandlerTest, ScriptSendsTheAnswerAsAPromptQuery) {
  // The request is the type prefix plus whatever the user enters. Single quotes and backslashes in
  // the title and default text come out escaped.
  EXPECT_EQ(
      "window.cefQuery({'request': 'Prompt.FPS:' + prompt('Enter FPS', "
      "'30')});",
      PromptScript("FPS", "Enter FPS", "30"));
  // Quotes in a value cannot end the script string early.
  EXPECT_EQ(
      "window.cefQuery({'request': 'Prompt.T:' + prompt('it\\'s', "
      "'a\\\\b')});",
      PromptScript("T", "it's", "a\\b"));
}

}  // namespace
}  // namespace test_runner
}  // namespace client
