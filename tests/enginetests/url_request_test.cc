// URL requests against the real browser and a loopback server: the body and
// its progress arrive on the creating thread, the request context's cookies
// go along, a frame's POST carries its body and its origin, a cancelled
// request ends once and goes quiet, a refused connection reports its code,
// and a server's challenge reaches the client.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_frame.h"
#include "include/cef_request_context.h"
#include "include/cef_task.h"
#include "include/cef_urlrequest.h"
#include "loopback_http_server.h"

namespace enginetest {
namespace {

// Records what a request tells its client, and on which thread.
class RecordingRequestClient : public CefURLRequestClient {
 public:
  // One progress report's pair of byte counts, kept in arrival order.
  struct Progress {
    int64 current;
    int64 total;
  };

  // Each callback takes the lock, counts itself through Note and records its data; completion also
  // snapshots status, error and response, then wakes WaitForCompletion.
  void OnRequestComplete(CefRefPtr<CefURLRequest> request) override {
    std::lock_guard<std::mutex> lock(mutex_);
    Note();
    ++completions_;
    status_ = request->GetRequestStatus();
    error_ = request->GetRequestError();
    response_ = request->GetResponse();
    // Notified under the lock, and the waiter's predicate reads completions_, so a completion
    // before the wait starts is not missed.
    changed_.notify_all();
  }
  void OnUploadProgress(CefRefPtr<CefURLRequest>,
                        int64 current,
                        int64 total) override {
    std::lock_guard<std::mutex> lock(mutex_);
    Note();
    uploads_.push_back({current, total});
  }
  void OnDownloadProgress(CefRefPtr<CefURLRequest>,
                          int64 current,
                          int64 total) override {
    std::lock_guard<std::mutex> lock(mutex_);
    Note();
    downloads_.push_back({current, total});
  }
  void OnDownloadData(CefRefPtr<CefURLRequest>,
                      const void* data,
                      size_t data_length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    Note();
    body_.append(static_cast<const char*>(data), data_length);
  }
  bool GetAuthCredentials(bool is_proxy,
                          const CefString& host,
                          int port,
                          const CefString& realm,
                          const CefString& scheme,
                          CefRefPtr<CefAuthCallback> callback) override {
    std::lock_guard<std::mutex> lock(mutex_);
    Note();
    challenges_.push_back((is_proxy ? "proxy " : "server ") + host.ToString() +
                          ":" + std::to_string(port) + " " + realm.ToString() +
                          " " + scheme.ToString());
    if (user_.empty())
      return false;
    callback->Continue(user_, password_);
    return true;
  }

  // Set before the request starts, since GetAuthCredentials reads these under the same lock when a
  // challenge comes.
  void set_credentials(const std::string& user, const std::string& password) {
    std::lock_guard<std::mutex> lock(mutex_);
    user_ = user;
    password_ = password;
  }
  // Waits up to timeout_ms for the first completion and returns false on timeout; callbacks after
  // that are not waited for.
  bool WaitForCompletion(int timeout_ms = 30000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [this] { return completions_ > 0; });
  }
  // Callbacks of any kind so far.
  int calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  int completions() {
    std::lock_guard<std::mutex> lock(mutex_);
    return completions_;
  }
  // True only if every callback so far ran on the UI thread, and also true when none has run.
  bool all_on_ui() {
    std::lock_guard<std::mutex> lock(mutex_);
    return all_on_ui_;
  }
  cef_urlrequest_status_t status() {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
  }
  cef_errorcode_t error() {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
  }
  CefRefPtr<CefResponse> response() {
    std::lock_guard<std::mutex> lock(mutex_);
    return response_;
  }
  std::string body() {
    std::lock_guard<std::mutex> lock(mutex_);
    return body_;
  }
  std::vector<Progress> uploads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return uploads_;
  }
  std::vector<Progress> downloads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return downloads_;
  }
  std::vector<std::string> challenges() {
    std::lock_guard<std::mutex> lock(mutex_);
    return challenges_;
  }

 private:
  // Runs inside each callback while mutex_ is held; a single callback off the UI thread clears
  // all_on_ui_ for good.
  void Note() {
    ++calls_;
    if (!CefCurrentlyOn(TID_UI))
      all_on_ui_ = false;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int calls_ = 0;
  int completions_ = 0;
  bool all_on_ui_ = true;
  // UR_UNKNOWN and ERR_NONE stand until OnRequestComplete copies the request's own values.
  cef_urlrequest_status_t status_ = UR_UNKNOWN;
  cef_errorcode_t error_ = ERR_NONE;
  CefRefPtr<CefResponse> response_;
  std::string body_;
  std::vector<Progress> uploads_;
  std::vector<Progress> downloads_;
  std::vector<std::string> challenges_;
  std::string user_;
  std::string password_;
  IMPLEMENT_REFCOUNTING(RecordingRequestClient);
};

