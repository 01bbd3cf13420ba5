// The media router page's handler: its requests, answers and failure codes,
// the events of a subscription and its end.

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "include/cef_parser.h"
#include "tests/kovrel/browser/media_router_query_handler.h"
#include "tests/unittests/kovrel/client_handler_test_fakes.h"

namespace client {
namespace {

using fakes::FakeBrowser;
using fakes::FakeQueryCallback;

// The page whose queries the handler accepts. Queries from a browser showing another URL are not
// taken, as the last part of EachBrowserHasItsOwnSubscription shows.
const char kPage[] = "http://tests/media_router";

// |json| as CefWriteJSON writes it, so that answers compare as text.
std::string Normal(const std::string& json) {
  // Parses the text strictly and writes it back in the default writer form, so expected and actual
  // answers compare equal despite differences in spacing. Text that does not parse fails the check
  // and yields an empty string.
  CefRefPtr<CefValue> value = CefParseJSON(json, JSON_PARSER_RFC);
  EXPECT_TRUE(value) << json;
  return value ? CefWriteJSON(value, JSON_WRITER_DEFAULT).ToString() : "";
}

class FakeSource : public CefMediaSource {
 public:
  explicit FakeSource(const std::string& urn) : urn_(urn) {}
  CefString GetId() override { return urn_; }
  // The source's kind comes from its URN prefix: whether the first five characters are "cast:" or
  // "dial:".
  bool IsCastSource() override { return urn_.compare(0, 5, "cast:") == 0; }
  bool IsDialSource() override { return urn_.compare(0, 5, "dial:") == 0; }

 private:
  const std::string urn_;
  IMPLEMENT_REFCOUNTING(FakeSource);
};

class FakeSink : public CefMediaSink {
 public:
  FakeSink(const std::string& id, bool cast, bool answer_at_once = true)
      : id_(id), cast_(cast), answer_at_once_(answer_at_once) {}

  CefRefPtr<CefMediaSinkDeviceInfoCallback> pending_info;

  CefString GetId() override { return id_; }
  CefString GetName() override { return "Name " + id_; }
  CefString GetDescription() override { return "Desc " + id_; }
  IconType GetIconType() override { return CEF_MSIT_CAST_AUDIO; }
  void GetDeviceInfo(
      CefRefPtr<CefMediaSinkDeviceInfoCallback> callback) override {
    // With answer_at_once false, the callback is kept in pending_info, so the test decides when,
    // and in which order, device info arrives.
    if (answer_at_once_)
      callback->OnMediaSinkDeviceInfo(Info());
    else
      pending_info = callback;
  }
  bool IsCastSink() override { return cast_; }
  bool IsDialSink() override { return !cast_; }
  bool IsCompatibleWith(CefRefPtr<CefMediaSource>) override { return true; }

  CefMediaSinkDeviceInfo Info() {
    CefMediaSinkDeviceInfo info;
    info.ip_address = "10.0.0." + id_;
    info.port = 8009;
    info.model_name = "Model " + id_;
    return info;
  }

 private:
  const std::string id_;
  const bool cast_;
  const bool answer_at_once_;
  IMPLEMENT_REFCOUNTING(FakeSink);
};

class FakeRoute : public CefMediaRoute {
 public:
  FakeRoute(const std::string& id,
            CefRefPtr<CefMediaSource> source,
            CefRefPtr<CefMediaSink> sink)
      : id_(id), source_(source), sink_(sink) {}

  std::vector<std::string> messages;
  int terminations = 0;

  CefString GetId() override { return id_; }
  CefRefPtr<CefMediaSource> GetSource() override { return source_; }
  CefRefPtr<CefMediaSink> GetSink() override { return sink_; }
  void SendRouteMessage(const void* message, size_t size) override {
    // Each message is stored as exactly size bytes, so it need not be null-terminated.
    messages.emplace_back(static_cast<const char*>(message), size);
  }
  void Terminate() override { ++terminations; }

