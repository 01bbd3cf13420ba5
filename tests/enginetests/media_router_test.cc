// The media router on a running framework, and the media router test page
// in a real browser with the application's handler behind it. No Cast or
// DIAL device is reachable here, so the lists are empty and every route
// request fails; what is checked is that each answer comes, comes on the UI
// thread and says what went wrong.

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_media_router.h"
#include "include/cef_resource_request_handler.h"
#include "include/wrapper/cef_message_router.h"
#include "include/wrapper/cef_resource_manager.h"
#include "query_clients.h"
#include "tests/kovrel/browser/media_router_query_handler.h"
#include "tests/kovrel/browser/test_runner.h"

namespace enginetest {
namespace {

// Collects what the router tells, as lines, and whether each came on the
// UI thread.
class Recorder : public CefMediaObserver, public CefMediaRouteCreateCallback {
 public:
  // Each observer callback is recorded as one line: the sink or route count, or just the event's
  // name.
  void OnSinks(const std::vector<CefRefPtr<CefMediaSink>>& sinks) override {
    Add("sinks " + std::to_string(sinks.size()));
  }
  void OnRoutes(const std::vector<CefRefPtr<CefMediaRoute>>& routes) override {
    Add("routes " + std::to_string(routes.size()));
  }
  void OnRouteStateChanged(CefRefPtr<CefMediaRoute>, ConnectionState) override {
    Add("state");
  }
  void OnRouteMessageReceived(CefRefPtr<CefMediaRoute>,
                              const void*,
                              size_t) override {
    Add("message");
  }
  void OnMediaRouteCreateFinished(RouteCreateResult result,
                                  const CefString& error,
                                  CefRefPtr<CefMediaRoute> route) override {
    // The result is written as its number, followed by the error text, for example "created 4 Sink
    // not found: stray".
    Add("created " + std::to_string(result) + " " + error.ToString() +
        (route ? " with route" : ""));
  }

  // The lines once there are |count|, or those there are after
  // |timeout_ms|.
  std::vector<std::string> Wait(size_t count, int timeout_ms = 10000) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate form returns as soon as |count| lines exist, or when the timeout ends. In both
    // cases the caller gets a copy of whatever lines were collected.
    cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                 [&] { return lines_.size() >= count; });
    return lines_;
  }
  bool all_on_ui() {
    std::lock_guard<std::mutex> lock(mutex_);
    return all_on_ui_;
  }

 private:
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Once any callback runs off the UI thread, all_on_ui_ stays false for good.
    all_on_ui_ = all_on_ui_ && CefCurrentlyOn(TID_UI);
    lines_.push_back(line);
    cv_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;
  bool all_on_ui_ = true;
  IMPLEMENT_REFCOUNTING(Recorder);
};

// A sink the application made up: no router knows it.
class StraySink : public CefMediaSink {
 public:
  // "stray" is not a sink any router has listed, so CreateRoute with it fails with "Sink not
  // found: stray".
  CefString GetId() override { return "stray"; }
  CefString GetName() override { return "Stray"; }
  CefString GetDescription() override { return ""; }
  IconType GetIconType() override { return CEF_MSIT_GENERIC; }
  void GetDeviceInfo(CefRefPtr<CefMediaSinkDeviceInfoCallback>) override {}
  bool IsCastSink() override { return true; }
  bool IsDialSink() override { return false; }
  bool IsCompatibleWith(CefRefPtr<CefMediaSource>) override { return true; }

 private:
  IMPLEMENT_REFCOUNTING(StraySink);
};

TEST(MediaRouterEngineTest, ObserversHearTheListsOnTheUiThreadUntilReleased) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  CefRefPtr<CefMediaRouter> router = CefMediaRouter::GetGlobalMediaRouter();
  ASSERT_TRUE(router);
  CefRefPtr<Recorder> recorder = new Recorder();
  CefRefPtr<CefRegistration> registration = router->AddObserver(recorder);
  ASSERT_TRUE(registration);
  // Adding an observer alone delivers one sinks list and one routes list, with no Notify call.
  EXPECT_EQ((std::vector<std::string>{"sinks 0", "routes 0"}),
            recorder->Wait(2));

  // Each explicit notification adds one more line, in the order the calls were made.
  router->NotifyCurrentSinks();
  router->NotifyCurrentRoutes();
  EXPECT_EQ(
      (std::vector<std::string>{"sinks 0", "routes 0", "sinks 0", "routes 0"}),
      recorder->Wait(4));
  EXPECT_TRUE(recorder->all_on_ui());

  // Released: calls already posted reach it no more either. Posted and
  // released within one task of the UI thread, so the posted call cannot
  // have started before the release.
  RunOnUi([&router, &registration] {
    router->NotifyCurrentSinks();
    registration = nullptr;
  });
  // Posted after the registration was dropped, so it must not reach the recorder.
  router->NotifyCurrentRoutes();
  // Two empty round trips through the UI thread give anything already posted time to run before
  // the count is checked.
  RunOnUi([] {});
  RunOnUi([] {});
  // Waits 500 ms for a fifth line, which must not come.
  EXPECT_EQ(4u, recorder->Wait(5, 500).size());
  // A null observer gets no registration.
  EXPECT_FALSE(router->AddObserver(nullptr));
}

