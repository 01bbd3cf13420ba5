/*
 * Checks how request contexts map to cookie storages, how they report identity and sharing, when
 * their handlers are called, which requests their resource handler sees, which context popups land
 * in, how a missing extension fails, and when a storage goes away. Each test opens windowless
 * browsers against a loopback HTTP server started in SetUp; that server answers every path with
 * the same page and sets a "jar" cookie for paths under /set/. Storage counts come from a DevTools
 * query through the engine's connection. SetUp records the count at its start, and TearDown closes
 * every browser and waits until the count returns to that number, so each test starts from the
 * same state.
 */
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/context/browser_context.h"
#include "engine/engine.h"
#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_request_context.h"
#include "include/cef_request_context_handler.h"
#include "include/cef_task.h"
#include "loopback_http_server.h"
#include "string_resource_handler.h"

namespace enginetest {
namespace {

// Only cache_path is set. An empty path gives a context with no folder, which the tests expect to
// share storage with nothing else.
CefRequestContextSettings WithCachePath(const std::string& path) {
  CefRequestContextSettings settings;
  settings.cache_path = path;
  return settings;
}

// Opens |url| in a new windowless browser of |context| and waits until the
// page has loaded.
CefRefPtr<CefBrowser> OpenIn(CefRefPtr<RecordingClient> client,
                             CefRefPtr<CefRequestContext> context,
                             const std::string& url) {
  CefWindowInfo windowless;
  CefBrowserSettings settings;
  // A refused creation and a timed-out wait both yield nullptr. The browser is taken from what the
  // client recorded, so OnAfterCreated must have come first.
  if (!CefBrowserHost::CreateBrowser(windowless, client.get(), url, settings,
                                     nullptr, context)) {
    return nullptr;
  }
  if (client->WaitFor("OnAfterCreated").empty() ||
      client->WaitFor("OnLoadEnd main").empty()) {
    return nullptr;
  }
  return client->browser();
}

// Counts the storages the browser process has beside its default one.
int BrowserContextCount() {
  // -1 means the count is unknown. In TearDown's loop, -1 is never greater than the starting
  // count, so polling simply stops.
  engine::Engine* engine = engine::Engine::Get();
  if (!engine)
    return -1;
  devtools::CommandResult r = engine->connection()->SendCommandSync(
      "Target.getBrowserContexts", devtools::Json::object(), "", 10000);
  if (!r.ok)
    return -1;
  // A reply without browserContextIds falls back to an empty array and counts as 0.
  return static_cast<int>(
      r.result.value("browserContextIds", devtools::Json::array()).size());
}

// Collects every context announced to OnRequestContextInitialized and wakes waiters through a
// condition variable.
class InitializedRecorder : public CefRequestContextHandler {
 public:
  void OnRequestContextInitialized(
      CefRefPtr<CefRequestContext> request_context) override {
    std::lock_guard<std::mutex> lock(mutex_);
    contexts_.push_back(request_context.get());
    // The flag only ever goes from false to true, so one call off the UI thread is enough to
    // record it.
    if (!CefCurrentlyOn(TID_UI))
      off_ui_thread_ = true;
    changed_.notify_all();
  }
  // The contexts announced so far, after waiting for |count| of them. Kept
  // as addresses only: a context holds its handler, which must not hold it.
  std::vector<CefRequestContext*> WaitFor(size_t count,
                                          int timeout_ms = 20000) {
    // The predicate ends the wait as soon as |count| contexts have arrived; on timeout it returns
    // whatever arrived, so callers check the size. With timeout_ms 0 it just reads the current
    // list.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                      [&] { return contexts_.size() >= count; });
    return contexts_;
  }
  bool off_ui_thread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return off_ui_thread_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<CefRequestContext*> contexts_;
  bool off_ui_thread_ = false;
  IMPLEMENT_REFCOUNTING(InitializedRecorder);
};

class RequestContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    // For example, a request for /set/from-a gets "jar=from-a", and /read/0 gets no cookie. All
    // paths get the same body.
    server_ = std::make_unique<LoopbackHttpServer>([](const HttpRequest& r) {
      HttpResponse response;
      response.headers = {{"Content-Type", "text/html"}};
      const std::string set = "/set/";
      // This is a prefix test: the cookie value is everything after "/set/".
      if (r.path.compare(0, set.size(), set) == 0) {
        // Persistent, so that only the storage decides who sees it.
        response.headers.push_back(
            {"Set-Cookie",
             "jar=" + r.path.substr(set.size()) + "; Max-Age=3600; Path=/"});
      }
      response.body = "<html><body>server answer</body></html>";
      return response;
    });
    ASSERT_TRUE(server_->Start());
    // Taken after the server has started, as the baseline that TearDown waits for.
    contexts_at_start_ = BrowserContextCount();
  }
  void TearDown() override {
    // Browsers are closed before the server stops, so no open page loses its server while still in
    // use.
    for (CefRefPtr<RecordingClient>& client : clients_)
      CloseTestBrowser(client);
    clients_.clear();
    server_->Stop();
    // Storages go a moment after their last user; the next test counts
    // them and must find the browser as this one found it.
    for (int i = 0; i < 100 && BrowserContextCount() > contexts_at_start_;
         ++i) {
      // Polls for at most 100 × 100 ms = 10 s and then gives up silently, leaving the next test to
      // find the difference.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  CefRefPtr<CefBrowser> Open(CefRefPtr<CefRequestContext> context,
                             const std::string& path,
                             CefRefPtr<RecordingClient> client = nullptr) {
    if (!client)
      client = new RecordingClient();
    // The client is registered before the browser is opened, so TearDown closes it even when
    // OpenIn returns nullptr.
    clients_.push_back(client);
    return OpenIn(client, context, server_->Url(path));
  }

  // The "jar" cookie the page sees, as "jar=value", or "" without one.
  static std::string JarCookie(CefRefPtr<CefBrowser> browser) {
    // Keeps only the cookies starting with "jar=", joined with '|', so two such cookies would show
    // as "jar=x|jar=y" and none as "".
    return Evaluate(browser,
                    "document.cookie.split('; ').filter("
                    "c => c.startsWith('jar=')).join('|')");
  }

  // The Cookie header the server got for |path|; "<no request>" when none
  // came.
  std::string CookieHeaderSentFor(const std::string& path) {
    // If several requests used |path|, the last one decides. A request without a cookie header
    // gives "", which differs from "<no request>".
    std::string header = "<no request>";
    for (const HttpRequest& request : server_->Requests()) {
      if (request.path != path)
        continue;
      // Looked up under the lowercase name "cookie".
      auto it = request.headers.find("cookie");
      header = it == request.headers.end() ? "" : it->second;
    }
    return header;
  }

  std::unique_ptr<LoopbackHttpServer> server_;
  std::vector<CefRefPtr<RecordingClient>> clients_;
  int contexts_at_start_ = 0;
};

TEST_F(RequestContextTest, CookiesStayInTheStorageTheirContextNames) {
  // Two folders, so two storages that must not see each other's cookie.
  CefRefPtr<CefRequestContext> a = CefRequestContext::CreateContext(
      WithCachePath("C:\\kovrel-tests\\contexts\\a"), nullptr);
  CefRefPtr<CefRequestContext> b = CefRequestContext::CreateContext(
      WithCachePath("C:\\kovrel-tests\\contexts\\b"), nullptr);
  ASSERT_TRUE(a && b);
  // Each context gets its own value for the same cookie name and host.
  CefRefPtr<CefBrowser> setter_a = Open(a, "/set/from-a");
  ASSERT_TRUE(setter_a);
  EXPECT_EQ("jar=from-a", JarCookie(setter_a));
  CefRefPtr<CefBrowser> setter_b = Open(b, "/set/from-b");
  ASSERT_TRUE(setter_b);
  EXPECT_EQ("jar=from-b", JarCookie(setter_b));

  struct Case {
    const char* what;
    CefRefPtr<CefRequestContext> context;
    const char* expected;
  } cases[] = {
      {"the context that set it", a, "jar=from-a"},
      {"a context sharing it", CefRequestContext::CreateContext(a, nullptr),
       "jar=from-a"},
      {"a context naming the same folder differently",
       CefRequestContext::CreateContext(
           WithCachePath("c:/Kovrel-Tests/contexts/A/"), nullptr),
       "jar=from-a"},
      {"the context of the other folder", b, "jar=from-b"},
      {"a context sharing the other one",
       CefRequestContext::CreateContext(b, nullptr), "jar=from-b"},
      {"a context without a folder",
       CefRequestContext::CreateContext(WithCachePath(""), nullptr), ""},
      {"the global context", CefRequestContext::GetGlobalContext(), ""},
  };
  // Each reader uses its own /read/N path, so CookieHeaderSentFor sees only that reader's request.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.context);
    std::string path = "/read/" + std::to_string(n++);
    CefRefPtr<CefBrowser> reader = Open(c.context, path);
    ASSERT_TRUE(reader);
    EXPECT_EQ(c.expected, JarCookie(reader));
    // The network saw the same storage as the page's script.
    EXPECT_EQ(c.expected, CookieHeaderSentFor(path));
  }
}

