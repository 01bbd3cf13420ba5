/*
 * Turns a client's bytes into HTTP requests and WebSocket messages for the Delegate, and builds
 * every answer as bytes in an output buffer that the server's loop writes out. Input is parsed
 * only in kHttp or kWebSocket mode. An upgrade request parks the connection in kUpgradePending,
 * holding later bytes until AcceptWebSocket or DeclineWebSocket is called. The response methods
 * track keep-alive and the remaining body length, so that a response to a client that asked to
 * close ends the connection. Close stops all reading but keeps the output, so Finished turns true
 * only after the loop has written everything.
 */
#include "server/server_connection.h"

#include <algorithm>

#include "devtools/websocket_frame.h"

namespace cef_server {

namespace {

// Header text from a caller must not be able to add headers or end them.
bool IsSafeHeaderText(const std::string& text) {
  // Either character alone is refused, so a bare LF cannot start a new header line either.
  return text.find_first_of("\r\n") == std::string::npos;
}

// For example, 404 gives "HTTP/1.1 404 ", then StatusText(404), then CRLF.
std::string StatusLine(int status) {
  return "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
         "\r\n";
}

}  // namespace

// The parser is bounded by the HTTP limits and the WebSocket reader by the largest message size.
ServerConnection::ServerConnection(int id,
                                   const std::string& client_address,
                                   const ServerLimits& limits,
                                   Delegate* delegate)
    : id_(id),
      client_address_(client_address),
      limits_(limits),
      delegate_(delegate),
      parser_(limits.http),
      websocket_(limits.max_websocket_message) {}

// Once closing, new bytes are dropped without being stored.
void ServerConnection::OnInput(const char* data, size_t size) {
  if (mode_ == Mode::kClosing)
    return;
  // In kUpgradePending the bytes are only stored; AcceptWebSocket parses them later, and a decline
  // clears them through Close.
  input_.append(data, size);
  if (mode_ == Mode::kHttp)
    ProcessHttp();
  else if (mode_ == Mode::kWebSocket)
    ProcessWebSocket();
  // While an upgrade waits for the handler, what follows the handshake is
  // kept for the WebSocket.
}

void ServerConnection::ProcessHttp() {
  // The loop stops at the first request that needs a change of mode, after a request that ends the
  // connection, or when the input runs out.
  while (mode_ == Mode::kHttp && !last_request_ && !input_.empty()) {
    size_t consumed = 0;
    const HttpRequestParser::Status status =
        parser_.Feed(input_.data(), input_.size(), &consumed);
    // Consumed bytes are removed before the status is checked, so a partial request is never fed
    // to the parser twice.
    input_.erase(0, consumed);
    if (status == HttpRequestParser::Status::kNeedMore)
      return;
    if (status == HttpRequestParser::Status::kError) {
      RefuseRequest(parser_.error_status());
      return;
    }
    // The request is copied out because Reset prepares the parser for the next request.
    const HttpRequestMessage request = parser_.request();
    parser_.Reset();
    if (request.IsWebSocketUpgrade()) {
      // Changing the mode ends the loop. The key is kept so that AcceptWebSocket can answer the
      // handshake, which may happen inside the delegate call below.
      mode_ = Mode::kUpgradePending;
      upgrade_key_ = request.Header("Sec-WebSocket-Key");
      delegate_->OnWebSocketRequest(this, request);
      return;
    }
    if (request.IsBrokenWebSocketUpgrade()) {
      RefuseRequest(400);
      return;
    }
    // Once a request asks to close, the loop stops and any later input stays unparsed.
    keep_alive_ = request.KeepAlive();
    last_request_ = !keep_alive_;
    delegate_->OnHttpRequest(this, request);
  }
}

void ServerConnection::ProcessWebSocket() {
  while (mode_ == Mode::kWebSocket && !input_.empty()) {
    size_t consumed = 0;
    const WebSocketReader::Event event =
        websocket_.Read(input_.data(), input_.size(), &consumed);
    input_.erase(0, consumed);
    switch (event) {
      case WebSocketReader::Event::kNeedMore:
        return;
      case WebSocketReader::Event::kMessage:
        delegate_->OnWebSocketMessage(this, websocket_.payload());
        break;
      case WebSocketReader::Event::kPing:
        // A ping is answered with a pong that carries the same payload.
        SendWebSocketFrame(devtools::kOpPong, websocket_.payload());
        break;
      case WebSocketReader::Event::kPong:
        break;
      case WebSocketReader::Event::kClose: {
        // Echo the client's status code, as the closing handshake asks.
        const std::string& body = websocket_.payload();
        // An empty close body gives an empty reply; a longer one is cut to its first two bytes.
        SendWebSocketFrame(devtools::kOpClose, body.substr(0, 2));
        Close();
        return;
      }
      case WebSocketReader::Event::kError:
        CloseWebSocket(websocket_.close_code());
        return;
    }
  }
}

// The answer closes the connection, so nothing the client sent after the bad request is read.
void ServerConnection::RefuseRequest(int status) {
  const std::string body = std::string(StatusText(status)) + "\n";
  output_ += StatusLine(status) +
             "Content-Type: text/plain\r\n"
             "Content-Length: " +
             std::to_string(body.size()) +
             "\r\n"
             "Connection: close\r\n\r\n" +
             body;
  Close();
}

void ServerConnection::AcceptWebSocket() {
  // Guards against a second answer, or an answer after the connection has closed.
  if (mode_ != Mode::kUpgradePending)
    return;
  output_ += StatusLine(101) +
             "Upgrade: websocket\r\n"
             "Connection: Upgrade\r\n"
             "Sec-WebSocket-Accept: " +
             devtools::ComputeAcceptKey(upgrade_key_) + "\r\n\r\n";
  mode_ = Mode::kWebSocket;
  delegate_->OnWebSocketConnected(this);
  // Parses the WebSocket bytes that came right after the handshake while the answer was pending.
  ProcessWebSocket();
}

void ServerConnection::DeclineWebSocket() {
  if (mode_ != Mode::kUpgradePending)
    return;
  mode_ = Mode::kHttp;
  RefuseRequest(403);
}

void ServerConnection::SendHttpResponse(
    int status,
    const std::string& content_type,
    int64_t content_length,
    const std::multimap<std::string, std::string>& extra) {
  if (mode_ != Mode::kHttp)
    return;
  std::string head = StatusLine(status);
  if (!content_type.empty() && IsSafeHeaderText(content_type))
    head += "Content-Type: " + content_type + "\r\n";
  // A negative length means that no Content-Length is sent.
  if (content_length >= 0)
    head += "Content-Length: " + std::to_string(content_length) + "\r\n";
  for (const auto& header : extra) {
    if (header.first.empty() || !IsSafeHeaderText(header.first) ||
        !IsSafeHeaderText(header.second)) {
      continue;
    }
    head += header.first + ": " + header.second + "\r\n";
  }
  // Without a length the end of the body is the end of the connection.
  if (content_length < 0 || !keep_alive_)
    head += "Connection: close\r\n";
  if (content_length < 0)
    last_request_ = true;
  head += "\r\n";
  output_ += head;
  // SendRaw counts down from this value to find the end of the body.
  body_remaining_ = content_length;
  if (content_length == 0)
    ResponseSent();
}

void ServerConnection::SendHttpBody(int status,
                                    const std::string& content_type,
                                    const std::string& body) {
  SendHttpResponse(status, content_type, static_cast<int64_t>(body.size()), {});
  SendRaw(body.data(), body.size());
}

void ServerConnection::SendRaw(const char* data, size_t size) {
  if (mode_ == Mode::kClosing || size == 0)
    return;
  output_.append(data, size);
  if (mode_ == Mode::kHttp && body_remaining_ > 0) {
    // The count never goes below zero: sending 10 bytes with 4 remaining leaves 0 and ends the
    // response.
    body_remaining_ -= std::min<int64_t>(body_remaining_, size);
    if (body_remaining_ == 0)
      ResponseSent();
  }
}

// With keep-alive the connection stays open for the next request.
void ServerConnection::ResponseSent() {
  if (!keep_alive_)
    Close();
}

void ServerConnection::SendWebSocketMessage(const char* data, size_t size) {
  if (mode_ != Mode::kWebSocket)
    return;
  SendWebSocketFrame(devtools::kOpText, std::string(data, size));
}

void ServerConnection::SendWebSocketFrame(uint8_t opcode,
                                          const std::string& payload) {
  // Frames from a server are never masked.
  output_ += devtools::EncodeFrame(opcode, payload, true, nullptr);
}

void ServerConnection::CloseWebSocket(uint16_t code) {
  std::string body;
  // The code goes out big-endian: for example, 1009 becomes the bytes 0x03 and 0xF1.
  body.push_back(static_cast<char>(code >> 8));
  body.push_back(static_cast<char>(code & 0xFF));
  SendWebSocketFrame(devtools::kOpClose, body);
  Close();
}

void ServerConnection::Close() {
  mode_ = Mode::kClosing;
  // The output is kept, so whatever is still owed is written before Finished turns true.
  input_.clear();
}

}  // namespace cef_server