TEST(MediaRouterEngineTest, SourcesFromUrnsAndRouteRequestsThatCannotSucceed) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  CefRefPtr<CefMediaRouter> router = CefMediaRouter::GetGlobalMediaRouter();
  ASSERT_TRUE(router);
  // The cases cover an upper-case scheme, a query after the id, an empty id after "cast:", an
  // unknown scheme, a plain URL and an empty string. Only cast and dial URNs with an id give a
  // source.
  struct Case {
    const char* urn;
    bool valid;
    bool cast;
  } cases[] = {
      {"cast:CC1AD845", true, true},   {"cast:CC1AD845?clientId=1", true, true},
      {"CAST:0F5096E8", true, true},   {"dial:YouTube", true, false},
      {"cast:", false, false},         {"castx:1", false, false},
      {"http://tests/", false, false}, {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.urn);
    CefRefPtr<CefMediaSource> source = router->GetSource(c.urn);
    ASSERT_EQ(c.valid, source != nullptr);
    if (!source)
      continue;
    // The id is the URN exactly as given, including an upper-case scheme.
    EXPECT_EQ(c.urn, source->GetId().ToString());
    EXPECT_EQ(c.cast, source->IsCastSource());
    // Every valid source is exactly one of cast or dial.
    EXPECT_EQ(!c.cast, source->IsDialSource());
  }

  CefRefPtr<Recorder> recorder = new Recorder();
  CefRefPtr<CefMediaSource> source = router->GetSource("cast:CC1AD845");
  // The four requests cover an unknown sink, a null source, a null sink and a missing callback.
  // Only three lines are expected, because the last request has no callback to report to. They
  // arrive in the order the calls were made.
  router->CreateRoute(source, new StraySink(), recorder);
  router->CreateRoute(nullptr, new StraySink(), recorder);
  router->CreateRoute(source, nullptr, recorder);
  router->CreateRoute(source, new StraySink(), nullptr);  // nobody to tell
  EXPECT_EQ((std::vector<std::string>{"created 4 Sink not found: stray",
                                      "created 0 Invalid source",
                                      "created 0 Invalid sink"}),
            recorder->Wait(3));
  EXPECT_TRUE(recorder->all_on_ui());
}

TEST(MediaRouterEngineTest, ContextsSharingAStorageShareItsRouter) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  CefRefPtr<CefRequestContext> global = CefRequestContext::GetGlobalContext();
  // Made from the global context, so it shares the global storage and therefore its router.
  CefRefPtr<CefRequestContext> sharing =
      CefRequestContext::CreateContext(global, nullptr);
  // Default settings give this context a storage of its own, and so a separate router, which stays
  // the same across calls.
  CefRefPtr<CefRequestContext> own =
      CefRequestContext::CreateContext(CefRequestContextSettings(), nullptr);
  ASSERT_TRUE(global && sharing && own);
  CefRefPtr<CefMediaRouter> router = CefMediaRouter::GetGlobalMediaRouter();
  EXPECT_EQ(router.get(), global->GetMediaRouter().get());
  EXPECT_EQ(router.get(), sharing->GetMediaRouter().get());
  EXPECT_NE(router.get(), own->GetMediaRouter().get());
  EXPECT_EQ(own->GetMediaRouter().get(), own->GetMediaRouter().get());

  // An observer of one storage's router hears nothing of another's.
  CefRefPtr<Recorder> recorder = new Recorder();
  CefRefPtr<CefRegistration> registration =
      own->GetMediaRouter()->AddObserver(recorder);
  // The own router's observer gets its first pair of lists.
  ASSERT_EQ(2u, recorder->Wait(2).size());
  // A notification on the global router, followed by two UI round trips, must still leave only
  // those two lines.
  router->NotifyCurrentSinks();
  RunOnUi([] {});
  RunOnUi([] {});
  EXPECT_EQ(2u, recorder->Wait(3, 500).size());
}