TEST_F(RequestContextTest, BrowsersReportTheContextTheyWereCreatedIn) {
  CefRefPtr<CefRequestContext> own = CefRequestContext::CreateContext(
      WithCachePath("C:\\kovrel-tests\\contexts\\report"), nullptr);
  CefRefPtr<CefBrowser> in_own = Open(own, "/own");
  CefRefPtr<CefBrowser> in_global = Open(nullptr, "/global");
  ASSERT_TRUE(in_own && in_global);
  // A browser opened with a null context is expected to report the global one.
  EXPECT_TRUE(own->IsSame(in_own->GetHost()->GetRequestContext()));
  CefRefPtr<CefRequestContext> global =
      in_global->GetHost()->GetRequestContext();
  ASSERT_TRUE(global);
  EXPECT_TRUE(global->IsGlobal());
  EXPECT_TRUE(global->IsSame(CefRequestContext::GetGlobalContext()));
}

TEST_F(RequestContextTest, ContextsTellWhatTheyShare) {
  CefRefPtr<CefRequestContext> global = CefRequestContext::GetGlobalContext();
  CefRefPtr<CefRequestContext> a = CefRequestContext::CreateContext(
      WithCachePath("C:\\kovrel-tests\\contexts\\share"), nullptr);
  CefRefPtr<CefRequestContext> a_again = CefRequestContext::CreateContext(
      WithCachePath("C:/kovrel-tests/contexts/SHARE"), nullptr);
  CefRefPtr<CefRequestContext> on_a =
      CefRequestContext::CreateContext(a, nullptr);
  CefRefPtr<CefRequestContext> on_global =
      CefRequestContext::CreateContext(global, nullptr);
  // The two folderless contexts are expected to share storage with nothing, neither with each
  // other nor with global.
  CefRefPtr<CefRequestContext> blank1 =
      CefRequestContext::CreateContext(WithCachePath(""), nullptr);
  CefRefPtr<CefRequestContext> blank2 =
      CefRequestContext::CreateContext(WithCachePath(""), nullptr);
  ASSERT_TRUE(global && a && a_again && on_a && on_global && blank1 && blank2);

  EXPECT_TRUE(global->IsGlobal());
  EXPECT_FALSE(on_global->IsGlobal());
  EXPECT_FALSE(a->IsGlobal());

  struct Case {
    const char* what;
    CefRefPtr<CefRequestContext> left, right;
    bool same, sharing;
  } cases[] = {
      {"global with itself", global, CefRequestContext::GetGlobalContext(),
       true, true},
      {"a context with itself", a, a, true, true},
      {"the same folder twice", a, a_again, false, true},
      {"made from another", a, on_a, false, true},
      {"made from the global one", global, on_global, false, true},
      {"a folder and the global one", a, global, false, false},
      {"two without a folder", blank1, blank2, false, false},
      {"without a folder and global", blank1, global, false, false},
      {"none", a, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // IsSame compares identity, while IsSharingWith compares storage. So a and a_again, whose
    // paths differ only in separators and case, are not the same but do share.
    EXPECT_EQ(c.same, c.left->IsSame(c.right));
    EXPECT_EQ(c.sharing, c.left->IsSharingWith(c.right));
  }

  // The cache path is reported exactly as it was given, not normalised.
  EXPECT_EQ("C:\\kovrel-tests\\contexts\\share", a->GetCachePath().ToString());
  EXPECT_EQ("C:/kovrel-tests/contexts/SHARE",
            a_again->GetCachePath().ToString());
  // A context made from another reports the other's path.
  EXPECT_EQ(a->GetCachePath(), on_a->GetCachePath());
  EXPECT_TRUE(blank1->GetCachePath().empty());
  // Creating a context from a null one yields null rather than a new context.
  EXPECT_FALSE(CefRequestContext::CreateContext(nullptr, nullptr));
}

TEST_F(RequestContextTest, HandlerHearsOnceOnTheUiThreadWhenTheContextIsReady) {
  CefRefPtr<InitializedRecorder> own_handler = new InitializedRecorder();
  CefRefPtr<InitializedRecorder> shared_handler = new InitializedRecorder();
  CefRefPtr<CefRequestContext> own = CefRequestContext::CreateContext(
      WithCachePath("C:\\kovrel-tests\\contexts\\init"), own_handler);
  CefRefPtr<CefRequestContext> shared =
      CefRequestContext::CreateContext(own, shared_handler);
  ASSERT_TRUE(own && shared);
  // GetHandler returns the very handler passed in.
  EXPECT_TRUE(own->GetHandler() == own_handler.get());

  // The handler of a context built on |own| is called for its own context, not for |own|, and each
  // handler hears exactly once.
  std::vector<CefRequestContext*> heard = own_handler->WaitFor(1);
  ASSERT_EQ(1u, heard.size());
  EXPECT_EQ(own.get(), heard[0]);
  heard = shared_handler->WaitFor(1);
  ASSERT_EQ(1u, heard.size());
  EXPECT_EQ(shared.get(), heard[0]);

  // A browser in an announced context works at once.
  CefRefPtr<CefBrowser> browser = Open(own, "/after-init");
  ASSERT_TRUE(browser);
  EXPECT_EQ("server answer", Evaluate(browser, "document.body.textContent"));

  // Nothing more arrives later, and nothing arrived off the UI thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // A timeout of 0 reads the list without waiting. After the 300 ms pause, a size of 1 shows that
  // no second announcement came.
  EXPECT_EQ(1u, own_handler->WaitFor(1, 0).size());
  EXPECT_EQ(1u, shared_handler->WaitFor(1, 0).size());
  EXPECT_FALSE(own_handler->off_ui_thread());
  EXPECT_FALSE(shared_handler->off_ui_thread());
}

// Answers one path itself; records what it was asked and where.
class ContextAnswerHandler : public CefRequestContextHandler,
                             public CefResourceRequestHandler {
 public:

  // Returns itself for every request, so GetResourceHandler below decides whether the request is
  // answered or goes to the network.
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      bool is_navigation,
      bool is_download,
      const CefString& request_initiator,
      bool& disable_default_handling) override {
    const std::string url = request->GetURL().ToString();
    // The browser asks for each site's icon on its own; only the pages'
    // requests count here.
    if (url.find("/favicon.ico") != std::string::npos)
      return this;
    std::lock_guard<std::mutex> lock(mutex_);
    asked_.push_back(url);
    // Like the flags below, this one only ever turns true, so a single stray call stays visible.
    if (!CefCurrentlyOn(TID_IO))
      off_io_thread_ = true;
    if (!is_navigation)
      saw_non_navigation_ = true;
    return this;
  }
  CefRefPtr<CefResourceHandler> GetResourceHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request) override {
    std::string url = request->GetURL().ToString();
    // Matches any URL containing the path, including "/answered-by-context?client". Everything
    // else gets nullptr and is loaded normally.
    if (url.find("/answered-by-context") == std::string::npos)
      return nullptr;
    return new StringResourceHandler("text/html",
                                     "<html><body>context answer</body></html>");
  }

  std::vector<std::string> asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }
  bool off_io_thread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return off_io_thread_;
  }
  bool saw_non_navigation() {
    std::lock_guard<std::mutex> lock(mutex_);
    return saw_non_navigation_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> asked_;
  bool off_io_thread_ = false;
  bool saw_non_navigation_ = false;
  IMPLEMENT_REFCOUNTING(ContextAnswerHandler);
};

