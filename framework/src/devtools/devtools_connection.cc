/*
 * Runs a JSON command and event protocol over a Transport. SendCommand gives each command an id,
 * stores its callback in pending_ and sends the text. A reader thread (ReadLoop) routes answers by
 * id through Answer and hands events to every matching subscription. Answer, and FailAllPending
 * when the connection ends, take callbacks out of pending_ under mutex_, so each stored callback
 * runs at most once. Callbacks run outside mutex_, on the reader thread or on the caller's thread.
 * Start launches the reader, and Stop closes and then aborts the transport before joining it.
 */
#include "devtools/devtools_connection.h"

#include <chrono>
#include <cstdlib>
#include <vector>

namespace devtools {

namespace {

// Answers and events that are larger than the limit are skipped; a response
// still names its command in its first bytes ({"id":N,...}), which is enough
// to answer that command with an error instead of leaving it waiting.
bool FindLeadingId(const std::string& prefix, int64_t* id) {
  // The prefix must match exactly, with no whitespace, as the first bytes of the message.
  const std::string key = "{\"id\":";
  if (prefix.compare(0, key.size(), key) != 0)
    return false;
  size_t pos = key.size();
  size_t end = pos;
  // At most 18 digits are read, so strtoll cannot overflow. For example, {"id":42, gives 42.
  while (end < prefix.size() && end - pos < 18 && prefix[end] >= '0' &&
         prefix[end] <= '9') {
    ++end;
  }
  // A ',' or '}' must follow inside the prefix, so a number cut off by truncation (12 of 123) is
  // not taken as an id.
  if (end == pos || end >= prefix.size() ||
      (prefix[end] != ',' && prefix[end] != '}')) {
    return false;
  }
  *id = std::strtoll(prefix.c_str() + pos, nullptr, 10);
  return true;
}

}  // namespace

DevToolsConnection::DevToolsConnection(std::unique_ptr<Transport> transport)
    : transport_(std::move(transport)) {}

DevToolsConnection::~DevToolsConnection() {
  Stop();
}

void DevToolsConnection::Start() {
  // Without an open transport, connected_ stays false and every SendCommand fails at once.
  connected_ = transport_ && transport_->is_open();
  if (!connected_)
    return;
  reader_ = std::thread(&DevToolsConnection::ReadLoop, this);
}

bool DevToolsConnection::OnReaderThread() const {
  return std::this_thread::get_id() == reader_.get_id();
}

void DevToolsConnection::Stop() {
  // With no reader thread there is nothing to stop; commands still pending get kConnectionLost.
  if (!reader_.joinable()) {
    FailAllPending("connection closed");
    return;
  }
  // Tells ReadLoop not to call disconnect_callback_ for this deliberate close.
  stopping_ = true;
  transport_->Close();
  // A browser that no longer answers must not hold up shutdown.
  for (int i = 0; i < 100 && connected_; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Abort makes a ReadMessage that is still blocked return, so the join below cannot hang.
  transport_->Abort();
  reader_.join();
  FailAllPending("connection closed");
}

int64_t DevToolsConnection::SendCommand(const std::string& method,
                                        const Json& params,
                                        const std::string& session_id,
                                        ResultCallback callback) {
  Json message = {{"method", method}};
  if (!params.is_null())
    message["params"] = params;
  if (!session_id.empty())
    message["sessionId"] = session_id;

  int64_t id;
  CommandResult failure;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An id is taken even for a command that fails at once, so every call returns a distinct id.
    id = next_id_++;
    message["id"] = id;
    if (!connected_) {
      failure.error_code = CommandResult::kConnectionLost;
      failure.error_message = "not connected to the browser";
    } else {
      // Registered before the text is sent, so an answer that arrives quickly on the reader thread
      // finds its callback.
      pending_[id] = callback;
    }
  }
  // A failure before registration is reported directly, on the caller's thread.
  if (failure.error_code) {
    if (callback)
      callback(failure);
    return id;
  }

  std::string text;
  try {
    // Encoding can throw; the failure is reported as kMalformed instead of escaping to the caller.
    text = message.dump();
  } catch (const std::exception& e) {
    failure.error_code = CommandResult::kMalformed;
    failure.error_message =
        std::string("cannot encode ") + method + ": " + e.what();
  }
  if (!failure.error_code && !transport_->SendText(text)) {
    failure.error_code = CommandResult::kSendFailed;
    failure.error_message = "cannot send " + method;
  }
  // Answer goes through pending_, so the callback runs only if nothing else has already taken the
  // entry.
  if (failure.error_code)
    Answer(id, failure);
  return id;
}

CommandResult DevToolsConnection::SendCommandSync(const std::string& method,
                                                  const Json& params,
                                                  const std::string& session_id,
                                                  int timeout_ms) {
  CommandResult result;
  // On the reader thread the wait could never end, because only this thread delivers answers.
  if (OnReaderThread()) {
    result.error_code = CommandResult::kSendFailed;
    result.error_message = "a synchronous command would block the reader";
    return result;
  }
  struct State {
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    CommandResult result;
  };
  // The state is shared with the callback, so an answer that arrives after a timeout writes into
  // memory that is still alive.
  auto state = std::make_shared<State>();
  SendCommand(method, params, session_id, [state](const CommandResult& r) {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->result = r;
    state->answered = true;
    state->done.notify_all();
  });
  std::unique_lock<std::mutex> lock(state->mutex);
  // On timeout the command stays in pending_; a later answer or FailAllPending calls the lambda,
  // which only fills the abandoned state.
  if (!state->done.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                            [&] { return state->answered; })) {
    result.error_code = CommandResult::kTimeout;
    result.error_message = method + " was not answered in time";
    return result;
  }
  return state->result;
}

