/*
 * Keeps a page session's mutable data in a State shared by pointer with the channel subscriptions,
 * so a late event still finds it after the Session is gone. SendRaw queues commands while no
 * session id is set, the session is not closed, and a channel exists. Attach sets the id,
 * subscribes one catch-all page handler plus one handler per browser method, runs before_queued,
 * then resends the queue. Detach clears the id so sends queue again. Close, Abandon and the
 * destructor mark the session closed, fail queued commands, and drop handlers and the owner.
 */
#include "cdp/session.h"

#include <utility>

#include "values/values_impl.h"

namespace cdp {

namespace {

// Lets every callback run once even when no command can go out; an empty callback gets nothing.
void AnswerClosed(const Session::RawCallback& callback) {
  if (!callback)
    return;
  devtools::CommandResult r;
  r.error_code = devtools::CommandResult::kConnectionLost;
  r.error_message = "the browser is closed";
  callback(r);
}

}  // namespace

// Shared with the channel's subscriptions, which may still run a moment
// after they were removed.
struct Session::State {
  // A command sent before Attach. It is held with its callback until Attach resends it or Finish
  // answers it as closed.
  struct Queued {
    std::string method;
    Json params;
    RawCallback callback;
  };
  using Handlers = std::vector<std::shared_ptr<RawEventHandler>>;

  void Dispatch(const std::map<std::string, Handlers>& table,
                const std::string& method,
                const Json& params) {
    // Handlers are copied under the lock and called outside it, so a handler can call Send or On
    // without deadlocking on this non-recursive mutex.
    Handlers handlers;
    std::shared_ptr<void> keep;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Once Finish has run, a late event delivered by the channel reaches no handler.
      if (closed)
        return;
      auto it = table.find(method);
      if (it == table.end())
        return;
      handlers = it->second;
      // Holds the owner for the length of the handler calls, even if Finish releases it in the
      // meantime.
      keep = owner;
    }
    for (const auto& handler : handlers)
      (*handler)(params);
  }

  mutable std::mutex mutex;  // guards everything below
  // Empty before Attach and after Detach. Finish leaves it set, so SendRaw must check |closed| as
  // well.
  std::string session_id;
  bool closed = false;
  std::vector<Queued> queued;
  std::map<std::string, Handlers> page_handlers;
  std::map<std::string, Handlers> browser_handlers;
  std::vector<int> subscriptions;
  std::shared_ptr<void> owner;
};

Session::Session(ChannelSource channel)
    : channel_(std::move(channel)), state_(std::make_shared<State>()) {}

Session::~Session() {
  Finish(/*unsubscribe=*/true);
}

void Session::SendRaw(const std::string& method,
                      const Json& params,
                      RawCallback callback) {
  // The channel is asked for at each call, because the source may return a different channel, or
  // null, over time.
  RawChannel* channel = channel_ ? channel_() : nullptr;
  std::string session;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    session = state_->session_id;
    // With no channel, nothing is queued, and the command is answered as closed at once below.
    if (session.empty() && !state_->closed && channel) {
      // The page is still being created: the command waits for it.
      state_->queued.push_back(State::Queued{method, params, callback});
      return;
    }
    // Closed wins over a kept id: a session attached as "S1" and then closed sends nothing and
    // answers closed.
    if (state_->closed)
      session.clear();
  }
  if (!channel || session.empty()) {
    AnswerClosed(callback);
    return;
  }
  channel->SendCommand(method, params, session, std::move(callback));
}

void Session::SendApplicationCommand(const std::string& method,
                                     CefRefPtr<CefDictionaryValue> params) {
  // No callback is passed, so the answer is dropped; null params are sent as {}.
  SendRaw(method,
          params ? cef_values::DictionaryToJson(params) : Json::object());
}

void Session::SendRawToBrowser(const std::string& method,
                               const Json& params,
                               RawCallback callback) {
  RawChannel* channel = channel_ ? channel_() : nullptr;
  if (!channel) {
    AnswerClosed(callback);
    return;
  }
  // An empty session id addresses the browser target, so this command is never queued, even before
  // Attach.
  channel->SendCommand(method, params, std::string(), std::move(callback));
}

