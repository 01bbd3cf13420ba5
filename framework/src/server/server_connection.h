// One client of the server: what it has sent and what it is owed, without
// the socket. The server's loop moves bytes in and out; the connection says
// what the bytes mean and when it is finished.

#ifndef KOVREL_FRAMEWORK_SERVER_SERVER_CONNECTION_H_
#define KOVREL_FRAMEWORK_SERVER_SERVER_CONNECTION_H_

#include <cstdint>
#include <map>
#include <string>

#include "server/http_request_parser.h"
#include "server/websocket_reader.h"

namespace cef_server {

struct ServerLimits {
  HttpRequestLimits http;
  uint64_t max_websocket_message = 16 * 1024 * 1024;
};

class ServerConnection {
 public:
  // Told what the client asked for, as soon as it is complete.
  class Delegate {
   public:
    virtual ~Delegate() {}
    virtual void OnHttpRequest(ServerConnection* connection,
                               const HttpRequestMessage& request) = 0;
    virtual void OnWebSocketRequest(ServerConnection* connection,
                                    const HttpRequestMessage& request) = 0;
    virtual void OnWebSocketConnected(ServerConnection* connection) = 0;
    virtual void OnWebSocketMessage(ServerConnection* connection,
                                    const std::string& message) = 0;
  };

  enum class Mode {
    kHttp,
    kUpgradePending,  // waiting for the handler to accept or decline
    kWebSocket,
    kClosing,  // writes what is owed, reads nothing more
  };

  ServerConnection(int id,
                   const std::string& client_address,
                   const ServerLimits& limits,
                   Delegate* delegate);

  int id() const { return id_; }
  const std::string& client_address() const { return client_address_; }
  Mode mode() const { return mode_; }

  // Bytes from the client. Delegate calls happen from here.
  void OnInput(const char* data, size_t size);

  // Answers to the client; each adds to the output.
  void AcceptWebSocket();
  void DeclineWebSocket();
  void SendHttpResponse(int status,
                        const std::string& content_type,
                        int64_t content_length,
                        const std::multimap<std::string, std::string>& extra);
  // A whole response with its body.
  void SendHttpBody(int status,
                    const std::string& content_type,
                    const std::string& body);
  void SendRaw(const char* data, size_t size);
  void SendWebSocketMessage(const char* data, size_t size);
  // No more input is read; the connection ends once its output is written.
  void Close();

  // What is to be written to the client, in order; the loop removes what it
  // wrote with ConsumeOutput.
  const std::string& output() const { return output_; }
  void ConsumeOutput(size_t size) { output_.erase(0, size); }
  // True once the output is written and nothing more will be.
  bool Finished() const { return mode_ == Mode::kClosing && output_.empty(); }

 private:
  void ProcessHttp();
  void ProcessWebSocket();
  void RefuseRequest(int status);
  void SendWebSocketFrame(uint8_t opcode, const std::string& payload);
  void CloseWebSocket(uint16_t code);
  // Closes when a body of known length has been sent to a client that
  // asked for the connection to end after this response.
  void ResponseSent();

  const int id_;
  const std::string client_address_;
  const ServerLimits limits_;
  Delegate* const delegate_;
  Mode mode_ = Mode::kHttp;
  HttpRequestParser parser_;
  WebSocketReader websocket_;
  std::string upgrade_key_;  // Sec-WebSocket-Key of the pending upgrade
  std::string input_;        // received and not yet taken by the parser
  std::string output_;
  bool keep_alive_ = true;      // of the request being answered
  bool last_request_ = false;   // the client sends nothing after it
  int64_t body_remaining_ = 0;  // of a response started with a length
};

}  // namespace cef_server

#endif  // KOVREL_FRAMEWORK_SERVER_SERVER_CONNECTION_H_
