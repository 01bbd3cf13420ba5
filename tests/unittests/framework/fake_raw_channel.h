// A protocol channel that records what is sent and delivers the events a
// test emits, for the session-level classes that sit on a channel.

#ifndef KOVREL_TESTS_UNITTESTS_FRAMEWORK_FAKE_RAW_CHANNEL_H_
#define KOVREL_TESTS_UNITTESTS_FRAMEWORK_FAKE_RAW_CHANNEL_H_

#include <string>
#include <vector>

#include "cdp/session.h"

namespace testing_fakes {

class FakeRawChannel : public cdp::RawChannel {
 public:
  struct Sent {
    std::string method;
    devtools::Json params;
    std::string session_id;
    ResultCallback callback;
  };
  struct Subscription {
    std::string method;
    std::string session_id;
    EventCallback callback;
    bool removed = false;
  };

  void SendCommand(const std::string& method,
                   const devtools::Json& params,
                   const std::string& session_id,
                   ResultCallback callback) override {
    sent.push_back(Sent{method, params, session_id, callback});
  }
  int AddEventHandler(const std::string& method,
                      const std::string& session_id,
                      EventCallback callback) override {
    subscriptions.push_back(Subscription{method, session_id, callback});
    return static_cast<int>(subscriptions.size());
  }
  void RemoveEventHandler(int id) override {
    subscriptions.at(id - 1).removed = true;
  }

  // As the connection delivers: to every live subscription whose filters
  // match. Handlers may subscribe while it runs; those hear later events.
  void Emit(const std::string& method,
            const devtools::Json& params,
            const std::string& session_id) {
    const size_t count = subscriptions.size();
    for (size_t i = 0; i < count; ++i) {
      Subscription s = subscriptions[i];
      if (s.removed || (!s.method.empty() && s.method != method) ||
          (!s.session_id.empty() && s.session_id != session_id)) {
        continue;
      }
      s.callback(method, params, session_id);
    }
  }

  std::vector<std::string> Methods() const {
    std::vector<std::string> methods;
    for (const Sent& s : sent)
      methods.push_back(s.method);
    return methods;
  }
  int live_subscriptions() const {
    int live = 0;
    for (const Subscription& s : subscriptions)
      live += !s.removed;
    return live;
  }

  std::vector<Sent> sent;
  std::vector<Subscription> subscriptions;
};

}  // namespace testing_fakes

#endif  // KOVREL_TESTS_UNITTESTS_FRAMEWORK_FAKE_RAW_CHANNEL_H_