void Session::AddHandler(const std::string& method,
                         bool browser,
                         RawEventHandler handler) {
  // Shared so that Dispatch copies pointers rather than the functions themselves.
  auto shared = std::make_shared<RawEventHandler>(std::move(handler));
  bool subscribe_now = false;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto& table = browser ? state_->browser_handlers : state_->page_handlers;
    // Only the first handler of a browser method subscribes. Later ones are found through the
    // table at each event, because Dispatch reads it then.
    auto& handlers = table[method];
    // A browser-target method gets its own subscription, made at Attach or
    // now when the session is already attached.
    subscribe_now = browser && handlers.empty() &&
                    !state_->session_id.empty() && !state_->closed;
    handlers.push_back(shared);
  }
  if (!subscribe_now)
    return;
  RawChannel* channel = channel_ ? channel_() : nullptr;
  // Without a channel the method stays unsubscribed until the next Attach, which subscribes every
  // browser method in the table.
  if (!channel)
    return;
  std::shared_ptr<State> state = state_;
  // The lambda captures the State rather than this, so it stays valid after the Session is
  // destroyed.
  int id = channel->AddEventHandler(
      method, std::string(),
      [state](const std::string& method, const Json& params,
              const std::string& session) {
        // The same method arriving on a page session is ignored; only browser-target events are
        // dispatched.
        if (session.empty())
          state->Dispatch(state->browser_handlers, method, params);
      });
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Stored so that Detach or Finish can remove it.
  state_->subscriptions.push_back(id);
}

void Session::Attach(const std::string& session_id,
                     std::shared_ptr<void> owner,
                     const std::function<void()>& before_queued) {
  RawChannel* channel = channel_ ? channel_() : nullptr;
  std::vector<State::Queued> queued;
  std::vector<std::string> browser_methods;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // A second Attach without a Detach in between is ignored, and a closed session is never
    // attached again.
    if (state_->closed || !state_->session_id.empty())
      return;
    state_->session_id = session_id;
    state_->owner = std::move(owner);
    // Taken under the lock. Because the id is now set, the resends below go out directly instead
    // of queuing again.
    queued.swap(state_->queued);
    for (const auto& entry : state_->browser_handlers)
      browser_methods.push_back(entry.first);
  }
  if (channel) {
    std::shared_ptr<State> state = state_;
    std::vector<int> ids;
    // Handlers are read under the lock at each event, so one subscription
    // serves every page method, registered now or later.
    ids.push_back(channel->AddEventHandler(
        std::string(), session_id,
        [state](const std::string& method, const Json& params,
                const std::string&) {
          state->Dispatch(state->page_handlers, method, params);
        }));
    for (const std::string& method : browser_methods) {
      ids.push_back(channel->AddEventHandler(
          method, std::string(),
          [state](const std::string& method, const Json& params,
                  const std::string& session) {
            if (session.empty())
              state->Dispatch(state->browser_handlers, method, params);
          }));
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->subscriptions.insert(state_->subscriptions.end(), ids.begin(),
                                 ids.end());
  }
  // Runs after subscribing and before the queued commands, so set-up commands go out first;
  // commands it sends are not queued.
  if (before_queued)
    before_queued();
  // Resent through SendRaw, so a Close or Detach that happens meanwhile is honoured: the commands
  // are answered closed or queued again.
  for (State::Queued& command : queued)
    SendRaw(command.method, command.params, std::move(command.callback));
}

void Session::Detach() {
  std::vector<int> subscriptions;
  std::shared_ptr<void> owner;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->closed)
      return;
    // Clearing the id makes later sends queue for the replacing page, while handlers stay and
    // |closed| stays false.
    state_->session_id.clear();
    subscriptions.swap(state_->subscriptions);
    // The owner is released at the end of the function, after the lock is no longer held.
    owner.swap(state_->owner);
  }
  // Still the channel the subscriptions were made on: the caller detaches
  // before a new connection takes its place.
  if (RawChannel* channel = channel_ ? channel_() : nullptr) {
    for (int id : subscriptions)
      channel->RemoveEventHandler(id);
  }
}

void Session::Close() {
  Finish(/*unsubscribe=*/true);
}

void Session::Abandon() {
  Finish(/*unsubscribe=*/false);
}

// Safe to call more than once: after Close, the destructor's call finds empty queues and nothing
// left to remove.
void Session::Finish(bool unsubscribe) {
  std::vector<State::Queued> queued;
  std::vector<int> subscriptions;
  std::shared_ptr<void> owner;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->closed = true;
    queued.swap(state_->queued);
    subscriptions.swap(state_->subscriptions);
    // Handlers may hold their owner: letting go of them ends that cycle.
    state_->page_handlers.clear();
    state_->browser_handlers.clear();
    owner.swap(state_->owner);
  }
  // Abandon skips removal, because the channel it would call is going away.
  if (unsubscribe && !subscriptions.empty()) {
    if (RawChannel* channel = channel_ ? channel_() : nullptr) {
      for (int id : subscriptions)
        channel->RemoveEventHandler(id);
    }
  }
  // Answered after the lock is released, so the callbacks may call back into the session.
  for (State::Queued& command : queued)
    AnswerClosed(command.callback);
}

bool Session::closed() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->closed;
}

std::string Session::id() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->session_id;
}

}  // namespace cdp
