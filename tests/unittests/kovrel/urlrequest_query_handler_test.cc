// The URL-request page's handler: which queries it takes, the request it
// makes for them, and how the request's end is answered.

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/kovrel/browser/test_runner.h"
#include "tests/kovrel/browser/urlrequest_query_handler.h"
#include "tests/unittests/kovrel/client_handler_test_fakes.h"

namespace client {
namespace {

using fakes::FakeBrowser;
using fakes::FakeQueryCallback;
using fakes::FakeURLRequest;

// The main frame's URL is set before asking because the handler decides from the page that sent
// the query; the query always carries id 1, is not persistent, and whether it was taken is written
// to |*taken|.
CefRefPtr<FakeQueryCallback> Ask(UrlRequestQueryHandler* handler,
                                 CefRefPtr<FakeBrowser> browser,
                                 const std::string& url,
                                 const std::string& request,
                                 bool* taken) {
  browser->main_frame->url = url;
  CefRefPtr<FakeQueryCallback> callback = new FakeQueryCallback();
  *taken = handler->OnQuery(browser.get(), browser->main_frame.get(), 1,
                            request, false, callback.get());
  return callback;
}

TEST(UrlRequestQueryHandlerTest, TakesItsCommandFromItsPageOnly) {
  // Each row answers three questions: whether the query is taken, whether a request is made, and
  // for which URL. "" means a request with an empty URL was made, which differs from null, where
  // no request may exist at all.
  struct Case {
    const char* page;
    const char* request;
    bool taken;
    const char* fetched;  // the URL requested; null when none
  } cases[] = {
      {"http://tests/urlrequest", "URLRequestTest:http://127.0.0.1:8099/x",
       true, "http://127.0.0.1:8099/x"},
      // Any one character separates; the rest is the URL as it stands.
      {"http://localhost/urlrequest?a=1", "URLRequestTest http://a/b c", true,
       "http://a/b c"},
      {"http://tests/urlrequest", "URLRequestTest", true, ""},
      {"http://tests/urlrequest", "URLRequestTest:", true, ""},
      {"http://tests/urlrequest", "Other:http://a/", false, nullptr},
      {"http://tests/urlrequest", "urlrequesttest:http://a/", false, nullptr},
      {"http://tests/binding", "URLRequestTest:http://a/", false, nullptr},
      {"http://example.com/urlrequest", "URLRequestTest:http://a/", false,
       nullptr},
  };
  // Going by the rows: the command word matches case-sensitively; a request with nothing, or only
  // the separator, after the command still fetches ""; a localhost page with a query string is
  // accepted, while the same path on another host is refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.request);
    // Each row starts from a fresh handler and browser, so nothing from an earlier row is still
    // running or counted.
    UrlRequestQueryHandler handler;
    CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "");
    bool taken = false;
    CefRefPtr<FakeQueryCallback> callback =
        Ask(&handler, browser, c.page, c.request, &taken);
    EXPECT_EQ(c.taken, taken);
    std::vector<CefRefPtr<FakeURLRequest>>& made =
        browser->main_frame->url_requests;
    // A refused query must also leave the frame without any request, not only return false.
    if (!c.fetched) {
      EXPECT_TRUE(made.empty());
      continue;
    }
    // ASSERT ends the row here, so made[0] is never read from an empty list.
    ASSERT_EQ(1u, made.size());
    EXPECT_EQ(c.fetched, made[0]->GetRequest()->GetURL().ToString());
    EXPECT_EQ("GET", made[0]->GetRequest()->GetMethod().ToString());
    // Nothing is answered before the request ends.
    EXPECT_TRUE(callback->successes.empty());
    EXPECT_TRUE(callback->failures.empty());
  }
}

