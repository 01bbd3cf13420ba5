// Speaks for one DevTools front end to one page. The front end believes it
// talks to the page alone, over a socket of its own; here its messages go to
// a session attached for it on the browser's shared connection, with their
// ids kept apart from everyone else's, and what that session (and the
// sessions it attaches itself, for frames and workers) says comes back to
// it. It can reach nothing else: a message naming any other session is
// refused.

#ifndef KOVREL_FRAMEWORK_CDP_FRONTEND_RELAY_H_
#define KOVREL_FRAMEWORK_CDP_FRONTEND_RELAY_H_

#include <functional>
#include <memory>
#include <string>

#include "cdp/raw_channel.h"

namespace cdp {

class FrontendRelay {
 public:
  // Hands one message text to the front end; called on the channel's
  // thread, or on the caller's for messages refused here.
  using ToFrontend = std::function<void(const std::string& text)>;

  FrontendRelay(RawChannel* channel, ToFrontend to_frontend);
  ~FrontendRelay();  // Close()s

  FrontendRelay(const FrontendRelay&) = delete;
  FrontendRelay& operator=(const FrontendRelay&) = delete;

  // The session attached for the front end: its events start to flow, and
  // messages that came before it go out in order.
  void Start(const std::string& session_id);
  // A message of the front end, as it sent it.
  void FromFrontend(const std::string& text);
  // Nothing more is relayed either way; answers still on their way are
  // dropped. The caller detaches the session.
  void Close();

  std::string session_id() const;

 private:
  struct State;
  const std::shared_ptr<State> state_;
};

}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_FRONTEND_RELAY_H_