// A non-empty body goes in as one byte element with a text/plain Content-Type; an empty body adds
// no post data at all, whatever the method.
CefRefPtr<CefRequest> MakeRequest(const std::string& url,
                                  const std::string& method = "GET",
                                  const std::string& body = std::string()) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  request->SetMethod(method);
  if (!body.empty()) {
    CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
    element->SetToBytes(body.size(), body.data());
    CefRefPtr<CefPostData> post_data = CefPostData::Create();
    post_data->AddElement(element);
    request->SetPostData(post_data);
    request->SetHeaderByName("Content-Type", "text/plain", true);
  }
  return request;
}

// An absent header gives an empty string, so missing and empty compare alike; callers pass names
// in lowercase.
std::string HeaderOf(const HttpRequest& request, const std::string& name) {
  auto found = request.headers.find(name);
  return found == request.headers.end() ? std::string() : found->second;
}

// Starts |request| on the UI thread, as the application does.
CefRefPtr<CefURLRequest> StartOnUi(CefRefPtr<CefRequest> request,
                                   CefRefPtr<RecordingRequestClient> client,
                                   CefRefPtr<CefRequestContext> context) {
  // The request is created inside the UI task, so its client callbacks belong to that thread; a
  // null context means the global request context.
  return OnUi<CefRefPtr<CefURLRequest>>([request, client, context] {
    return CefURLRequest::Create(request, client.get(), context);
  });
}

// A body long enough to arrive in several pieces.
std::string LongBody() {
  std::string body;
  // Appends numbered lines until the body reaches at least 307200 bytes, so it may overshoot by
  // one line; the numbers make a lost or reordered piece show in the comparison.
  for (int i = 0; body.size() < 300 * 1024; ++i)
    body += "line " + std::to_string(i) + "\n";
  return body;
}

class UrlRequestTest : public ::testing::Test {
 protected:
  // The test stops at once if the framework cannot be started.
  void SetUp() override { ASSERT_TRUE(EnsureFrameworkRunning()); }
};

