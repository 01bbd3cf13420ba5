// The untyped channel a session speaks over: the protocol connection in the
// engine, a fake in tests. Its contract is the connection's: every command
// is answered exactly once.

#ifndef KOVREL_FRAMEWORK_CDP_RAW_CHANNEL_H_
#define KOVREL_FRAMEWORK_CDP_RAW_CHANNEL_H_

#include <functional>
#include <string>

#include "devtools/devtools_connection.h"

namespace cdp {

class RawChannel {
 public:
  using ResultCallback = devtools::DevToolsConnection::ResultCallback;
  using EventCallback = devtools::DevToolsConnection::EventCallback;

  virtual ~RawChannel() = default;

  // An empty |session_id| addresses the browser target itself.
  virtual void SendCommand(const std::string& method,
                           const devtools::Json& params,
                           const std::string& session_id,
                           ResultCallback callback) = 0;
  // Empty |method| or |session_id| match every method or session.
  virtual int AddEventHandler(const std::string& method,
                              const std::string& session_id,
                              EventCallback callback) = 0;
  virtual void RemoveEventHandler(int id) = 0;
};

// The engine's connection seen as a channel; does not own it.
class ConnectionChannel : public RawChannel {
 public:
  explicit ConnectionChannel(devtools::DevToolsConnection* connection)
      : connection_(connection) {}

  void SendCommand(const std::string& method,
                   const devtools::Json& params,
                   const std::string& session_id,
                   ResultCallback callback) override {
    connection_->SendCommand(method, params, session_id, std::move(callback));
  }
  int AddEventHandler(const std::string& method,
                      const std::string& session_id,
                      EventCallback callback) override {
    return connection_->AddEventHandler(method, session_id,
                                        std::move(callback));
  }
  void RemoveEventHandler(int id) override {
    connection_->RemoveEventHandler(id);
  }

 private:
  devtools::DevToolsConnection* const connection_;
};

// Forwards to whatever connection |source| gives at each call (null when
// there is none), so that sessions never hold a connection that went away.
// Commands without a connection are answered at once as lost.
class ForwardingChannel : public RawChannel {
 public:
  using ConnectionSource = std::function<devtools::DevToolsConnection*()>;

  explicit ForwardingChannel(ConnectionSource source)
      : source_(std::move(source)) {}

  void SendCommand(const std::string& method,
                   const devtools::Json& params,
                   const std::string& session_id,
                   ResultCallback callback) override {
    if (devtools::DevToolsConnection* connection = source_()) {
      connection->SendCommand(method, params, session_id, std::move(callback));
      return;
    }
    if (callback) {
      devtools::CommandResult r;
      r.error_code = devtools::CommandResult::kConnectionLost;
      r.error_message = "the browser engine stopped";
      callback(r);
    }
  }
  int AddEventHandler(const std::string& method,
                      const std::string& session_id,
                      EventCallback callback) override {
    devtools::DevToolsConnection* connection = source_();
    return connection ? connection->AddEventHandler(method, session_id,
                                                    std::move(callback))
                      : 0;
  }
  void RemoveEventHandler(int id) override {
    if (devtools::DevToolsConnection* connection = source_())
      connection->RemoveEventHandler(id);
  }

 private:
  const ConnectionSource source_;
};

}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_RAW_CHANNEL_H_
