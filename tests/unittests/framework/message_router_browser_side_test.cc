/*
 * These tests cover the browser-side message router. A "cefQueryMsg" process message from the
 * renderer becomes a query, which the router offers to handlers in order until one takes it;
 * answers go back as messages recorded on fake frames. The fixture builds the router with
 * ThreadHooks whose "on router thread" answer the test controls, and whose posted closures wait in
 * posted_ until RunPosted. That lets an answer from another thread be stepped through.
 * RecordingHandler logs every offer, accepted query and cancel. The tests cover ending a query by
 * answer, by page cancel, by navigation, close, renderer end or handler removal, as well as
 * malformed messages and the checks Create makes on the config.
 */
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "../../framework/src/wrapper/message_router_browser_side.h"
#include "framework/message_router_test_fakes.h"
#include "gtest/gtest.h"
#include "include/cef_process_message.h"

namespace message_router_test {
namespace {

// Records what a handler saw and lets the test decide what it does.
class RecordingHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  // A handler takes only requests that start with `takes`; an empty prefix would take every
  // request.
  explicit RecordingHandler(const std::string& takes) : takes_(takes) {}

  // The callback is kept so that a test can answer after OnQuery has returned.
  struct Seen {
    int64 query_id;
    std::string request;
    bool persistent;
    CefRefPtr<Callback> callback;
  };

  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64 query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override {
    const std::string text = request.ToString();
    // Every request is recorded here, before the prefix test, so `offered` also shows handlers
    // that declined.
    offered.push_back(text);
    if (text.compare(0, takes_.size(), takes_) != 0)
      return false;
    queries.push_back(Seen{query_id, text, persistent, callback});
    // A non-empty answer_at_once answers before OnQuery returns true, which tests delivery of an
    // answer given during the offer.
    if (!answer_at_once.empty())
      callback->Success(answer_at_once);
    return true;
  }

  void OnQueryCanceled(CefRefPtr<CefBrowser> browser,
                       CefRefPtr<CefFrame> frame,
                       int64 query_id) override {
    canceled.push_back(query_id);
  }

  std::vector<std::string> offered;
  std::vector<Seen> queries;
  std::vector<int64> canceled;
  // Left empty, the query stays open until the test answers it.
  std::string answer_at_once;

 private:
  const std::string takes_;
};

class MessageRouterBrowserSideTest : public testing::Test {
 protected:
  void SetUp() override {
    message_router::ThreadHooks hooks;
    // This reads the flag on every call, so a test can flip on_router_thread_ to make answers look
    // as if they come from another thread.
    hooks.runs_on_router_thread = [this] { return on_router_thread_; };
    // Closures are only queued; nothing runs until RunPosted.
    hooks.post_to_router_thread = [this](const base::Closure& closure) {
      posted_.push_back(closure);
    };
    router_ =
        new message_router::BrowserSideRouter(CefMessageRouterConfig(), hooks);
    browser_ = new FakeBrowser(1);
  }

  void TearDown() override {
    // Leave no query behind, or the router would be kept alive.
    router_->CancelPending(nullptr, nullptr);
  }

  // What the renderer side sends for window.cefQuery.
  static CefRefPtr<CefProcessMessage> QueryMessage(int context_id,
                                                   int request_id,
                                                   const std::string& request,
                                                   bool persistent = false) {
    // Argument layout: 0 context id, 1 request id, 2 request text, 3 persistent flag.
    CefRefPtr<CefProcessMessage> message =
        CefProcessMessage::Create("cefQueryMsg");
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    args->SetInt(0, context_id);
    args->SetInt(1, request_id);
    args->SetString(2, request);
    args->SetBool(3, persistent);
    return message;
  }

  // A request id of -1 is used below to cancel every query of the context.
  static CefRefPtr<CefProcessMessage> CancelMessage(int context_id,
                                                    int request_id) {
    CefRefPtr<CefProcessMessage> message =
        CefProcessMessage::Create("cefQueryCancelMsg");
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    args->SetInt(0, context_id);
    args->SetInt(1, request_id);
    return message;
  }

  // Send defaults to the fixture browser and its main frame. It always reports the renderer as the
  // sender and returns whether the router handled the message.
  bool Send(CefRefPtr<CefProcessMessage> message,
            CefRefPtr<FakeBrowser> browser = nullptr,
            CefRefPtr<CefFrame> frame = nullptr) {
    if (!browser)
      browser = browser_;
    if (!frame)
      frame = browser->main_frame().get();
    return router_->OnProcessMessageReceived(browser.get(), frame, PID_RENDERER,
                                             message);
  }

  void RunPosted() {
    while (!posted_.empty()) {
      base::Closure closure = posted_.front();
      // Each closure is popped before it runs, so one that posts again is run by the same loop.
      posted_.pop_front();
      closure.Run();
    }
  }