TEST_F(UrlRequestTest, BodyAndProgressArriveWithTheContextsCookie) {
  const std::string body = LongBody();
  // /set-cookie returns an HTML page that sets a cookie; every other path returns the long plain
  // body with an X-Answer header.
  LoopbackHttpServer server([&body](const HttpRequest& request) {
    HttpResponse response;
    if (request.path == "/set-cookie") {
      response.headers.push_back({"Content-Type", "text/html"});
      response.headers.push_back({"Set-Cookie", "flavour=ginger; Path=/"});
      response.body = "<html><body>cookie set</body></html>";
    } else {
      response.headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
      response.headers.push_back({"X-Answer", "data"});
      response.body = body;
    }
    return response;
  });
  ASSERT_TRUE(server.Start());

  // A page of the context gets the cookie, as a user's browsing would.
  CefRefPtr<CefRequestContext> context = OnUi<CefRefPtr<CefRequestContext>>([] {
    // A fresh context with default settings and no handler, whose cookie store is separate from
    // the global one.
    return CefRequestContext::CreateContext(CefRequestContextSettings(),
                                            nullptr);
  });
  CefRefPtr<RecordingClient> page_client = new RecordingClient();
  ASSERT_TRUE(CreateTestBrowser(page_client, server.Url("/set-cookie"), nullptr,
                                context));
  // Waiting for the main frame to finish loading makes sure the cookie is stored before the
  // request that should carry it.
  ASSERT_FALSE(page_client->WaitFor("OnLoadEnd main").empty());

  CefRefPtr<RecordingRequestClient> client = new RecordingRequestClient();
  CefRefPtr<CefURLRequest> request =
      StartOnUi(MakeRequest(server.Url("/data")), client, context);
  ASSERT_TRUE(request);
  ASSERT_TRUE(client->WaitForCompletion());

  EXPECT_EQ(UR_SUCCESS, client->status());
  EXPECT_EQ(ERR_NONE, client->error());
  EXPECT_EQ(1, client->completions());
  // Data and progress callbacks included, everything ran on the UI thread that created the
  // request.
  EXPECT_TRUE(client->all_on_ui());
  EXPECT_EQ(body, client->body());
  CefRefPtr<CefResponse> response = client->response();
  ASSERT_TRUE(response);
  EXPECT_EQ(200, response->GetStatus());
  // The MIME type comes back without the charset parameter the server sent.
  EXPECT_EQ("text/plain", response->GetMimeType().ToString());
  EXPECT_EQ("data", response->GetHeaderByName("X-Answer").ToString());

  // Progress grows to the whole body; the server sent its length.
  std::vector<RecordingRequestClient::Progress> progress = client->downloads();
  // Two or more strictly growing reports show the body came in pieces; the last equals the length
  // the server announced.
  ASSERT_GE(progress.size(), 2u);
  for (size_t i = 1; i < progress.size(); ++i)
    EXPECT_GT(progress[i].current, progress[i - 1].current);
  EXPECT_EQ(static_cast<int64>(body.size()), progress.back().current);
  EXPECT_EQ(static_cast<int64>(body.size()), progress.back().total);
  EXPECT_TRUE(client->uploads().empty());

  // The context's cookie went along; a request of another context has none.
  CefRefPtr<RecordingRequestClient> global_client =
      new RecordingRequestClient();
  // With a null context this request uses the global context, which never received the cookie.
  StartOnUi(MakeRequest(server.Url("/data")), global_client, nullptr);
  ASSERT_TRUE(global_client->WaitForCompletion());
  EXPECT_EQ(UR_SUCCESS, global_client->status());

  std::vector<HttpRequest> seen = server.Requests();
  std::vector<std::string> data_cookies;
  for (const HttpRequest& r : seen) {
    if (r.path == "/data") {
      data_cookies.push_back(HeaderOf(r, "cookie"));
    }
  }
  // The first /data request came from the page's context and carried the cookie; the second,
  // started after the first completed, had no Cookie header.
  EXPECT_EQ((std::vector<std::string>{"flavour=ginger", ""}), data_cookies);
  CloseTestBrowser(page_client);
}