 private:
  const std::string id_;
  CefRefPtr<CefMediaSource> source_;
  CefRefPtr<CefMediaSink> sink_;
  IMPLEMENT_REFCOUNTING(FakeRoute);
};

// A router whose observers and route requests the test drives.
class FakeRouter : public CefMediaRouter {
 public:
  struct RouteRequest {
    std::string source_urn;
    std::string sink_id;
    CefRefPtr<CefMediaRouteCreateCallback> callback;
  };

  std::map<int, CefRefPtr<CefMediaObserver>> observers;
  std::vector<RouteRequest> route_requests;

  // Each observer gets the next increasing id. The returned registration erases that entry when it
  // is released, so the size of observers shows how many registrations the handler still holds.
  CefRefPtr<CefRegistration> AddObserver(
      CefRefPtr<CefMediaObserver> observer) override {
    const int id = next_id_++;
    observers[id] = observer;
    return new Registration(this, id);
  }
  CefRefPtr<CefMediaSource> GetSource(const CefString& urn) override {
    const std::string text = urn.ToString();
    // compare returns non-zero when the prefix differs, so a URN that starts with neither "cast:"
    // nor "dial:" gets no source. The handler answers that case with "Invalid source".
    if (text.compare(0, 5, "cast:") && text.compare(0, 5, "dial:"))
      return nullptr;
    return new FakeSource(text);
  }
  void NotifyCurrentSinks() override {}
  void CreateRoute(CefRefPtr<CefMediaSource> source,
                   CefRefPtr<CefMediaSink> sink,
                   CefRefPtr<CefMediaRouteCreateCallback> callback) override {
    // Only records the request; the test finishes it later through the stored callback.
    route_requests.push_back({source->GetId(), sink->GetId(), callback});
  }
  void NotifyCurrentRoutes() override {}

  void Sinks(const std::vector<CefRefPtr<CefMediaSink>>& sinks) {
    for (auto& observer : Observers())
      observer->OnSinks(sinks);
  }
  void Routes(const std::vector<CefRefPtr<CefMediaRoute>>& routes) {
    for (auto& observer : Observers())
      observer->OnRoutes(routes);
  }
  // Notifications iterate over a copy, so releasing a registration during a notification cannot
  // disturb the loop.
  std::vector<CefRefPtr<CefMediaObserver>> Observers() {
    std::vector<CefRefPtr<CefMediaObserver>> list;
    for (auto& entry : observers)
      list.push_back(entry.second);
    return list;
  }

 private:
  class Registration : public CefRegistration {
   public:
    Registration(FakeRouter* router, int id) : router_(router), id_(id) {}
    ~Registration() override { router_->observers.erase(id_); }

   private:
    // The registration holds a reference to the router, so the router is still alive when the
    // registration's destructor erases from its map.
    CefRefPtr<FakeRouter> router_;
    const int id_;
    IMPLEMENT_REFCOUNTING(Registration);
  };

  int next_id_ = 1;
  IMPLEMENT_REFCOUNTING(FakeRouter);
};

struct Fixture {
  // The handler gets its router through a callback given a browser. Here every browser maps to the
  // same fake router.
  Fixture()
      : router(new FakeRouter()),
        handler([this](CefRefPtr<CefBrowser>) { return router.get(); }),
        browser(new FakeBrowser(1, kPage)) {}

  CefRefPtr<FakeQueryCallback> Ask(const std::string& request,
                                   bool persistent = false,
                                   int64 query_id = 2,
                                   bool* taken = nullptr,
                                   CefRefPtr<FakeBrowser> from = nullptr) {
    // Queries come from the fixture's browser unless from names another. The default query id of 2
    // differs from the subscription's id of 1, so cancelling id 1 ends only the subscription.
    CefRefPtr<FakeBrowser> b = from ? from : browser;
    CefRefPtr<FakeQueryCallback> callback = new FakeQueryCallback();
    const bool was_taken =
        handler.OnQuery(b.get(), b->main_frame.get(), query_id, request,
                        persistent, callback.get());
    if (taken)
      *taken = was_taken;
    return callback;
  }