// Serves the test origin as the application does and routes its queries to
// the media router page's handler.
class MediaPageClient : public RouterClient<client::MediaRouterQueryHandler>,
                        public CefResourceRequestHandler {
 public:
  MediaPageClient()
      : RouterClient(CefMessageRouterConfig()),
        manager_(new CefResourceManager()) {
    client::test_runner::SetupTestResources(manager_, &pages_);
  }

  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser>,
      CefRefPtr<CefFrame>,
      CefRefPtr<CefRequest>,
      bool,
      bool,
      const CefString&,
      bool&) override {
    // The client itself handles every resource request and passes it on to the resource manager.
    return this;
  }
  ReturnValue OnBeforeResourceLoad(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      CefRefPtr<CefRequestCallback> callback) override {
    return manager_->OnBeforeResourceLoad(browser, frame, request, callback);
  }
  CefRefPtr<CefResourceHandler> GetResourceHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request) override {
    return manager_->GetResourceHandler(browser, frame, request);
  }

 private:
  client::test_runner::StringResourceMap pages_;
  CefRefPtr<CefResourceManager> manager_;
  IMPLEMENT_REFCOUNTING(MediaPageClient);
};

// The page's log once it holds |wanted|, or what it held after 20 s.
std::string LogWith(CefRefPtr<CefBrowser> browser, const std::string& wanted) {
  // Polls up to 200 times at 100 ms. It returns the last log even when |wanted| never appears, so
  // failed expectations can print it.
  std::string log;
  for (int i = 0; i < 200; ++i) {
    log = Evaluate(browser, "document.getElementById('log').textContent");
    if (log.find(wanted) != std::string::npos)
      break;
    Sleep(100);
  }
  return log;
}

TEST(MediaRouterPageTest, ThePageSubscribesAndShowsTheRoutersAnswers) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  CefRefPtr<MediaPageClient> client = new MediaPageClient();
  const std::string url = "http://tests/media_router";
  CefRefPtr<CefBrowser> browser = CreateTestBrowser(client.get(), url);
  ASSERT_TRUE(browser);
  ASSERT_NE("", client->WaitFor("OnLoadEnd main 200 " + url));

  // Once onRoutes is in the log, both initial events are expected, each with an empty list.
  std::string log = LogWith(browser, "onRoutes");
  EXPECT_NE(std::string::npos,
            log.find("Event: {\"name\":\"onSinks\",\"payload\":"
                     "{\"sinks_list\":[]}}"))
      << log;
  EXPECT_NE(std::string::npos,
            log.find("Event: {\"name\":\"onRoutes\",\"payload\":"
                     "{\"routes_list\":[]}}"))
      << log;
  // With empty lists, the page shows "none" in the first cell of each table.
  EXPECT_EQ("none|none",
            Evaluate(browser,
                     "document.querySelector('#sinks td').textContent + '|' +"
                     "document.querySelector('#routes td').textContent"));

  // The page's own forms send the requests.
  Evaluate(browser,
           "(document.getElementById('sink').value = 'tv',"
           " document.querySelector('#create button').click(), '')");
  // The page fills a form field and clicks its button. The trailing '' in the script makes the
  // evaluated value an empty string. The router's error text then appears in the page's log.
  EXPECT_NE(
      std::string::npos,
      LogWith(browser, "Invalid sink").find("Failure 2: Invalid sink: tv"));
  Evaluate(browser,
           "(document.getElementById('source').value = 'rtsp://x',"
           " document.querySelector('#create button').click(), '')");
  EXPECT_NE(std::string::npos,
            LogWith(browser, "Invalid source")
                .find("Failure 2: Invalid source: rtsp://x"));
  Evaluate(browser,
           "(document.getElementById('route').value = 'r1',"
           " document.querySelector('#message button').click(), '')");
  EXPECT_NE(
      std::string::npos,
      LogWith(browser, "Invalid route").find("Failure 2: Invalid route: r1"));

  // Reloading cancels the old subscription, so the new page's is accepted.
  Evaluate(browser, "(window.oldPage = 'yes', '')");
  browser->Reload();
  // Waits until window.oldPage is gone, which means the reloaded page's window is the one now
  // running scripts.
  for (int i = 0;
       i < 200 && Evaluate(browser, "String(window.oldPage)") == "yes"; ++i) {
    Sleep(100);
  }
  log = LogWith(browser, "onRoutes");
  // The new page's subscription must be accepted, not refused as a duplicate of the old page's.
  EXPECT_EQ(std::string::npos, log.find("already subscribed")) << log;
  EXPECT_NE(std::string::npos, log.find("onSinks")) << log;

  CloseTestBrowser(client);
}

}  // namespace
}  // namespace enginetest