TEST_F(UrlRequestTest, FramePostCarriesItsBodyOriginAndUploadProgress) {
  LoopbackHttpServer server([](const HttpRequest& request) {
    HttpResponse response;
    response.headers.push_back({"Content-Type", "text/plain"});
    // Every path echoes method and body, except /page, which overwrites the Content-Type just
    // pushed in headers[0] and serves HTML.
    response.body = request.method + " " + request.body;
    if (request.path == "/page") {
      response.headers[0].second = "text/html";
      response.body = "<html><body>page</body></html>";
    }
    return response;
  });
  ASSERT_TRUE(server.Start());
  CefRefPtr<RecordingClient> page_client = new RecordingClient();
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(page_client, server.Url("/page"));
  ASSERT_TRUE(browser);
  ASSERT_FALSE(page_client->WaitFor("OnLoadEnd main").empty());

  CefRefPtr<RecordingRequestClient> client = new RecordingRequestClient();
  CefRefPtr<CefRequest> post =
      MakeRequest(server.Url("/submit"), "POST", "name=kovrel&size=42");
  // Upload progress is only reported when this flag is set.
  post->SetFlags(UR_FLAG_REPORT_UPLOAD_PROGRESS);
  CefRefPtr<CefURLRequest> request =
      OnUi<CefRefPtr<CefURLRequest>>([browser, post, client] {
        // A request made by a frame goes out as that frame's page, which is why the server sees
        // the page's origin and referer.
        return browser->GetMainFrame()->CreateURLRequest(post, client.get());
      });
  ASSERT_TRUE(request);
  ASSERT_TRUE(client->WaitForCompletion());
  EXPECT_EQ(UR_SUCCESS, client->status());
  EXPECT_EQ("POST name=kovrel&size=42", client->body());
  ASSERT_EQ(1u, client->uploads().size());
  // 19 is the byte length of "name=kovrel&size=42", and the single report covers all of it.
  EXPECT_EQ(19, client->uploads()[0].current);
  EXPECT_EQ(19, client->uploads()[0].total);

  // Scheme, loopback host and the server's port, with no path.
  const std::string origin =
      "http://127.0.0.1:" + std::to_string(server.port());
  bool seen = false;
  for (const HttpRequest& r : server.Requests()) {
    if (r.path != "/submit")
      continue;
    seen = true;
    EXPECT_EQ("POST", r.method);
    EXPECT_EQ("name=kovrel&size=42", r.body);
    EXPECT_EQ("text/plain", HeaderOf(r, "content-type"));
    EXPECT_EQ(origin, HeaderOf(r, "origin"));
    // The referer starts with the origin and a slash, i.e. the page's URL.
    EXPECT_EQ(0u, HeaderOf(r, "referer").find(origin + "/"));
  }
  EXPECT_TRUE(seen);
  CloseTestBrowser(page_client);
}

TEST_F(UrlRequestTest, CancelEndsOnceAndThenNothingMore) {
  std::mutex mutex;
  std::condition_variable changed;
  bool arrived = false, release = false;
  // The handler signals arrival, then holds its answer up to 20 seconds until release is set, so
  // the cancel lands while the request is still pending.
  LoopbackHttpServer server([&](const HttpRequest&) {
    std::unique_lock<std::mutex> lock(mutex);
    arrived = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
    HttpResponse response;
    response.body = LongBody();
    return response;
  });
  ASSERT_TRUE(server.Start());
  CefRefPtr<RecordingRequestClient> client = new RecordingRequestClient();
  CefRefPtr<CefURLRequest> request =
      StartOnUi(MakeRequest(server.Url("/slow")), client, nullptr);
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return arrived; }));
  }
  // The server has the request but has not answered yet.
  EXPECT_EQ(UR_IO_PENDING, request->GetRequestStatus());
  RunOnUi([request] { request->Cancel(); });
  // Cancel sets the status at once, before the completion callback arrives.
  EXPECT_EQ(UR_CANCELED, request->GetRequestStatus());
  ASSERT_TRUE(client->WaitForCompletion());
  EXPECT_EQ(UR_CANCELED, client->status());
  EXPECT_EQ(ERR_ABORTED, client->error());
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Releasing the handler lets the server thread send its late answer, which must not reach the
    // client.
    release = true;
    changed.notify_all();
  }
  // The server's late answer and a second cancel reach nobody.
  RunOnUi([request] { request->Cancel(); });
  // Gives the late answer and the second cancel time to produce callbacks, and an empty UI task
  // follows.
  Sleep(1500);
  RunOnUi([] {});
  // One call in all: the completion, with no data or progress from the late body.
  EXPECT_EQ(1, client->calls());
  EXPECT_EQ(1, client->completions());
  EXPECT_TRUE(client->body().empty());
}

