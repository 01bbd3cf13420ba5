// Who may take the DevTools socket: only a request for the token's path
// from the front end's origin.

#include <string>
#include <utility>
#include <vector>

#include "engine/browser/devtools_front_end.h"
#include "gtest/gtest.h"

namespace {

// Each case changes one thing from the admitted request: the Origin value, how many Origin headers
// there are or the case of the header name, or a path that must equal the token exactly, not
// shorter, longer or different.
TEST(DevToolsFrontEndTest, OnlyTheFrontEndWithTheTokenGetsIn) {
  const std::string token(64, 'a');
  const std::string address = "127.0.0.1:4567";
  const std::string url = "http://" + address + "/" + token;
  struct Case {
    const char* what;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    bool admitted;
  } cases[] = {
      {"the front end", url, {{"Origin", "devtools://devtools"}}, true},
      {"header names of any case",
       url,
       {{"origin", "devtools://devtools"}},
       true},
      {"a web page", url, {{"Origin", "http://evil.example"}}, false},
      {"a page of the application",
       url,
       {{"Origin", "http://test.page.kovrel.scheme.invalid"}},
       false},
      {"no origin (a local program)", url, {}, false},
      {"two origins",
       url,
       {{"Origin", "http://evil.example"}, {"Origin", "devtools://devtools"}},
       false},
      {"a wrong token",
       "http://" + address + "/" + std::string(63, 'a') + "b",
       {{"Origin", "devtools://devtools"}},
       false},
      {"a shorter token",
       "http://" + address + "/" + std::string(63, 'a'),
       {{"Origin", "devtools://devtools"}},
       false},
      {"the token with more after it",
       url + "/x",
       {{"Origin", "devtools://devtools"}},
       false},
      {"the root",
       "http://" + address + "/",
       {{"Origin", "devtools://devtools"}},
       false},
  };
  for (const Case& c : cases) {
    CefRequest::HeaderMap headers;
    for (const auto& h : c.headers)
      headers.insert(std::make_pair(CefString(h.first), CefString(h.second)));
    EXPECT_EQ(c.admitted, engine::DevToolsFrontEnd::IsFrontEndRequest(
                              c.url, headers, address, token))
        << c.what;
  }
  // Without a token nothing gets in, not even a request for the root.
  CefRequest::HeaderMap front_end;
  front_end.insert(
      std::make_pair(CefString("Origin"), CefString("devtools://devtools")));
  // With an empty token, the root path would equal "/" + token, yet it is still refused.
  EXPECT_FALSE(engine::DevToolsFrontEnd::IsFrontEndRequest(
      "http://" + address + "/", front_end, address, ""));
}

}  // namespace
