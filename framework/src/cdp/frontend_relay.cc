/*
 * Relays one DevTools front end through a session on a shared RawChannel. FromFrontend hands each
 * message to Forward, which checks its id, method and session and sends it with SendCommand on the
 * chosen session. Answers and events come back through to_frontend, carrying the front end's own
 * id and, for its child sessions, their sessionId. Messages that arrive before Start are queued,
 * and Start sends them in order. All shared state sits in a State held by shared_ptr; channel
 * callbacks keep only a weak_ptr, so a callback that fires after the relay is gone does nothing.
 */
#include "cdp/frontend_relay.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace cdp {

namespace {

using devtools::Json;

// The answers the browser gives for the same faults, so that the front end
// reports them as it would its own.
constexpr int kInvalidRequest = -32600;
constexpr int kNoSuchSession = -32001;

// Builds an error answer carrying the front end's id, and echoes the sessionId when the message
// named one.
std::string ErrorAnswer(const Json& id,
                        int code,
                        const std::string& message,
                        const std::string& session_id) {
  Json answer = {{"id", id}, {"error", {{"code", code}, {"message", message}}}};
  if (!session_id.empty())
    answer["sessionId"] = session_id;
  return answer.dump();
}

}  // namespace

struct FrontendRelay::State : std::enable_shared_from_this<State> {
  State(RawChannel* channel, ToFrontend to_frontend)
      : channel(channel), to_frontend(std::move(to_frontend)) {}

  void Subscribe(const std::string& session_id);
  void OnEvent(const std::string& method,
               const Json& params,
               const std::string& session_id);
  void Forward(const std::string& text);
  void Reply(const std::string& text);

  RawChannel* const channel;
  const ToFrontend to_frontend;

  std::mutex mutex;  // guards everything below
  bool closed = false;
  std::string session_id;  // empty until started
  // Messages of the front end that came before its session existed, and
  // whether they are still being sent (later ones wait behind them).
  std::vector<std::string> waiting;
  // Starts true, so every message before Start is queued. Start clears it only once the queue is
  // empty.
  bool draining = true;
  // The front end's own session and those it attached, each with the
  // subscription that hears it.
  std::map<std::string, int> sessions;
};

// The handler is registered before the lock is taken, then removed again if the relay is closed or
// the session is already heard. A duplicate attach announcement therefore never leaves two
// handlers delivering the same events twice.
void FrontendRelay::State::Subscribe(const std::string& session_id) {
  std::weak_ptr<State> weak = shared_from_this();
  int id = channel->AddEventHandler(
      std::string(), session_id,
      [weak](const std::string& method, const Json& params,
             const std::string& session) {
        if (std::shared_ptr<State> state = weak.lock())
          state->OnEvent(method, params, session);
      });
  std::lock_guard<std::mutex> lock(mutex);
  if (closed || !sessions.emplace(session_id, id).second)
    channel->RemoveEventHandler(id);
}

void FrontendRelay::State::OnEvent(const std::string& method,
                                   const Json& params,
                                   const std::string& session) {
  std::string own;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Drops events for sessions no longer listed, including events that arrive after a detach has
    // erased the entry but before its handler is removed.
    if (closed || !sessions.count(session))
      return;
    own = session_id;
  }
  // Sessions the front end attaches (frames, workers) are announced on one
  // it already has; their events come to it too, and it may address them.
  const std::string child = devtools::StringField(params, "sessionId");
  // Subscribe is called without the lock held, since it takes the lock itself.
  if (method == "Target.attachedToTarget" && !child.empty()) {
    Subscribe(child);
  } else if (method == "Target.detachedFromTarget" && !child.empty() &&
             child != own) {
    int id = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto found = sessions.find(child);
      if (found != sessions.end()) {
        id = found->second;
        sessions.erase(found);
      }
    }
    if (id)
      channel->RemoveEventHandler(id);
  }
  Json event = {{"method", method}, {"params", params}};
  // Events on the own session go out without a sessionId, as if the front end spoke to the page
  // directly; events from child sessions carry theirs.
  if (session != own)
    event["sessionId"] = session;
  Reply(event.dump());
}

