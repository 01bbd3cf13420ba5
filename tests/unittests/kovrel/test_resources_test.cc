// The test origin's pages as the resource manager serves them: the request
// dump page and the string pages. The manager runs on the framework's own
// IO thread (the framework is started without a browser).

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "core/context.h"
#include "gtest/gtest.h"
#include "include/cef_app.h"
#include "include/cef_request.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_resource_manager.h"
#include "resources/request_impl.h"
#include "resources/resource_handler_runner.h"
#include "tests/kovrel/browser/test_runner.h"

namespace client {
namespace test_runner {
namespace {

// A one-shot flag that another thread sets. Wait returns false if the flag is not set within five
// seconds, so a lost callback fails the test instead of hanging it.
class Signal {
 public:
  void Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    cv_.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate handles spurious wakeups and a Set that happened before Wait began.
    return cv_.wait_for(lock, std::chrono::seconds(5), [this] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
};

// Runs work on the framework's IO thread and blocks the test thread until it has finished. The
// task captures done and work by reference, which relies on this frame staying alive until the
// task has run. ASSERT_TRUE returns only from OnIo.
void OnIo(std::function<void()> work) {
  Signal done;
  ASSERT_TRUE(CefPostTask(TID_IO, base::Closure([&] {
                            work();
                            done.Set();
                          })));
  ASSERT_TRUE(done.Wait());
}

struct Served {
  bool answered = false;  // a provider gave a handler
  int status = 0;
  std::string mime_type;
  std::string body;
  CefResponse::HeaderMap headers;
};

// Either answer from the manager's asynchronous path only wakes the waiting test; whether the load
// was allowed is not recorded.
class ContinueCallback : public CefRequestCallback {
 public:
  explicit ContinueCallback(Signal* done) : done_(done) {}
  void Continue(bool allow) override { done_->Set(); }
  void Cancel() override { done_->Set(); }

 private:
  Signal* done_;
  IMPLEMENT_REFCOUNTING(ContinueCallback);
};

class TestResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    cef_core::SetEngineHooksForTesting(nullptr);
    // The framework starts once for each test, with no app and no sandbox information, and
    // CefShutdown in TearDown matches it.
    ASSERT_TRUE(CefInitialize(CefMainArgs(::GetModuleHandleW(nullptr)),
                              CefSettings(), nullptr, nullptr));
    manager_ = new CefResourceManager();
    // From the test's thread, as the client handler's constructor does.
    SetupTestResources(manager_, &pages_);
    // Tasks on the IO thread run in order, so an empty round-trip waits until anything
    // SetupTestResources posted there has run.
    OnIo([] {});
  }
  void TearDown() override {
    // Drops the test's reference to the manager, then waits until IO work queued so far has run,
    // all before CefShutdown.
    manager_ = nullptr;
    OnIo([] {});
    CefShutdown();
  }

  Served Load(CefRefPtr<CefRequestImpl> request) {
    // Each load gets a fresh identifier, starting at 1 and never reused within the process.
    static uint64_t next_id = 1;
    request->SetIdentifier(next_id++);
    Signal done;
    CefRefPtr<CefResourceHandler> handler;
    OnIo([&] {
      // Either the manager answers at once with RV_CONTINUE and done is set here, or it answers
      // later through the callback, which sets done; the test waits on the same signal in both
      // cases.
      if (manager_->OnBeforeResourceLoad(nullptr, nullptr, request.get(),
                                         new ContinueCallback(&done)) ==
          RV_CONTINUE) {
        done.Set();
      }
    });
    EXPECT_TRUE(done.Wait());
    // The handler is requested only after the load step has completed. A null handler means no
    // provider answered, so answered stays false.
    OnIo([&] {
      handler = manager_->GetResourceHandler(nullptr, nullptr, request.get());
    });
    Served served;
    if (!handler)
      return served;
    served.answered = true;
    // RunResourceHandler drives the handler to completion within five seconds and returns the
    // response and body; any error other than ERR_NONE fails the test.
    cef_resources::HandlerOutcome outcome = cef_resources::RunResourceHandler(
        handler, request.get(), std::chrono::milliseconds(5000));
    EXPECT_EQ(ERR_NONE, outcome.error);
    served.status = outcome.response->GetStatus();
    served.mime_type = outcome.response->GetMimeType().ToString();
    outcome.response->GetHeaderMap(served.headers);
    served.body = outcome.body;
    return served;
  }

  Served Load(const std::string& url) {
    CefRefPtr<CefRequestImpl> request = new CefRequestImpl();
    request->SetURL(url);
    request->SetMethod("GET");
    return Load(request);
  }