int DevToolsConnection::AddEventHandler(const std::string& method,
                                        const std::string& session_id,
                                        EventCallback callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  int id = next_subscription_++;
  // Kept in a shared_ptr so HandleMessage can run the handler after releasing mutex_, even if
  // RemoveEventHandler erases the entry meanwhile.
  subscriptions_[id] = Subscription{
      method, session_id, std::make_shared<EventCallback>(std::move(callback))};
  return id;
}

void DevToolsConnection::RemoveEventHandler(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  subscriptions_.erase(id);
}

void DevToolsConnection::ReadLoop() {
  std::string message;
  std::string reason;
  for (;;) {
    Transport::ReadStatus status = transport_->ReadMessage(&message);
    if (status == Transport::ReadStatus::kMessage) {
      HandleMessage(message);
    } else if (status == Transport::ReadStatus::kTooLarge) {
      HandleOversized(message);
    } else {
      reason = transport_->close_reason();
      if (reason.empty())
        reason = "the browser closed the connection";
      break;
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared before pending commands are failed, so a SendCommand racing with this fails at once
    // instead of registering a command that nobody will answer.
    connected_ = false;
  }
  FailAllPending(reason);
  if (!stopping_ && disconnect_callback_)
    disconnect_callback_(reason);
}

void DevToolsConnection::HandleMessage(const std::string& text) {
  Json message = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) {
    int64_t id;
    // Even unparseable text answers its command when the leading id can be read.
    if (FindLeadingId(text, &id)) {
      CommandResult result;
      result.error_code = CommandResult::kMalformed;
      result.error_message = "malformed answer from the browser";
      Answer(id, result);
    }
    ReportError("malformed message from the browser (" +
                std::to_string(text.size()) + " bytes)");
    return;
  }

  auto id_it = message.find("id");
  if (id_it != message.end()) {
    // Without a usable id the answer cannot be routed; its command stays pending until the
    // connection ends.
    if (!id_it->is_number_integer()) {
      ReportError("answer with an invalid id");
      return;
    }
    CommandResult result;
    auto error = message.find("error");
    auto value = message.find("result");
    if (error != message.end() && error->is_object()) {
      auto code = error->find("code");
      auto text = error->find("message");
      if (code != error->end() && code->is_number_integer())
        result.error_code = code->get<int>();
      if (text != error->end() && text->is_string())
        result.error_message = text->get<std::string>();
      // An error object without an integer code still counts as a failure.
      if (result.error_code == 0)
        result.error_code = CommandResult::kMalformed;
    } else if (value != message.end() && value->is_object()) {
      result.ok = true;
      result.result = std::move(*value);
    } else {
      result.error_code = CommandResult::kMalformed;
      result.error_message = "answer without a result";
    }
    Answer(id_it->get<int64_t>(), result);
    return;
  }

  auto method = message.find("method");
  if (method == message.end() || !method->is_string()) {
    ReportError("message that is neither an answer nor an event");
    return;
  }
  std::string name = method->get<std::string>();
  std::string session;
  auto session_it = message.find("sessionId");
  if (session_it != message.end() && session_it->is_string())
    session = session_it->get<std::string>();
  // Missing or non-object params reach handlers as an empty object.
  Json params = message.value("params", Json::object());
  if (!params.is_object())
    params = Json::object();

  std::vector<std::shared_ptr<EventCallback>> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : subscriptions_) {
      const Subscription& s = entry.second;
      // An empty method or session in a subscription matches every event on that field.
      if ((s.method.empty() || s.method == name) &&
          (s.session_id.empty() || s.session_id == session)) {
        targets.push_back(s.callback);
      }
    }
  }
  // Handlers run outside the lock, so they can add or remove handlers and send commands.
  for (auto& callback : targets) {
    try {
      (*callback)(name, params, session);
    } catch (const std::exception& e) {
      ReportError("handler of " + name + " failed: " + e.what());
    }
  }
}

void DevToolsConnection::HandleOversized(const std::string& prefix) {
  int64_t id;
  if (FindLeadingId(prefix, &id)) {
    CommandResult result;
    result.error_code = CommandResult::kMalformed;
    result.error_message = "the answer is larger than the message limit";
    Answer(id, result);
  }
  // Only the first 80 characters are quoted in the report.
  ReportError("skipped a message larger than the limit: " +
              prefix.substr(0, 80));
}

void DevToolsConnection::Answer(int64_t id, const CommandResult& result) {
  ResultCallback callback;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pending_.find(id);
    if (it == pending_.end())
      return;
    // Removing the entry under the lock means a duplicate answer, or an answer after
    // FailAllPending, finds nothing and is ignored.
    callback = std::move(it->second);
    pending_.erase(it);
  }
  if (!callback)
    return;
  try {
    callback(result);
  } catch (const std::exception& e) {
    ReportError(std::string("answer handler failed: ") + e.what());
  }
}

void DevToolsConnection::FailAllPending(const std::string& reason) {
  std::map<int64_t, ResultCallback> pending;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connected_ = false;
    pending.swap(pending_);
  }
  CommandResult result;
  result.error_code = CommandResult::kConnectionLost;
  result.error_message = reason;
  for (auto& entry : pending) {
    if (!entry.second)
      continue;
    try {
      // Exceptions are swallowed so that one failing callback does not keep the others from
      // learning of the disconnect.
      entry.second(result);
    } catch (const std::exception&) {
    }
  }
}

void DevToolsConnection::ReportError(const std::string& what) {
  if (error_callback_)
    error_callback_(what);
}

}  // namespace devtools
