// The server's reading side of a WebSocket: turns the client's frames into
// whole messages and control events, without any I/O.

#ifndef KOVREL_FRAMEWORK_SERVER_WEBSOCKET_READER_H_
#define KOVREL_FRAMEWORK_SERVER_WEBSOCKET_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace cef_server {

class WebSocketReader {
 public:
  enum class Event {
    kNeedMore,  // all input used, nothing complete
    kMessage,   // payload() is a whole text or binary message
    kPing,      // payload() must come back in a pong
    kPong,
    kClose,  // the client closes; payload() is its close frame's body
    kError,  // protocol fault; close_code() is what to close with
  };

  explicit WebSocketReader(uint64_t max_message_size);

  // Reads from |data| until one event is complete or the input ends;
  // |*consumed| says how many bytes were used. Call again with the rest.
  Event Read(const char* data, size_t size, size_t* consumed);

  const std::string& payload() const { return payload_; }
  uint16_t close_code() const { return close_code_; }

 private:
  Event Fail(uint16_t code);

  const uint64_t max_message_size_;
  std::string header_;  // bytes of a frame header not yet complete
  bool in_frame_ = false;
  uint8_t opcode_ = 0;
  bool fin_ = false;
  uint8_t mask_[4] = {0, 0, 0, 0};
  uint64_t frame_remaining_ = 0;
  uint64_t frame_offset_ = 0;
  std::string frame_payload_;  // the current control frame's payload
  bool in_message_ = false;    // a fragmented message has begun
  std::string message_;
  std::string payload_;
  uint16_t close_code_ = 0;
  bool failed_ = false;
};

}  // namespace cef_server

#endif  // KOVREL_FRAMEWORK_SERVER_WEBSOCKET_READER_H_
