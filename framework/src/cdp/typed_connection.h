// The whole protocol connection seen through the typed commands and events:
// for the engine's browser-wide parts (popups, downloads, the engine's own
// start and stop) that hear every page and speak to the browser target,
// where a page's Session does not fit. Does not own the connection.

#ifndef KOVREL_FRAMEWORK_CDP_TYPED_CONNECTION_H_
#define KOVREL_FRAMEWORK_CDP_TYPED_CONNECTION_H_

#include <functional>
#include <string>

#include "cdp/response.h"
#include "devtools/devtools_connection.h"

namespace cdp {

class TypedConnection {
 public:
  template <class C>
  using Callback = std::function<void(const Response<typename C::Result>&)>;
  // |session_id| names the page the event came from; empty for the browser
  // target itself.
  template <class E>
  using EventHandler =
      std::function<void(const E& event, const std::string& session_id)>;

  explicit TypedConnection(devtools::DevToolsConnection* connection)
      : connection_(connection) {}

  // To the browser target; |callback| may be empty.
  template <class C>
  void Send(const C& command, Callback<C> callback = nullptr) {
    devtools::DevToolsConnection::ResultCallback raw;
    if (callback) {
      raw = [callback](const devtools::CommandResult& result) {
        callback(DecodeResponse<typename C::Result>(result));
      };
    }
    connection_->SendCommand(C::kMethod, ToJson(command), std::string(),
                             std::move(raw));
  }

  // To the page of |session_id|, for the few commands the browser-wide
  // parts give a page before any browser has taken it.
  template <class C>
  void SendToSession(const std::string& session_id,
                     const C& command,
                     Callback<C> callback = nullptr) {
    devtools::DevToolsConnection::ResultCallback raw;
    if (callback) {
      raw = [callback](const devtools::CommandResult& result) {
        callback(DecodeResponse<typename C::Result>(result));
      };
    }
    connection_->SendCommand(C::kMethod, ToJson(command), session_id,
                             std::move(raw));
  }

  // To the browser target, waiting at most |timeout_ms| for the answer.
  template <class C>
  Response<typename C::Result> SendSync(const C& command, int timeout_ms) {
    return DecodeResponse<typename C::Result>(connection_->SendCommandSync(
        C::kMethod, ToJson(command), std::string(), timeout_ms));
  }

  // Events |E| of every session; returns the id to remove the handler with.
  // Events that do not decode are dropped.
  template <class E>
  int On(EventHandler<E> handler) {
    return connection_->AddEventHandler(
        E::kMethod, std::string(),
        [handler](const std::string&, const Json& params,
                  const std::string& session_id) {
          E event;
          if (params.is_object() && FromJson(params, &event))
            handler(event, session_id);
        });
  }
  void Remove(int id) { connection_->RemoveEventHandler(id); }

 private:
  devtools::DevToolsConnection* const connection_;
};

}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_TYPED_CONNECTION_H_
