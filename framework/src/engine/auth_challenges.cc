/*
 * Answers "Fetch.authRequired" events of a browser's page through the application's
 * CefRequestHandler. HandleAuthChallenge counts the challenges of each request id, takes the
 * origin, realm, scheme and proxy flag from the challenge, splits the origin into host and port,
 * and asks GetAuthCredentials on the IO thread with an AuthCallbackImpl. That callback sends
 * "Fetch.continueWithAuth" once, from Continue, Cancel or its destructor, whichever runs first.
 */
#include "engine/auth_challenges.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

#include "engine/browser_impl.h"
#include "engine/ui_task.h"
#include "engine/url_mapping.h"
#include "include/cef_auth_callback.h"
#include "include/cef_request_handler.h"

namespace engine {

using devtools::Json;

namespace {

using devtools::StringField;

// Each challenge is answered exactly once: with what the application gave,
// or cancelled when it gives nothing, so that no request waits for ever.
class AuthCallbackImpl : public CefAuthCallback {
 public:
  AuthCallbackImpl(CefRefPtr<BrowserImpl> browser, const std::string& request)
      : browser_(browser), request_(request) {}
  // An application that drops the callback without answering cancels the request when the last
  // reference goes.
  ~AuthCallbackImpl() override { Cancel(); }

  void Continue(const CefString& username, const CefString& password) override {
    Answer({{"response", "ProvideCredentials"},
            {"username", username.ToString()},
            {"password", password.ToString()}});
  }
  void Cancel() override { Answer({{"response", "CancelAuth"}}); }

 private:
  void Answer(const Json& response) {
    // exchange reads and sets the flag in one step, so a Continue and a Cancel racing on two
    // threads send just one answer.
    if (answered_.exchange(true))
      return;
    browser_->Send(
        "Fetch.continueWithAuth",
        {{"requestId", request_}, {"authChallengeResponse", response}});
  }

  CefRefPtr<BrowserImpl> browser_;
  const std::string request_;
  std::atomic<bool> answered_{false};
  IMPLEMENT_REFCOUNTING(AuthCallbackImpl);
};

// "http://host:port" -> host and port (the scheme's default when absent).
void SplitOrigin(const std::string& origin, std::string* host, int* port) {
  std::string rest = origin;
  size_t scheme_end = rest.find("://");
  bool https = rest.compare(0, 5, "https") == 0;
  if (scheme_end != std::string::npos)
    rest = rest.substr(scheme_end + 3);
  rest = rest.substr(0, rest.find('/'));
  size_t colon = rest.rfind(':');
  size_t bracket = rest.rfind(']');
  if (colon != std::string::npos &&
      (bracket == std::string::npos || colon > bracket)) {
    *host = rest.substr(0, colon);
    *port = atoi(rest.c_str() + colon + 1);
  } else {
    *host = rest;
    *port = https ? 443 : 80;
  }
}

// A server that keeps refusing the application's answer would otherwise
// be asked for ever: after this many tries the request goes without.
constexpr int kMaxTries = 3;

// Shared by all browsers, and read and written only under g_mutex.
std::mutex g_mutex;
std::map<std::string, int> g_tries;  // request id -> challenges so far

bool TooManyTries(const std::string& request_id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_tries.size() > 1000)
    g_tries.clear();  // answered requests are never reported; forget them
  // The first challenge counts 1; the fourth counts 4, more than kMaxTries, so the application
  // sees three and the fourth is cancelled and forgotten.
  int tries = ++g_tries[request_id];
  if (tries <= kMaxTries)
    return false;
  g_tries.erase(request_id);
  return true;
}

}  // namespace

void HandleAuthChallenge(BrowserImpl* browser, const Json& params) {
  CefRefPtr<BrowserImpl> self(browser);
  std::string request_id = StringField(params, "requestId");
  if (TooManyTries(request_id)) {
    browser->Send("Fetch.continueWithAuth",
                  {{"requestId", request_id},
                   {"authChallengeResponse", {{"response", "CancelAuth"}}}});
    return;
  }
  // A missing challenge defaults to an empty object.
  Json challenge = params.value("authChallenge", Json::object());
  bool is_proxy = StringField(challenge, "source") == "Proxy";
  // Mapped through ToAppUrl before it is split, so host and port are taken from the address the
  // application sees.
  std::string origin = ToAppUrl(StringField(challenge, "origin"));
  std::string realm = StringField(challenge, "realm");
  std::string scheme = StringField(challenge, "scheme");
  std::string host;
  int port = 0;
  SplitOrigin(origin, &host, &port);
  CefRefPtr<CefAuthCallback> callback = new AuthCallbackImpl(self, request_id);
  // The lambda's copy of |self| keeps the browser alive until the handler has been asked.
  PostTo(TID_IO, [self, callback, is_proxy, origin, host, port, realm, scheme] {
    CefRefPtr<CefClient> client = self->GetClient();
    CefRefPtr<CefRequestHandler> handler =
        client ? client->GetRequestHandler() : nullptr;
    // No client, no request handler, or a handler that declines: the request is cancelled at once.
    if (!handler ||
        !handler->GetAuthCredentials(self.get(), origin, is_proxy, host, port,
                                     realm, scheme, callback)) {
      callback->Cancel();
    }
  });
}

}  // namespace engine
