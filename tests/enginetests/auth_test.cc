// A page on a loopback server that asks for credentials: the application's
// GetAuthCredentials answers, or the page stays unauthorised.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "devtools/base64.h"
#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_auth_callback.h"
#include "include/cef_task.h"
#include "loopback_http_server.h"

namespace enginetest {
namespace {

// Records every credentials request, with the origin, proxy or server, host, port, realm, scheme
// and whether it ran on the IO thread. It then answers with user_ and password_ unless answer_ is
// false.
class AuthClient : public RecordingClient {
 public:
  bool GetAuthCredentials(CefRefPtr<CefBrowser> browser,
                          const CefString& origin_url,
                          bool is_proxy,
                          const CefString& host,
                          int port,
                          const CefString& realm,
                          const CefString& scheme,
                          CefRefPtr<CefAuthCallback> callback) override {
    {
      // The lock covers only the recording, so Continue runs without holding it.
      std::lock_guard<std::mutex> lock(mutex_);
      ++asked_;
      last_ = origin_url.ToString() + " " + (is_proxy ? "proxy" : "server") +
              " " + host.ToString() + " " + std::to_string(port) + " " +
              realm.ToString() + " " + scheme.ToString() +
              (CefCurrentlyOn(TID_IO) ? " io" : " not-io");
    }
    // Returning false leaves the request unanswered, and the page keeps the server's 401 response.
    if (!answer_)
      return false;
    callback->Continue(user_, password_);
    return true;
  }
  int asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }
  std::string last() {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
  }

  // Tests change these before creating the browser. The defaults are exactly the credentials the
  // server accepts.
  bool answer_ = true;
  std::string user_ = "auditor";
  std::string password_ = "s3cret";

 private:
  std::mutex mutex_;
  int asked_ = 0;
  std::string last_;
};

class AuthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    // The server compares the header with "Basic " plus the base64 of "auditor:s3cret". Any other
    // value, or a missing header, gets a 401 with a Basic challenge.
    server_ = std::make_unique<LoopbackHttpServer>([](const HttpRequest& r) {
      HttpResponse response;
      // The header is looked up under its lower-case name.
      auto it = r.headers.find("authorization");
      std::string expected =
          "Basic " + devtools::Base64Encode("auditor:s3cret");
      if (it != r.headers.end() && it->second == expected) {
        response.headers = {{"Content-Type", "text/html"}};
        response.body =
            "<html><head><title>Inside</title></head><body>ok</body></html>";
      } else {
        response.status = 401;
        response.reason = "Unauthorized";
        // The realm given here comes back to the client, and last() is checked against it.
        response.headers = {{"WWW-Authenticate", "Basic realm=\"Kovrel test\""},
                            {"Content-Type", "text/html"}};
        response.body =
            "<html><head><title>Refused</title></head><body>no</body></html>";
      }
      return response;
    });
    ASSERT_TRUE(server_->Start());
    client_ = new AuthClient();
  }
  void TearDown() override {
    // The browser is closed before the server stops, so no request is left on a closed socket.
    CloseTestBrowser(client_);
    server_->Stop();
  }

  std::unique_ptr<LoopbackHttpServer> server_;
  CefRefPtr<AuthClient> client_;
};

TEST_F(AuthTest, TheCallbacksCredentialsOpenTheProtectedPage) {
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, server_->Url("/secret.html"));
  ASSERT_TRUE(browser);
  ASSERT_NE("", client_->WaitFor("OnLoadEnd main 200"));
  EXPECT_EQ("Inside", Evaluate(browser, "document.title"));
  // Correct credentials are asked for exactly once.
  EXPECT_EQ(1, client_->asked());
  // Server_->Url("") gives the origin, then come the loopback host and port, the realm, the
  // lower-case scheme name and " io".
  EXPECT_EQ(server_->Url("") + " server 127.0.0.1 " +
                std::to_string(server_->port()) + " Kovrel test basic io",
            client_->last());
}

TEST_F(AuthTest, WithoutAnAnswerThePageStaysUnauthorised) {
  client_->answer_ = false;
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, server_->Url("/secret.html"));
  ASSERT_TRUE(browser);
  ASSERT_NE("", client_->WaitFor("OnLoadEnd main 401"));
  EXPECT_EQ("Refused", Evaluate(browser, "document.title"));
  // The single refusal to answer is not followed by another request.
  EXPECT_EQ(1, client_->asked());
}

// The server refuses the wrong password each time, and the callback may be asked again.
TEST_F(AuthTest, WrongCredentialsAreAskedForAgainNotLooped) {
  client_->password_ = "wrong";
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client_, server_->Url("/secret.html"));
  ASSERT_TRUE(browser);
  // Each refusal asks again; once the browser gives up the page stays
  // unauthorised, and nothing hangs.
  EXPECT_NE("", client_->WaitFor("OnLoadEnd main 401", 20000));
  EXPECT_EQ("Refused", Evaluate(browser, "document.title"));
  // One to three asks shows the browser retried a bounded number of times and did not loop.
  EXPECT_GE(client_->asked(), 1);
  EXPECT_LE(client_->asked(), 3);
}

}  // namespace
}  // namespace enginetest