// A client whose own request handler answers every request: the context's
// handler must then not be asked.
class SelfAnsweringClient : public RecordingClient,
                            public CefResourceRequestHandler {
 public:
  // Claims every request itself, so the context handler's count stays unchanged for this browser.
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      bool is_navigation,
      bool is_download,
      const CefString& request_initiator,
      bool& disable_default_handling) override {
    return this;
  }

 private:
  IMPLEMENT_REFCOUNTING(SelfAnsweringClient);
};

TEST_F(RequestContextTest, ContextHandlerAnswersRequestsOfItsBrowsers) {
  CefRefPtr<ContextAnswerHandler> handler = new ContextAnswerHandler();
  CefRefPtr<CefRequestContext> context = CefRequestContext::CreateContext(
      WithCachePath("C:\\kovrel-tests\\contexts\\answers"), handler);
  ASSERT_TRUE(context);

  CefRefPtr<CefBrowser> answered = Open(context, "/answered-by-context");
  ASSERT_TRUE(answered);
  EXPECT_EQ("context answer", Evaluate(answered, "document.body.textContent"));
  // "<no request>" proves the server never saw the answered request.
  EXPECT_EQ("<no request>", CookieHeaderSentFor("/answered-by-context"));
  std::vector<std::string> asked = handler->asked();
  ASSERT_EQ(1u, asked.size()) << testing::PrintToString(asked);
  EXPECT_EQ(server_->Url("/answered-by-context"), asked[0]);
  EXPECT_FALSE(handler->off_io_thread());
  EXPECT_FALSE(handler->saw_non_navigation());

  // Requests it lets through reach the network.
  CefRefPtr<CefBrowser> passed = Open(context, "/passed-on");
  ASSERT_TRUE(passed);
  EXPECT_EQ("server answer", Evaluate(passed, "document.body.textContent"));
  // Two entries: /answered-by-context and /passed-on.
  EXPECT_EQ(2u, handler->asked().size())
      << testing::PrintToString(handler->asked());

  // Browsers of other contexts never reach it.
  CefRefPtr<CefBrowser> elsewhere = Open(nullptr, "/answered-by-context");
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ("server answer", Evaluate(elsewhere, "document.body.textContent"));
  // Nor does a request the client's own handler took.
  CefRefPtr<CefBrowser> client_first =
      Open(context, "/answered-by-context?client", new SelfAnsweringClient());
  ASSERT_TRUE(client_first);
  EXPECT_EQ("server answer",
            Evaluate(client_first, "document.body.textContent"));
  // Still 2 after the global-context browser and the self-answering client, so neither reached the
  // context handler.
  EXPECT_EQ(2u, handler->asked().size())
      << testing::PrintToString(handler->asked());
}

