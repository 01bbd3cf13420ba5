#include "engine/network/auth_challenges.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "cdp/fetch.h"
#include "engine/ui_task.h"
#include "engine/network/origin.h"
#include "engine/network/url_mapping.h"
#include "include/cef_auth_callback.h"
#include "include/cef_request_handler.h"

namespace engine {

namespace {

// A server that keeps refusing the application's answer would otherwise
// be asked for ever: after this many tries the request goes without.
constexpr int kMaxTries = 3;
// Challenges of one request further apart than this are not a loop.
constexpr unsigned long long kForgetAfterMs = 60 * 1000;

// Each challenge is answered exactly once: with what the application gave,
// or cancelled when it gives nothing, so that no request waits for ever.
class AuthCallbackImpl : public CefAuthCallback {
 public:
  AuthCallbackImpl(PageHost* host, const std::string& request)
      : host_(host), keep_(host->browser()), request_(request) {}
  ~AuthCallbackImpl() override { Cancel(); }

  void Continue(const CefString& username, const CefString& password) override {
    Answer("ProvideCredentials", username.ToString(), password.ToString());
  }
  void Cancel() override { Answer("CancelAuth", "", ""); }

 private:
  void Answer(const char* response,
              const std::string& username,
              const std::string& password) {
    if (answered_.exchange(true))
      return;
    host_->session().Send(
        cdp::fetch::ContinueWithAuth{request_, response, username, password});
  }

  PageHost* const host_;
  const CefRefPtr<CefBrowser> keep_;  // keeps |host_| alive
  const std::string request_;
  std::atomic<bool> answered_{false};
  IMPLEMENT_REFCOUNTING(AuthCallbackImpl);
};

}  // namespace

bool AuthChallenges::TooManyTries(const std::string& request_id,
                                  unsigned long long now_ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = tries_.begin(); it != tries_.end();) {
    if (now_ms - it->second.last_ms > kForgetAfterMs)
      it = tries_.erase(it);
    else
      ++it;
  }
  Tries& tries = tries_[request_id];
  tries.last_ms = now_ms;
  if (++tries.count <= kMaxTries)
    return false;
  tries_.erase(request_id);
  return true;
}

void AuthChallenges::Subscribe(cdp::Session& session) {
  session.On<cdp::fetch::AuthRequired>(
      [this](const cdp::fetch::AuthRequired& e) {
        if (TooManyTries(e.request_id, GetTickCount64())) {
          host_->session().Send(
              cdp::fetch::ContinueWithAuth{e.request_id, "CancelAuth", "", ""});
          return;
        }
        bool is_proxy = e.source == "Proxy";
        std::string origin = ToAppUrl(e.origin);
        std::string realm = e.realm;
        std::string scheme = e.scheme;
        std::string host_name;
        int port = 0;
        SplitOrigin(origin, &host_name, &port);
        PageHost* host = host_;
        CefRefPtr<CefBrowser> keep = host_->browser();
        CefRefPtr<CefAuthCallback> callback =
            new AuthCallbackImpl(host, e.request_id);
        PostTo(TID_IO, [host, keep, callback, is_proxy, origin, host_name, port,
                        realm, scheme] {
          CefRefPtr<CefRequestHandler> handler = host->handlers().request();
          if (!handler ||
              !handler->GetAuthCredentials(keep, origin, is_proxy, host_name,
                                           port, realm, scheme, callback)) {
            callback->Cancel();
          }
        });
      });
}

}  // namespace engine
