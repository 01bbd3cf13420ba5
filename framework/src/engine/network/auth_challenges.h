// Servers and proxies that ask the page's requests for credentials: the
// client's request handler answers on the IO thread, or the request goes
// without.

#ifndef KOVREL_FRAMEWORK_ENGINE_AUTH_CHALLENGES_H_
#define KOVREL_FRAMEWORK_ENGINE_AUTH_CHALLENGES_H_

#include <map>
#include <mutex>
#include <string>

#include "engine/browser/page_host.h"

namespace engine {

class AuthChallenges : public PageFeature {
 public:
  explicit AuthChallenges(PageHost* host) : host_(host) {}

  // PageFeature:
  void Subscribe(cdp::Session& session) override;

  // Whether |request_id| was challenged more often than a server may ask;
  // counts this challenge. |now_ms| is a monotonic clock.
  bool TooManyTries(const std::string& request_id, unsigned long long now_ms);

 private:
  PageHost* const host_;
  struct Tries {
    int count = 0;
    unsigned long long last_ms = 0;
  };
  std::mutex mutex_;
  // Challenged requests of this page; a request's retries come within
  // moments, so entries quiet for long are of finished requests.
  std::map<std::string, Tries> tries_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_AUTH_CHALLENGES_H_