// Takes every popup into a browser of |popup_client_|.
class OpenerClient : public RecordingClient {
 public:
  // Setting |client| directs the popup's events to popup_client_. Returning false lets the popup
  // open.
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser,
                     CefRefPtr<CefFrame> frame,
                     const CefString& target_url,
                     const CefString& target_frame_name,
                     cef_window_open_disposition_t disposition,
                     bool user_gesture,
                     const CefPopupFeatures& features,
                     CefWindowInfo& window_info,
                     CefRefPtr<CefClient>& client,
                     CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue>& extra_info,
                     bool* no_javascript_access) override {
    client = popup_client_;
    return false;
  }
  // Created along with the opener, so it exists before any popup does.
  CefRefPtr<RecordingClient> popup_client_ = new RecordingClient();

 private:
  IMPLEMENT_REFCOUNTING(OpenerClient);
};

TEST_F(RequestContextTest, PopupsOpenInTheirOpenersContext) {
  CefRefPtr<CefRequestContext> context = CefRequestContext::CreateContext(
      WithCachePath("C:\\kovrel-tests\\contexts\\popups"), nullptr);
  CefRefPtr<OpenerClient> opener_client = new OpenerClient();
  CefRefPtr<CefBrowser> opener =
      Open(context, "/set/for-popup", opener_client.get());
  ASSERT_TRUE(opener);
  // Registered so that TearDown also closes the popup's browser.
  clients_.push_back(opener_client->popup_client_);
  opener->GetMainFrame()->ExecuteJavaScript(
      "window.open('/popup', 'report', 'width=320,height=240')", "", 0);
  ASSERT_NE("", opener_client->popup_client_->WaitFor("OnAfterCreated"));
  CefRefPtr<CefBrowser> popup = opener_client->popup_client_->browser();
  ASSERT_TRUE(popup);
  // The popup may have loaded before anyone listened to it.
  std::string text;
  // Polls for up to 50 × 100 ms = 5 s, because the load-end event may have fired before anyone
  // waited for it.
  for (int i = 0; i < 50 && text != "server answer"; ++i) {
    text = Evaluate(popup, "document.body ? document.body.textContent : ''");
    if (text != "server answer")
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ("server answer", text);
  EXPECT_TRUE(context->IsSame(popup->GetHost()->GetRequestContext()));
  // The cookie set by the opener's /set/for-popup load is visible in the popup, which confirms the
  // storage is shared.
  EXPECT_EQ("jar=for-popup", JarCookie(popup));
}

// Collects load failures with a condition variable. Unlike InitializedRecorder, the UI-thread flag
// is overwritten by each failure, so it describes the last one.
class ExtensionLoadRecorder : public CefExtensionHandler {
 public:
  void OnExtensionLoadFailed(cef_errorcode_t result) override {
    std::lock_guard<std::mutex> lock(mutex_);
    results_.push_back(result);
    on_ui_thread_ = CefCurrentlyOn(TID_UI);
    changed_.notify_all();
  }
  void OnExtensionLoaded(CefRefPtr<CefExtension> extension) override {
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_ = true;
  }
  std::vector<cef_errorcode_t> WaitForFailure() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10),
                      [&] { return !results_.empty(); });
    return results_;
  }
  bool on_ui_thread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return on_ui_thread_;
  }
  bool loaded() {
    std::lock_guard<std::mutex> lock(mutex_);
    return loaded_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<cef_errorcode_t> results_;
  bool on_ui_thread_ = false;
  bool loaded_ = false;
  IMPLEMENT_REFCOUNTING(ExtensionLoadRecorder);
};

