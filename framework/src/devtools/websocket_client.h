// A WebSocket client for the browser's debugging endpoint. It only ever talks
// to the loopback address: the endpoint gives full control over the browser,
// so nothing here is allowed to reach another machine.

#ifndef KOVREL_FRAMEWORK_DEVTOOLS_WEBSOCKET_CLIENT_H_
#define KOVREL_FRAMEWORK_DEVTOOLS_WEBSOCKET_CLIENT_H_

#include <winsock2.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>

#include "devtools/transport.h"

namespace devtools {

class WebSocketClient : public Transport {
 public:
  // Messages longer than this are skipped rather than buffered.
  static constexpr uint64_t kDefaultMaxMessageSize = 256ull << 20;
  // How many leading bytes of a skipped message are kept for diagnosis.
  static constexpr size_t kTooLargePrefix = 256;

  WebSocketClient();
  ~WebSocketClient() override;

  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // Connects to |host| (a loopback IPv4 or IPv6 literal or "localhost") and
  // upgrades |path|. An empty |origin| sends no Origin header. On failure
  // returns false with a readable reason in |*error|.
  bool Connect(const std::string& host,
               uint16_t port,
               const std::string& path,
               const std::string& origin,
               std::string* error);

  void set_max_message_size(uint64_t size) { max_message_size_ = size; }

  // Sends one text message. Safe from any thread; false when the connection
  // is gone.
  bool SendText(const std::string& text) override;

  // Blocks until a whole message arrives. Pings are answered and pongs
  // dropped on the way. Call from one thread only.
  ReadStatus ReadMessage(std::string* message) override;

  // Starts the closing handshake; ReadMessage then reports kClosed once the
  // peer has answered (or the socket has gone).
  void Close() override;

  // Cuts the connection at once; a blocked ReadMessage returns kClosed.
  void Abort() override;

  bool is_open() const override { return open_; }
  std::string close_reason() const override { return close_reason_; }

 private:
  bool SendFrame(uint8_t opcode, const std::string& payload);
  bool SendAll(const char* data, size_t size);
  // Reads exactly |size| bytes, first from |buffer_|.
  bool ReadExact(char* out, size_t size);
  int RecvSome(char* out, size_t size);
  bool ReadFrameHeader(struct WebSocketFrameHeader* header);
  void FailConnection(uint16_t code, const std::string& reason);

  SOCKET socket_ = INVALID_SOCKET;
  std::atomic<bool> open_{false};
  std::atomic<bool> aborted_{false};
  bool close_sent_ = false;
  uint64_t max_message_size_ = kDefaultMaxMessageSize;
  std::string buffer_;  // bytes received after the handshake, not yet used
  size_t buffer_pos_ = 0;
  std::string close_reason_;
  std::mutex send_mutex_;
  std::mt19937_64 mask_source_;
};

}  // namespace devtools

#endif  // KOVREL_FRAMEWORK_DEVTOOLS_WEBSOCKET_CLIENT_H_