void FrontendRelay::State::Reply(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The lock is released before to_frontend runs, so the callback may call back into the relay
    // without deadlocking.
    if (closed)
      return;
  }
  to_frontend(text);
}

void FrontendRelay::State::Forward(const std::string& text) {
  // Text that does not parse, or a message without an integer id, is dropped silently, because an
  // error answer needs an id to match.
  Json message = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object())
    return;  // nothing to answer to
  auto id = message.find("id");
  if (id == message.end() || !id->is_number_integer())
    return;
  const Json front_end_id = *id;
  const std::string addressed = devtools::StringField(message, "sessionId");
  auto method = message.find("method");
  // An empty method counts as missing.
  if (method == message.end() || !method->is_string() ||
      method->get<std::string>().empty()) {
    Reply(ErrorAnswer(front_end_id, kInvalidRequest,
                      "Message must have string 'method' property", addressed));
    return;
  }
  // A missing or non-object params becomes an empty object.
  Json params = message.value("params", Json::object());
  if (!params.is_object())
    params = Json::object();

  std::string target;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (closed)
      return;
    // No sessionId means the front end's own session. Naming any session it did not attach is
    // refused, and so is naming the own session explicitly, because addressed must differ from
    // session_id. Both cases leave target empty and get the no-such-session error.
    if (addressed.empty()) {
      target = session_id;
    } else if (addressed != session_id && sessions.count(addressed)) {
      target = addressed;
    }
  }
  if (target.empty()) {
    Reply(ErrorAnswer(front_end_id, kNoSuchSession,
                      "Session with given id not found.", addressed));
    return;
  }
  std::weak_ptr<State> weak = shared_from_this();
  channel->SendCommand(
      method->get<std::string>(), params, target,
      [weak, front_end_id, addressed](const devtools::CommandResult& r) {
        std::shared_ptr<State> state = weak.lock();
        if (!state)
          return;
        if (!r.ok) {
          state->Reply(ErrorAnswer(front_end_id, r.error_code, r.error_message,
                                   addressed));
          return;
        }
        Json answer = {{"id", front_end_id}, {"result", r.result}};
        if (!addressed.empty())
          answer["sessionId"] = addressed;
        state->Reply(answer.dump());
      });
}

FrontendRelay::FrontendRelay(RawChannel* channel, ToFrontend to_frontend)
    : state_(std::make_shared<State>(channel, std::move(to_frontend))) {}

FrontendRelay::~FrontendRelay() {
  Close();
}

// Ignored when closed, already started, or given an empty id. The session is subscribed before the
// queue is drained, so events caused by the queued commands are heard.
void FrontendRelay::Start(const std::string& session_id) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->closed || !state_->session_id.empty() || session_id.empty())
      return;
    state_->session_id = session_id;
  }
  state_->Subscribe(session_id);
  // Drains in rounds: messages queued while one batch is being forwarded are picked up by the next
  // round. Draining turns false only under the lock and only with the queue empty, so FromFrontend
  // cannot slip a message ahead of older queued ones.
  for (;;) {
    std::vector<std::string> waiting;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      waiting.swap(state_->waiting);
      if (waiting.empty()) {
        state_->draining = false;
        return;
      }
    }
    for (const std::string& text : waiting)
      state_->Forward(text);
  }
}

void FrontendRelay::FromFrontend(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->closed)
      return;
    // Before Start, and while Start drains, messages are queued to keep their order.
    if (state_->draining) {
      state_->waiting.push_back(text);
      return;
    }
  }
  state_->Forward(text);
}

void FrontendRelay::Close() {
  std::map<std::string, int> sessions;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->closed)
      return;
    state_->closed = true;
    state_->waiting.clear();
    // Handlers are removed after the lock is released; events already in flight find closed set
    // and are dropped.
    sessions.swap(state_->sessions);
  }
  for (const auto& entry : sessions)
    state_->channel->RemoveEventHandler(entry.second);
}

std::string FrontendRelay::session_id() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->session_id;
}

}  // namespace cdp