TEST_F(UrlRequestTest, FailuresReportTheNetworksCode) {
  // A port that was just free: nobody listens there.
  int closed_port;
  {
    // Starting and destroying a server yields a port that was free a moment ago and has no
    // listener now.
    LoopbackHttpServer gone([](const HttpRequest&) { return HttpResponse(); });
    ASSERT_TRUE(gone.Start());
    closed_port = gone.port();
  }
  // A closed port, a scheme with no handler in the global context, and a string that does not
  // parse each fail with their own network error.
  struct Case {
    std::string url;
    cef_errorcode_t error;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(closed_port) + "/x",
       ERR_CONNECTION_REFUSED},
      {"kovrel://index.html", ERR_UNKNOWN_URL_SCHEME},
      {"not a url", ERR_INVALID_URL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    CefRefPtr<RecordingRequestClient> client = new RecordingRequestClient();
    CefRefPtr<CefURLRequest> request =
        StartOnUi(MakeRequest(c.url), client, nullptr);
    ASSERT_TRUE(request);
    ASSERT_TRUE(client->WaitForCompletion());
    EXPECT_EQ(UR_FAILED, client->status());
    EXPECT_EQ(c.error, client->error());
    // A failure yields the completion alone, with no data or progress callbacks.
    EXPECT_EQ(1, client->calls());
    EXPECT_TRUE(client->all_on_ui());
  }
}

TEST_F(UrlRequestTest, ServerChallengeAsksTheClient) {
  // Without an Authorization header the server answers 401 with a Basic challenge for realm vault;
  // with one it answers "welcome" followed by the header's value.
  auto guarded = [](const HttpRequest& request) {
    HttpResponse response;
    auto auth = request.headers.find("authorization");
    if (auth == request.headers.end()) {
      response.status = 401;
      response.reason = "Unauthorized";
      response.headers.push_back({"WWW-Authenticate", "Basic realm=\"vault\""});
      response.body = "denied";
    } else {
      response.body = "welcome " + auth->second;
    }
    return response;
  };
  LoopbackHttpServer server(guarded);
  ASSERT_TRUE(server.Start());
  // The challenge as the client records it: host:port, realm, then the scheme in lowercase.
  const std::string where =
      "127.0.0.1:" + std::to_string(server.port()) + " vault basic";

  // Answered: the request goes again with the credentials.
  CefRefPtr<RecordingRequestClient> client = new RecordingRequestClient();
  // Credentials are set before the start, since the challenge may arrive any time after it.
  client->set_credentials("user", "secret");
  StartOnUi(MakeRequest(server.Url("/vault")), client, nullptr);
  ASSERT_TRUE(client->WaitForCompletion());
  EXPECT_EQ(UR_SUCCESS, client->status());
  EXPECT_EQ(std::vector<std::string>{"server " + where}, client->challenges());
  // The retried request carried Basic credentials built from "user" and "secret".
  EXPECT_EQ("welcome Basic dXNlcjpzZWNyZXQ=", client->body());

  // Refused: the server's own answer is the response. Another server, as
  // the context remembers the credentials given to the first one.
  LoopbackHttpServer other(guarded);
  ASSERT_TRUE(other.Start());
  CefRefPtr<RecordingRequestClient> refusing = new RecordingRequestClient();
  StartOnUi(MakeRequest(other.Url("/vault")), refusing, nullptr);
  ASSERT_TRUE(refusing->WaitForCompletion());
  // Declining still counts as success at the request level: exactly one challenge is recorded, and
  // the response is the server's 401 with its own body.
  EXPECT_EQ(UR_SUCCESS, refusing->status());
  EXPECT_EQ(1u, refusing->challenges().size());
  ASSERT_TRUE(refusing->response());
  EXPECT_EQ(401, refusing->response()->GetStatus());
  EXPECT_EQ("denied", refusing->body());
}

}  // namespace
}  // namespace enginetest
