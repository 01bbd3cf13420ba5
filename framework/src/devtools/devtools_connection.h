// One protocol connection to the browser: commands with their answers, and
// events, over a transport (the browser's WebSocket, or a stand-in) read by a
// single thread.
//
// Every command gets exactly one answer: the browser's result or error, or an
// error made here when the message cannot be sent or the connection drops.
// Callbacks run on the reader thread and must not wait for another answer
// there (SendCommandSync refuses to run on it for that reason).

#ifndef KOVREL_FRAMEWORK_DEVTOOLS_DEVTOOLS_CONNECTION_H_
#define KOVREL_FRAMEWORK_DEVTOOLS_DEVTOOLS_CONNECTION_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "devtools/json_fields.h"
#include "devtools/transport.h"

namespace devtools {

struct CommandResult {
  bool ok = false;
  Json result;  // the "result" object when ok
  // When not ok: the browser's error code and message, or a code of this
  // side: kConnectionLost, kSendFailed, kTimeout, kMalformed.
  int error_code = 0;
  std::string error_message;

  static constexpr int kConnectionLost = -1;
  static constexpr int kSendFailed = -2;
  static constexpr int kTimeout = -3;
  static constexpr int kMalformed = -4;
};

class DevToolsConnection {
 public:
  using ResultCallback = std::function<void(const CommandResult&)>;
  // |session_id| is empty for events of the browser target itself.
  using EventCallback = std::function<void(const std::string& method,
                                           const Json& params,
                                           const std::string& session_id)>;
  using DisconnectCallback = std::function<void(const std::string& reason)>;
  using ErrorCallback = std::function<void(const std::string& what)>;

  explicit DevToolsConnection(std::unique_ptr<Transport> transport);
  ~DevToolsConnection();  // Stop()s

  DevToolsConnection(const DevToolsConnection&) = delete;
  DevToolsConnection& operator=(const DevToolsConnection&) = delete;

  // Set before Start(). Errors are messages from the browser that could not
  // be used; they are reported and dropped.
  void set_error_callback(ErrorCallback callback) {
    error_callback_ = std::move(callback);
  }
  void set_disconnect_callback(DisconnectCallback callback) {
    disconnect_callback_ = std::move(callback);
  }

  void Start();

  // Closes the connection and joins the reader; every pending command is
  // answered with kConnectionLost. Not callable from a callback.
  void Stop();

  // Sends a command to the browser target (empty |session_id|) or to an
  // attached session. Returns the command id; |callback| may be empty.
  int64_t SendCommand(const std::string& method,
                      const Json& params,
                      const std::string& session_id,
                      ResultCallback callback);

  // Waits for the answer, at most |timeout_ms|.
  CommandResult SendCommandSync(const std::string& method,
                                const Json& params,
                                const std::string& session_id,
                                int timeout_ms);

  // Subscribes to events. An empty |method| matches every method, an empty
  // |session_id| every session (the browser's own events included). Returns
  // an id for RemoveEventHandler.
  int AddEventHandler(const std::string& method,
                      const std::string& session_id,
                      EventCallback callback);
  void RemoveEventHandler(int id);

  bool is_connected() const { return connected_; }
  bool OnReaderThread() const;

 private:
  struct Subscription {
    std::string method;
    std::string session_id;
    std::shared_ptr<EventCallback> callback;
  };

  void ReadLoop();
  void HandleMessage(const std::string& text);
  void HandleOversized(const std::string& prefix);
  void Answer(int64_t id, const CommandResult& result);
  void FailAllPending(const std::string& reason);
  void ReportError(const std::string& what);

  std::unique_ptr<Transport> transport_;
  std::thread reader_;
  std::atomic<bool> connected_{false};
  std::atomic<bool> stopping_{false};
  ErrorCallback error_callback_;
  DisconnectCallback disconnect_callback_;

  std::mutex mutex_;  // guards everything below
  int64_t next_id_ = 1;
  std::map<int64_t, ResultCallback> pending_;
  int next_subscription_ = 1;
  std::map<int, Subscription> subscriptions_;
};

}  // namespace devtools

#endif  // KOVREL_FRAMEWORK_DEVTOOLS_DEVTOOLS_CONNECTION_H_