  // The string pages that SetupTestResources was given; the tests write to it only on the IO
  // thread.
  StringResourceMap pages_;
  CefRefPtr<CefResourceManager> manager_;
};

TEST_F(TestResourcesTest, RequestDumpAnswersOnlyItsOwnUrl) {
  for (const char* url : {"http://tests/request", "http://tests/request.html",
                          "http://tests/request?a=1#f"}) {
    SCOPED_TRACE(url);
    Served served = Load(url);
    ASSERT_TRUE(served.answered);
    EXPECT_EQ(200, served.status);
    EXPECT_EQ("text/html", served.mime_type);
    // The page shows the URL the page asked for, not the filtered one.
    EXPECT_EQ("<html><body bgcolor=\"white\"><pre>URL: " + std::string(url) +
                  "\nMethod: GET</pre></body></html>",
              served.body);
  }
  // A longer name, a deeper path, another host and another extension all go unanswered, so only
  // the exact path, with or without .html, matches.
  for (const char* url :
       {"http://tests/request2.html", "http://tests/sub/request.html",
        "http://other/request.html", "http://tests/request.htm"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(Load(url).answered);
  }
}

TEST_F(TestResourcesTest, RequestDumpShowsPostDataAndAllowsOnlyTestOrigins) {
  CefRefPtr<CefRequestImpl> request = new CefRequestImpl();
  CefRefPtr<CefPostData> post = CefPostData::Create();
  CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
  const std::string bytes = "arg1=val1&arg2=val2";
  element->SetToBytes(bytes.size(), bytes.data());
  post->AddElement(element);
  CefRequest::HeaderMap headers = {{"X-My-Header", "My Header Value"},
                                   {"Origin", "http://tests"}};
  request->Set("http://tests/request", "POST", post, headers);
  Served served = Load(request);
  ASSERT_TRUE(served.answered);
  EXPECT_NE(std::string::npos, served.body.find("\nMethod: POST"));
  EXPECT_NE(std::string::npos,
            served.body.find("\n\tX-My-Header: My Header Value"));
  EXPECT_NE(std::string::npos,
            served.body.find("\nPost Data:\n\tBytes: arg1=val1&amp;arg2=val2"));
  auto allow = served.headers.find("Access-Control-Allow-Origin");
  ASSERT_NE(served.headers.end(), allow);
  EXPECT_EQ("http://tests", allow->second.ToString());

  // Whatever the request carries is shown as text, never as markup.
  request = new CefRequestImpl();
  post = CefPostData::Create();
  element = CefPostDataElement::Create();
  // An &amp; that is already escaped must become &amp;amp;, so the page shows exactly the bytes
  // that were sent.
  const std::string markup = "<script>alert('x')</script>&amp;";
  element->SetToBytes(markup.size(), markup.data());
  post->AddElement(element);
  // The query's <b> must be escaped in the URL line as well.
  request->Set("http://tests/request?<b>", "POST", post, {});
  served = Load(request);
  ASSERT_TRUE(served.answered);
  EXPECT_EQ(std::string::npos, served.body.find("<script>"));
  EXPECT_EQ(std::string::npos, served.body.find("<b>"));
  EXPECT_NE(
      std::string::npos,
      served.body.find("&lt;script&gt;alert('x')&lt;/script&gt;&amp;amp;"));
  EXPECT_NE(std::string::npos,
            served.body.find("URL: http://tests/request?&lt;b&gt;"));

  request = new CefRequestImpl();
  // An origin that only starts with tests gets no allow header.
  request->Set("http://tests/request", "GET", nullptr,
               {{"Origin", "http://testsuite.example"}});
  served = Load(request);
  ASSERT_TRUE(served.answered);
  EXPECT_EQ(0u, served.headers.count("Access-Control-Allow-Origin"));
}

TEST_F(TestResourcesTest, StringPagesServeTheirThreeNamesOnly) {
  // pages_ is written on IO, the thread on which the manager's providers run.
  OnIo([&] { pages_["get_source.html"] = "<p>source</p>"; });
  Served source = Load("http://tests/get_source.html");
  ASSERT_TRUE(source.answered);
  EXPECT_EQ("<p>source</p>", source.body);
  EXPECT_EQ("text/html", source.mime_type);

  // Without extension the filter adds it; nothing stored yet.
  for (const char* url :
       {"http://tests/get_text", "http://tests/plugin_info.html"}) {
    SCOPED_TRACE(url);
    Served served = Load(url);
    ASSERT_TRUE(served.answered);
    EXPECT_EQ(200, served.status);
    EXPECT_EQ("<html><body>No data available</body></html>", served.body);
  }
  // Other names, other hosts, subpaths and the custom scheme get no answer.
  for (const char* url :
       {"http://tests/other.html", "http://other/get_source.html",
        "http://tests/sub/get_source.html", "kovrel://get_source.html"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(Load(url).answered);
  }
}

}  // namespace
}  // namespace test_runner
}  // namespace client