TEST_F(RequestContextTest, ExtensionFromAMissingFolderFails) {
  CefRefPtr<CefRequestContext> context = CefRequestContext::GetGlobalContext();
  CefRefPtr<ExtensionLoadRecorder> handler = new ExtensionLoadRecorder();
  context->LoadExtension("C:\\kovrel-tests\\extension", nullptr, handler);
  std::vector<cef_errorcode_t> results = handler->WaitForFailure();
  ASSERT_EQ(1u, results.size());
  EXPECT_EQ(ERR_FILE_NOT_FOUND, results[0]);
  EXPECT_TRUE(handler->on_ui_thread());
  EXPECT_FALSE(handler->loaded());
  // The list is filled in advance, so an empty result shows that GetExtensions cleared it rather
  // than leaving it untouched.
  std::vector<CefString> ids = {"left over"};
  EXPECT_TRUE(context->GetExtensions(ids));
  EXPECT_TRUE(ids.empty());
}

TEST_F(RequestContextTest, StorageGoesWithTheLastContextAndBrowserUsingIt) {
  const int before = BrowserContextCount();
  ASSERT_GE(before, 0);
  CefRefPtr<InitializedRecorder> handler = new InitializedRecorder();
  CefRefPtr<CefRequestContext> context = CefRequestContext::CreateContext(
      WithCachePath("C:\\kovrel-tests\\contexts\\goes"), handler);
  // Waiting for the announcement first ensures the new storage exists before the count is checked.
  ASSERT_EQ(1u, handler->WaitFor(1).size());
  EXPECT_EQ(before + 1, BrowserContextCount());
  CefRefPtr<RecordingClient> client = new RecordingClient();
  ASSERT_TRUE(OpenIn(client, context, server_->Url("/goes")));
  // Releasing both test references leaves the browser as the only holder of the context.
  handler = nullptr;
  context = nullptr;
  // The browser still holds it.
  EXPECT_EQ(before + 1, BrowserContextCount());

  CloseTestBrowser(client);
  client = nullptr;
  int count = -1;
  // Polls for up to 50 × 100 ms = 5 s, since storages go away a moment after their last user.
  for (int i = 0; i < 50; ++i) {
    count = BrowserContextCount();
    if (count == before)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(before, count);
}

}  // namespace
}  // namespace enginetest