  // Sent shows only the fixture browser's main frame; messages to other frames are recorded on
  // those frames.
  std::vector<SentMessage>& Sent() { return browser_->main_frame()->sent; }

  // Handlers outlive TearDown, which cancels what a test left pending.
  RecordingHandler& AddHandler(const std::string& takes, bool first = false) {
    handlers_.emplace_back(new RecordingHandler(takes));
    router_->AddHandler(handlers_.back().get(), first);
    return *handlers_.back();
  }

  // Members are destroyed in reverse order, so handlers_, declared first, goes after router_
  // releases it.
  std::vector<std::unique_ptr<RecordingHandler>> handlers_;
  bool on_router_thread_ = true;
  std::deque<base::Closure> posted_;
  CefRefPtr<message_router::BrowserSideRouter> router_;
  CefRefPtr<FakeBrowser> browser_;
};

TEST_F(MessageRouterBrowserSideTest, OffersQueriesToHandlersInOrder) {
  RecordingHandler& a = AddHandler("A.");
  RecordingHandler& b = AddHandler("B.");
  // `first` puts this handler at the front, so the order is F., A., B.
  RecordingHandler& first = AddHandler("F.", true);
  // Adding a handler twice, or adding null, is refused.
  EXPECT_FALSE(router_->AddHandler(&a, false));
  EXPECT_FALSE(router_->AddHandler(nullptr, false));

  // "B.go" is offered to F. and A., which decline, and B. takes it. The query then stays pending,
  // and nothing is sent until B answers.
  EXPECT_TRUE(Send(QueryMessage(7, 1, "B.go")));
  EXPECT_EQ(std::vector<std::string>{"B.go"}, first.offered);
  EXPECT_EQ(std::vector<std::string>{"B.go"}, a.offered);
  ASSERT_EQ(1u, b.queries.size());
  EXPECT_TRUE(a.queries.empty());
  EXPECT_EQ(1, router_->GetPendingCount(browser_.get(), &b));
  EXPECT_EQ(0, router_->GetPendingCount(browser_.get(), &a));
  EXPECT_TRUE(Sent().empty());
}

TEST_F(MessageRouterBrowserSideTest, SuccessAnswersOnceAndEndsTheQuery) {
  RecordingHandler& h = AddHandler("Q");
  Send(QueryMessage(7, 3, "Q1"));
  ASSERT_EQ(1u, h.queries.size());

  // The reply carries the same context id 7 and request id 3 as the query, and the query is
  // removed.
  h.queries[0].callback->Success("done");
  ASSERT_EQ(1u, Sent().size());
  EXPECT_EQ("cefQueryMsg", Sent()[0].name);
  EXPECT_EQ(7, Sent()[0].context_id);
  EXPECT_EQ(3, Sent()[0].request_id);
  EXPECT_TRUE(Sent()[0].success);
  EXPECT_EQ("done", Sent()[0].response);
  EXPECT_EQ(0, router_->GetPendingCount(nullptr, nullptr));

  // A second answer has no query to go to.
  h.queries[0].callback->Success("again");
  // After the query has ended, neither a Success nor a Failure sends anything.
  h.queries[0].callback->Failure(5, "late");
  EXPECT_EQ(1u, Sent().size());
}

TEST_F(MessageRouterBrowserSideTest, AnswerInsideOnQueryIsDelivered) {
  RecordingHandler& h = AddHandler("Q");
  h.answer_at_once = "now";
  Send(QueryMessage(1, 1, "Q"));
  ASSERT_EQ(1u, Sent().size());
  EXPECT_EQ("now", Sent()[0].response);
  EXPECT_EQ(0, router_->GetPendingCount(nullptr, nullptr));
}

TEST_F(MessageRouterBrowserSideTest, PersistentQueryStaysOpenUntilFailure) {
  RecordingHandler& h = AddHandler("P");
  Send(QueryMessage(2, 9, "P", true));
  ASSERT_EQ(1u, h.queries.size());
  EXPECT_TRUE(h.queries[0].persistent);

  // Each Success on a persistent query sends a reply and keeps the query open.
  h.queries[0].callback->Success("one");
  h.queries[0].callback->Success("two");
  EXPECT_EQ(1, router_->GetPendingCount(nullptr, nullptr));
  // Failure sends the error and ends the query. Because that is an answer and not a cancel,
  // OnQueryCanceled is not called.
  h.queries[0].callback->Failure(42, "stop");
  EXPECT_EQ(0, router_->GetPendingCount(nullptr, nullptr));

  ASSERT_EQ(3u, Sent().size());
  EXPECT_EQ("two", Sent()[1].response);
  EXPECT_FALSE(Sent()[2].success);
  EXPECT_EQ(42, Sent()[2].error_code);
  EXPECT_EQ("stop", Sent()[2].error_message);
  EXPECT_TRUE(h.canceled.empty());
}

TEST_F(MessageRouterBrowserSideTest, UnhandledQueryFailsAtOnce) {
  RecordingHandler& h = AddHandler("X");
  // The router still reports the message as handled because it was a query. No handler's prefix
  // matches "nobody", so the page gets a failure at once.
  EXPECT_TRUE(Send(QueryMessage(4, 5, "nobody")));
  ASSERT_EQ(1u, Sent().size());
  EXPECT_FALSE(Sent()[0].success);
  EXPECT_EQ(message_router::kCanceledErrorCode, Sent()[0].error_code);
  EXPECT_EQ("Unhandled request", Sent()[0].error_message);
  EXPECT_EQ(5, Sent()[0].request_id);
  EXPECT_EQ(0, router_->GetPendingCount(nullptr, nullptr));
}

TEST_F(MessageRouterBrowserSideTest, AnswersFromOtherThreadsArePosted) {
  RecordingHandler& h = AddHandler("Q");
  Send(QueryMessage(1, 1, "Q"));
  // Off the router thread, Success only posts. The reply appears once the posted closure runs back
  // on the router thread.
  on_router_thread_ = false;
  h.queries[0].callback->Success("later");
  EXPECT_TRUE(Sent().empty());
  on_router_thread_ = true;
  RunPosted();
  ASSERT_EQ(1u, Sent().size());
  EXPECT_EQ("later", Sent()[0].response);
}

TEST_F(MessageRouterBrowserSideTest, PageCancelReachesTheHandlerOnly) {
  RecordingHandler& h = AddHandler("Q");
  Send(QueryMessage(1, 1, "Q1"));
  Send(QueryMessage(1, 2, "Q2"));
  Send(QueryMessage(2, 1, "Q3"));

  // Queries are (context 1, request 1), (1, 2) and (2, 1), and only (1, 2) is cancelled. The
  // handler is given that query's id, and two queries stay pending.
  EXPECT_TRUE(Send(CancelMessage(1, 2)));
  ASSERT_EQ(1u, h.canceled.size());
  EXPECT_EQ(h.queries[1].query_id, h.canceled[0]);
  EXPECT_EQ(2, router_->GetPendingCount(nullptr, nullptr));
  // The page asked for it, so it gets no answer; nor does a late one pass.
  h.queries[1].callback->Success("late");
  EXPECT_TRUE(Sent().empty());

  // -1 ends every query of the context (the context went away).
  Send(CancelMessage(1, -1));
  // The -1 cancel ends the remaining context-1 query. This brings cancels to 2, and only the
  // context-2 query stays pending.
  EXPECT_EQ(2u, h.canceled.size());
  EXPECT_EQ(1, router_->GetPendingCount(nullptr, nullptr));
}

TEST_F(MessageRouterBrowserSideTest, NavigationCancelsByFrame) {
  RecordingHandler& h = AddHandler("Q");
  // The subframe records its own sent messages, separately from the main frame.
  CefRefPtr<FakeFrame> sub = new FakeFrame(555, false);
  Send(QueryMessage(1, 1, "Qmain"));
  Send(QueryMessage(2, 1, "Qsub"), browser_, sub.get());

  // Navigating the subframe cancels only the query sent from it.
  router_->OnBeforeBrowse(browser_.get(), sub.get());
  ASSERT_EQ(1u, h.canceled.size());
  EXPECT_EQ(h.queries[1].query_id, h.canceled[0]);
  EXPECT_EQ(1, router_->GetPendingCount(nullptr, nullptr));

  // The main frame's navigation cancels its remaining query; neither frame gets a message.
  router_->OnBeforeBrowse(browser_.get(), browser_->main_frame().get());
  EXPECT_EQ(2u, h.canceled.size());
  EXPECT_EQ(0, router_->GetPendingCount(nullptr, nullptr));
  // The documents went away; nothing is sent to them.
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(sub->sent.empty());
}

TEST_F(MessageRouterBrowserSideTest, CloseAndRendererEndCancelOnlyThatBrowser) {
  RecordingHandler& h = AddHandler("Q");
  CefRefPtr<FakeBrowser> other = new FakeBrowser(2);
  Send(QueryMessage(1, 1, "Q"));
  // Both browsers hold a query with context 1 and request 1, and they must be kept apart.
  Send(QueryMessage(1, 1, "Q"), other);
  Send(QueryMessage(1, 2, "Q"), other);

  // Closing browser 1 cancels its single query and leaves the other browser's two.
  router_->OnBeforeClose(browser_.get());
  EXPECT_EQ(1u, h.canceled.size());
  EXPECT_EQ(0, router_->GetPendingCount(browser_.get(), nullptr));
  EXPECT_EQ(2, router_->GetPendingCount(other.get(), nullptr));

  // The end of the other browser's renderer cancels both of its queries, bringing cancels to 3.
  router_->OnRenderProcessTerminated(other.get());
  EXPECT_EQ(3u, h.canceled.size());
  EXPECT_EQ(0, router_->GetPendingCount(nullptr, nullptr));
}

TEST_F(MessageRouterBrowserSideTest, RemovingAHandlerCancelsAndTellsThePage) {
  RecordingHandler& a = AddHandler("A");
  RecordingHandler& b = AddHandler("B");
  Send(QueryMessage(1, 1, "A"));
  Send(QueryMessage(1, 2, "B"));

  // Removing a handler cancels its pending query and tells the handler. A second removal returns
  // false.
  EXPECT_TRUE(router_->RemoveHandler(&a));
  EXPECT_FALSE(router_->RemoveHandler(&a));
  EXPECT_EQ(1u, a.canceled.size());
  EXPECT_TRUE(b.canceled.empty());
  // The page also gets a failure for request 1; b's query for request 2 is not touched.
  ASSERT_EQ(1u, Sent().size());
  EXPECT_FALSE(Sent()[0].success);
  EXPECT_EQ(1, Sent()[0].request_id);
  EXPECT_EQ("The query has been canceled", Sent()[0].error_message);

  // No longer offered anything.
  const size_t offered = a.offered.size();
  Send(QueryMessage(1, 3, "A"));
  EXPECT_EQ(offered, a.offered.size());
}

TEST_F(MessageRouterBrowserSideTest, OtherAndMalformedMessages) {
  RecordingHandler& h = AddHandler("Q");
  // A message the router does not know is left unhandled (false).
  EXPECT_FALSE(Send(CefProcessMessage::Create("ClientRenderer.Other")));

  // A query with too few arguments, or with an int where the request text belongs, still counts as
  // handled, but no handler is offered anything.
  CefRefPtr<CefProcessMessage> short_query =
      CefProcessMessage::Create("cefQueryMsg");
  short_query->GetArgumentList()->SetInt(0, 1);
  EXPECT_TRUE(Send(short_query));

  CefRefPtr<CefProcessMessage> wrong_types = QueryMessage(1, 1, "Q");
  wrong_types->GetArgumentList()->SetInt(2, 5);
  EXPECT_TRUE(Send(wrong_types));
  EXPECT_TRUE(h.offered.empty());

  // Only renderers send queries.
  EXPECT_FALSE(router_->OnProcessMessageReceived(
      browser_.get(), browser_->main_frame().get(), PID_BROWSER,
      QueryMessage(1, 1, "Q")));
  EXPECT_TRUE(h.offered.empty());
}

TEST_F(MessageRouterBrowserSideTest, QueryIdsAreUnique) {
  RecordingHandler& h = AddHandler("Q");
  CefRefPtr<FakeBrowser> other = new FakeBrowser(2);
  Send(QueryMessage(1, 1, "Q"));
  // The same context and request pair (1, 1) from two browsers, plus another request, must give
  // three different query ids.
  Send(QueryMessage(1, 1, "Q"), other);
  Send(QueryMessage(1, 2, "Q"));
  ASSERT_EQ(3u, h.queries.size());
  EXPECT_NE(h.queries[0].query_id, h.queries[1].query_id);
  EXPECT_NE(h.queries[1].query_id, h.queries[2].query_id);
  EXPECT_NE(h.queries[0].query_id, h.queries[2].query_id);
}

TEST_F(MessageRouterBrowserSideTest, AnswerToAClosedFrameIsDropped) {
  RecordingHandler& h = AddHandler("Q");
  Send(QueryMessage(1, 1, "Q"));
  // Once the frame is marked invalid, the answer is dropped, yet the query still ends.
  browser_->main_frame()->valid = false;
  h.queries[0].callback->Success("x");
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(0, router_->GetPendingCount(nullptr, nullptr));
}

TEST(MessageRouterCreateTest, RefusesUnusableNames) {
  CefMessageRouterConfig same;
  // Create refuses a cancel function name equal to the query function name, and an empty query
  // function name; the default config is accepted.
  same.js_cancel_function = same.js_query_function;
  EXPECT_FALSE(CefMessageRouterBrowserSide::Create(same));
  CefMessageRouterConfig empty;
  empty.js_query_function = "";
  EXPECT_FALSE(CefMessageRouterBrowserSide::Create(empty));
  EXPECT_TRUE(CefMessageRouterBrowserSide::Create(CefMessageRouterConfig()));
}

}  // namespace
}  // namespace message_router_test