  // Subscribed, with sink "1" (Cast) and route "r1" from it known.
  CefRefPtr<FakeQueryCallback> Subscribe() {
    // The subscription uses query id 1 and is persistent. Sink "1" answers device info at once, so
    // onSinks goes out straight away, followed by onRoutes for "r1".
    CefRefPtr<FakeQueryCallback> events =
        Ask("{\"name\": \"subscribe\"}", true, 1);
    sink = new FakeSink("1", true);
    route = new FakeRoute("r1", new FakeSource("cast:app"), sink);
    router->Sinks({sink.get()});
    router->Routes({route.get()});
    return events;
  }

  CefRefPtr<FakeRouter> router;
  MediaRouterQueryHandler handler;
  CefRefPtr<FakeBrowser> browser;
  CefRefPtr<FakeSink> sink;
  CefRefPtr<FakeRoute> route;
};

// Each row starts a fresh fixture, subscribes if asked, and sends one request with query id 2.
// Failure code 1 marks requests that are malformed, miss or mistype a key, or ask for a
// non-persistent subscription. Code 2 marks well-formed requests refused by the current state: not
// subscribed, already subscribed, or an unknown source, sink or route. Rows with an unknown name
// are not taken and get no answer at all.
TEST(MediaRouterQueryHandlerTest, RequestsAndTheirAnswers) {
  const std::string not_subscribed = "Browser is not currently subscribed";
  struct Case {
    bool subscribed;
    const char* request;
    bool persistent;
    bool taken;
    const char* success;  // JSON, or null
    int failure_code;     // 0: none
    const char* failure;
  } cases[] = {
      {false, "not json", false, true, nullptr, 1, "Incorrect message format"},
      {false, "[\"subscribe\"]", true, true, nullptr, 1,
       "Incorrect message format"},
      {false, "{}", false, true, nullptr, 1,
       "Missing or incorrectly formatted message key: name"},
      {false, "{\"name\": 7}", false, true, nullptr, 1,
       "Missing or incorrectly formatted message key: name"},
      {false, "{\"name\": \"subscribe\"}", false, true, nullptr, 1,
       "Subscriptions must be persistent"},
      {true, "{\"name\": \"subscribe\"}", true, true, nullptr, 2,
       "Browser is already subscribed"},
      {false, "{\"name\": \"other\"}", false, false, nullptr, 0, nullptr},
      {true, "{\"name\": \"other\"}", false, false, nullptr, 0, nullptr},
      {false,
       "{\"name\": \"createRoute\", \"source_urn\": \"cast:app\", "
       "\"sink_id\": \"1\"}",
       false, true, nullptr, 2, not_subscribed.c_str()},
      {false, "{\"name\": \"terminateRoute\", \"route_id\": \"r1\"}", false,
       true, nullptr, 2, not_subscribed.c_str()},
      {false,
       "{\"name\": \"sendMessage\", \"route_id\": \"r1\", \"message\": \"m\"}",
       false, true, nullptr, 2, not_subscribed.c_str()},
      {true,
       "{\"name\": \"createRoute\", \"source_urn\": \"http://x/\", "
       "\"sink_id\": \"1\"}",
       false, true, nullptr, 2, "Invalid source: http://x/"},
      {true,
       "{\"name\": \"createRoute\", \"source_urn\": \"cast:app\", "
       "\"sink_id\": \"9\"}",
       false, true, nullptr, 2, "Invalid sink: 9"},
      {true, "{\"name\": \"createRoute\", \"source_urn\": \"cast:app\"}", false,
       true, nullptr, 1,
       "Missing or incorrectly formatted message key: sink_id"},
      {true,
       "{\"name\": \"createRoute\", \"source_urn\": 1, \"sink_id\": \"1\"}",
       false, true, nullptr, 1,
       "Missing or incorrectly formatted message key: source_urn"},
      {true, "{\"name\": \"terminateRoute\", \"route_id\": \"r1\"}", false,
       true, "{\"success\": true}", 0, nullptr},
      {true, "{\"name\": \"terminateRoute\", \"route_id\": \"r9\"}", false,
       true, nullptr, 2, "Invalid route: r9"},
      {true, "{\"name\": \"terminateRoute\"}", false, true, nullptr, 1,
       "Missing or incorrectly formatted message key: route_id"},
      {true,
       "{\"name\": \"sendMessage\", \"route_id\": \"r1\", \"message\": \"hi\"}",
       false, true, "{\"success\": true}", 0, nullptr},
      {true,
       "{\"name\": \"sendMessage\", \"route_id\": \"r9\", \"message\": \"hi\"}",
       false, true, nullptr, 2, "Invalid route: r9"},
      {true, "{\"name\": \"sendMessage\", \"route_id\": \"r1\"}", false, true,
       nullptr, 1, "Missing or incorrectly formatted message key: message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.subscribed ? "subscribed: " : "") + c.request);
    Fixture f;
    if (c.subscribed)
      f.Subscribe();
    bool taken = false;
    CefRefPtr<FakeQueryCallback> answer =
        f.Ask(c.request, c.persistent, 2, &taken);
    EXPECT_EQ(c.taken, taken);
    // A success is compared after both sides go through Normal, so spacing in the table does not
    // matter.
    if (c.success) {
      EXPECT_EQ(std::vector<std::string>{Normal(c.success)}, answer->successes);
    } else {
      EXPECT_TRUE(answer->successes.empty());
    }
    if (c.failure_code) {
      const std::vector<std::pair<int, std::string>> failures = {
          {c.failure_code, c.failure}};
      EXPECT_EQ(failures, answer->failures);
    } else {
      EXPECT_TRUE(answer->failures.empty());
    }
    // Only a route request that passed every check reaches the router.
    EXPECT_TRUE(f.router->route_requests.empty());
    // Only subscribed rows have a route. It must be terminated only by a successful
    // terminateRoute, and receive the single message "hi" only from a successful sendMessage.
    if (f.route) {
      const bool terminated =
          c.success &&
          std::string(c.request).find("terminateRoute") != std::string::npos;
      EXPECT_EQ(terminated ? 1 : 0, f.route->terminations);
      const bool sent = c.success && std::string(c.request).find(
                                         "sendMessage") != std::string::npos;
      EXPECT_EQ(
          sent ? std::vector<std::string>{"hi"} : std::vector<std::string>(),
          f.route->messages);
    }
  }
}

// The page gets no answer until the router finishes the route request. A failed result becomes a
// failure code equal to the result value plus 2, as the sink-not-found row writes out. An OK
// result without a route is reported with code 2.
TEST(MediaRouterQueryHandlerTest, RouteCreationAnswersWithItsOutcome) {
  struct Case {
    cef_media_route_create_result_t result;
    const char* error;
    bool with_route;
    const char* success;
    int failure_code;
    const char* failure;
  } cases[] = {
      {CEF_MRCR_OK, "", true, "{\"route_id\": \"new\"}", 0, nullptr},
      {CEF_MRCR_SINK_NOT_FOUND, "Sink not found: 1", false, nullptr,
       CEF_MRCR_SINK_NOT_FOUND + 2, "Sink not found: 1"},
      {CEF_MRCR_UNKNOWN_ERROR, "Invalid source", false, nullptr, 2,
       "Invalid source"},
      {CEF_MRCR_TIMED_OUT, "Timed out", false, nullptr, 4, "Timed out"},
      // A success without a route is no success for the page.
      {CEF_MRCR_OK, "", false, nullptr, 2,
       "The route was reported created but is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure ? c.failure : "OK");
    Fixture f;
    f.Subscribe();
    CefRefPtr<FakeQueryCallback> answer = f.Ask(
        "{\"name\": \"createRoute\", \"source_urn\": \"dial:tv\", "
        "\"sink_id\": \"1\"}");
    ASSERT_EQ(1u, f.router->route_requests.size());
    const FakeRouter::RouteRequest& request = f.router->route_requests[0];
    EXPECT_EQ("dial:tv", request.source_urn);
    EXPECT_EQ("1", request.sink_id);
    // Between the request and the router's answer, the query has received neither a success nor a
    // failure.
    EXPECT_TRUE(answer->successes.empty() && answer->failures.empty());
    CefRefPtr<CefMediaRoute> route;
    if (c.with_route)
      route = new FakeRoute("new", new FakeSource("dial:tv"), f.sink.get());
    request.callback->OnMediaRouteCreateFinished(c.result, c.error, route);
    if (c.success) {
      EXPECT_EQ(std::vector<std::string>{Normal(c.success)}, answer->successes);
      EXPECT_TRUE(answer->failures.empty());
    } else {
      const std::vector<std::pair<int, std::string>> failures = {
          {c.failure_code, c.failure}};
      EXPECT_EQ(failures, answer->failures);
      EXPECT_TRUE(answer->successes.empty());
    }
  }
}

// Subscribe has already sent onSinks and onRoutes, and each later observer event becomes one more
// success on the same persistent query, in arrival order. Each sink's type follows IsCastSink, and
// the message bytes arrive as text.
TEST(MediaRouterQueryHandlerTest, SubscriptionCarriesTheRoutersEvents) {
  Fixture f;
  CefRefPtr<FakeQueryCallback> events = f.Subscribe();
  ASSERT_EQ(1u, f.router->observers.size());
  CefRefPtr<CefMediaObserver> observer = f.router->Observers()[0];
  observer->OnRouteStateChanged(f.route.get(), CEF_MRCS_CONNECTED);
  const char bytes[] = {'a', 'b', 'c'};
  observer->OnRouteMessageReceived(f.route.get(), bytes, sizeof(bytes));
  // An empty list replaces the known sinks rather than adding to them, which the createRoute at
  // the end shows.
  observer->OnSinks({});

  const std::vector<std::string> expected = {
      Normal("{\"name\": \"onSinks\", \"payload\": {\"sinks_list\": [{"
             "\"id\": \"1\", \"name\": \"Name 1\", \"desc\": \"Desc 1\", "
             "\"icon\": 2, \"ip_address\": \"10.0.0.1\", \"port\": 8009, "
             "\"model_name\": \"Model 1\", \"type\": \"cast\"}]}}"),
      Normal("{\"name\": \"onRoutes\", \"payload\": {\"routes_list\": [{"
             "\"id\": \"r1\", \"source_urn\": \"cast:app\", "
             "\"sink_id\": \"1\"}]}}"),
      Normal("{\"name\": \"onRouteStateChanged\", \"payload\": {"
             "\"route_id\": \"r1\", \"connection_state\": 2}}"),
      Normal("{\"name\": \"onRouteMessageReceived\", \"payload\": {"
             "\"route_id\": \"r1\", \"message\": \"abc\"}}"),
      Normal("{\"name\": \"onSinks\", \"payload\": {\"sinks_list\": []}}"),
  };
  EXPECT_EQ(expected, events->successes);
  EXPECT_TRUE(events->failures.empty());

  // The empty list made sink "1" unknown.
  CefRefPtr<FakeQueryCallback> answer = f.Ask(
      "{\"name\": \"createRoute\", \"source_urn\": \"cast:app\", "
      "\"sink_id\": \"1\"}");
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{2, "Invalid sink: 1"}}),
            answer->failures);
}

// While any sink in a list still owes its device info, no onSinks event goes out. A newer list
// replaces one still waiting, so a late answer for the older list sends nothing.
TEST(MediaRouterQueryHandlerTest, SinksGoOutOnceEveryDeviceAnswered) {
  Fixture f;
  CefRefPtr<FakeQueryCallback> events =
      f.Ask("{\"name\": \"subscribe\"}", true);
  CefRefPtr<FakeSink> slow = new FakeSink("2", false, false);
  CefRefPtr<FakeSink> quick = new FakeSink("3", true);
  f.router->Sinks({slow.get(), quick.get()});
  EXPECT_TRUE(events->successes.empty());

  // A newer list while the older one waits: only the newer goes out.
  CefRefPtr<FakeSink> slow_again = new FakeSink("2", false, false);
  f.router->Sinks({slow_again.get()});
  ASSERT_TRUE(slow->pending_info && slow_again->pending_info);
  slow->pending_info->OnMediaSinkDeviceInfo(slow->Info());
  // The superseded list's answer has arrived, yet no event was sent.
  EXPECT_TRUE(events->successes.empty());
  slow_again->pending_info->OnMediaSinkDeviceInfo(slow_again->Info());
  ASSERT_EQ(1u, events->successes.size());
  CefRefPtr<CefValue> event =
      CefParseJSON(events->successes[0], JSON_PARSER_RFC);
  CefRefPtr<CefListValue> sinks =
      event->GetDictionary()->GetDictionary("payload")->GetList("sinks_list");
  ASSERT_EQ(1u, sinks->GetSize());
  EXPECT_EQ("2", sinks->GetDictionary(0)->GetString("id").ToString());
  // Sink "2" is not a Cast sink, so its type is "dial".
  EXPECT_EQ("dial", sinks->GetDictionary(0)->GetString("type").ToString());
}

TEST(MediaRouterQueryHandlerTest, CancellingTheSubscriptionEndsIt) {
  Fixture f;
  CefRefPtr<FakeQueryCallback> events = f.Subscribe();
  const size_t heard = events->successes.size();
  CefRefPtr<CefMediaObserver> observer = f.router->Observers()[0];

  // Another query's cancellation is not the subscription's.
  f.handler.OnQueryCanceled(f.browser.get(), f.browser->main_frame.get(), 5);
  EXPECT_EQ(1u, f.router->observers.size());

  f.handler.OnQueryCanceled(f.browser.get(), f.browser->main_frame.get(), 1);
  EXPECT_TRUE(f.router->observers.empty());
  // An event already on its way reaches nobody.
  observer->OnSinks({});
  EXPECT_EQ(heard, events->successes.size());
  EXPECT_EQ(
      (std::vector<std::pair<int, std::string>>{
          {2, "Browser is not currently subscribed"}}),
      f.Ask("{\"name\": \"terminateRoute\", \"route_id\": \"r1\"}")->failures);

  // The browser may subscribe again.
  CefRefPtr<FakeQueryCallback> again = f.Ask("{\"name\": \"subscribe\"}", true);
  EXPECT_TRUE(again->failures.empty());
  EXPECT_EQ(1u, f.router->observers.size());
}

// Subscriptions, and the routes each has seen, belong to one browser. The second browser adds a
// second observer, but it has seen no route "r1", so its terminate fails and the route stays
// untouched.
TEST(MediaRouterQueryHandlerTest, EachBrowserHasItsOwnSubscription) {
  Fixture f;
  f.Subscribe();
  CefRefPtr<FakeBrowser> other = new FakeBrowser(2, kPage);
  CefRefPtr<FakeQueryCallback> second =
      f.Ask("{\"name\": \"subscribe\"}", true, 1, nullptr, other);
  EXPECT_TRUE(second->failures.empty());
  EXPECT_EQ(2u, f.router->observers.size());
  // The other browser has heard of no route.
  EXPECT_EQ(
      (std::vector<std::pair<int, std::string>>{{2, "Invalid route: r1"}}),
      f.Ask("{\"name\": \"terminateRoute\", \"route_id\": \"r1\"}", false, 3,
            nullptr, other)
          ->failures);
  EXPECT_EQ(0, f.route->terminations);

  // Other pages' queries are not this handler's.
  bool taken = true;
  // A browser on another page is not served: its query is not taken and adds no observer.
  CefRefPtr<FakeBrowser> elsewhere = new FakeBrowser(3, "http://tests/binding");
  f.Ask("{\"name\": \"subscribe\"}", true, 1, &taken, elsewhere);
  EXPECT_FALSE(taken);
  EXPECT_EQ(2u, f.router->observers.size());
}

// The router outlives the handler through the test's own reference. When the handler is destroyed,
// the registration it held is released, which leaves the router with no observers.
TEST(MediaRouterQueryHandlerTest, EndingTheHandlerLetsGoOfTheRouter) {
  CefRefPtr<FakeRouter> router = new FakeRouter();
  {
    MediaRouterQueryHandler handler(
        [router](CefRefPtr<CefBrowser>) { return router.get(); });
    CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, kPage);
    CefRefPtr<FakeQueryCallback> callback = new FakeQueryCallback();
    handler.OnQuery(browser.get(), browser->main_frame.get(), 1,
                    "{\"name\": \"subscribe\"}", true, callback.get());
    EXPECT_EQ(1u, router->observers.size());
  }
  EXPECT_TRUE(router->observers.empty());
}

}  // namespace
}  // namespace client