TEST(UrlRequestQueryHandlerTest, EndsAreAnsweredWithBodyOrErrorCode) {
  // Each row drives the one request the handler made, feeding body pieces and then an end status
  // with an error code.
  struct Case {
    cef_urlrequest_status_t status;
    cef_errorcode_t error;
    std::vector<std::string> body_pieces;
    std::vector<std::string> successes;
    std::vector<std::pair<int, std::string>> failures;
  } cases[] = {
      {UR_SUCCESS, ERR_NONE, {"<html>", "body", "</html>"},
       {"<html>body</html>"}, {}},
      {UR_SUCCESS, ERR_NONE, {}, {""}, {}},
      {UR_FAILED, ERR_CONNECTION_REFUSED, {}, {},
       {{-102, test_runner::ErrorCodeName(-102)}}},
      // What arrived before a failure is not an answer.
      {UR_FAILED, ERR_CONNECTION_RESET, {"half"}, {},
       {{-101, test_runner::ErrorCodeName(-101)}}},
      {UR_FAILED, ERR_NAME_NOT_RESOLVED, {}, {},
       {{-105, test_runner::ErrorCodeName(-105)}}},
      {UR_CANCELED, ERR_ABORTED, {}, {},
       {{-3, test_runner::ErrorCodeName(-3)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    UrlRequestQueryHandler handler;
    CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "");
    bool taken = false;
    CefRefPtr<FakeQueryCallback> callback =
        Ask(&handler, browser, "http://tests/urlrequest",
            "URLRequestTest:http://127.0.0.1/", &taken);
    // Both preconditions are asserted so the request list can be indexed below.
    ASSERT_TRUE(taken);
    ASSERT_EQ(1u, browser->main_frame->url_requests.size());
    CefRefPtr<FakeURLRequest> request = browser->main_frame->url_requests[0];
    // Pieces are joined in arrival order: "<html>", "body" and "</html>" answer once with
    // "<html>body</html>".
    for (const std::string& piece : c.body_pieces)
      request->Receive(piece);
    request->Finish(c.status, c.error);
    // A success with no body still answers once, with an empty string; a failure answers with the
    // numeric code and its name, e.g. ERR_CONNECTION_REFUSED as -102, and drops any partial body.
    EXPECT_EQ(c.successes, callback->successes);
    EXPECT_EQ(c.failures, callback->failures);
  }
  // The names are the framework's, not numbers.
  EXPECT_EQ("ERR_CONNECTION_REFUSED", test_runner::ErrorCodeName(-102));
}

// One handler serves all three queries, so the second query finds the first request still running.
TEST(UrlRequestQueryHandlerTest, NewRequestCancelsTheRunningOne) {
  UrlRequestQueryHandler handler;
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "");
  bool taken = false;
  CefRefPtr<FakeQueryCallback> first =
      Ask(&handler, browser, "http://tests/urlrequest",
          "URLRequestTest:http://127.0.0.1/first", &taken);
  CefRefPtr<FakeQueryCallback> second =
      Ask(&handler, browser, "http://tests/urlrequest",
          "URLRequestTest:http://127.0.0.1/second", &taken);
  std::vector<CefRefPtr<FakeURLRequest>>& made =
      browser->main_frame->url_requests;
  ASSERT_EQ(2u, made.size());
  // The first request is cancelled exactly once and ends as UR_CANCELED; its query fails with -3,
  // the code the previous test pairs with ERR_ABORTED.
  EXPECT_EQ(1, made[0]->cancels);
  EXPECT_EQ(UR_CANCELED, made[0]->GetRequestStatus());
  // The first query is answered once, as aborted.
  EXPECT_TRUE(first->successes.empty());
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{
                {-3, test_runner::ErrorCodeName(-3)}}),
            first->failures);

  // The second request's answer goes to the second query only.
  made[1]->Receive("second body");
  made[1]->Finish(UR_SUCCESS, ERR_NONE);
  EXPECT_EQ(std::vector<std::string>{"second body"}, second->successes);
  // The second request's end adds nothing to the first query, which keeps its single failure.
  EXPECT_EQ(1u, first->failures.size());
  EXPECT_EQ(0, made[1]->cancels);

  // Finished, nothing runs: a third request cancels nothing.
  CefRefPtr<FakeQueryCallback> third =
      Ask(&handler, browser, "http://tests/urlrequest",
          "URLRequestTest:http://127.0.0.1/third", &taken);
  // made[1] had already finished, so the third query cancels nothing, and the second query keeps
  // its one success and no failure.
  EXPECT_EQ(0, made[1]->cancels);
  EXPECT_EQ(1u, second->successes.size());
  EXPECT_TRUE(second->failures.empty());
}

TEST(UrlRequestQueryHandlerTest, GoingAwayCancelsWithoutAnswering) {
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "");
  // Declared outside the inner block so the query can still be checked after the handler is
  // destroyed at the closing brace.
  CefRefPtr<FakeQueryCallback> callback;
  {
    UrlRequestQueryHandler handler;
    bool taken = false;
    callback = Ask(&handler, browser, "http://tests/urlrequest",
                   "URLRequestTest:http://127.0.0.1/", &taken);
  }
  ASSERT_EQ(1u, browser->main_frame->url_requests.size());
  // Destroying the handler cancelled the running request once, yet the query got neither a success
  // nor a failure.
  EXPECT_EQ(1, browser->main_frame->url_requests[0]->cancels);
  EXPECT_TRUE(callback->successes.empty());
  EXPECT_TRUE(callback->failures.empty());
}

}  // namespace
}  // namespace client
