// WebSocket framing (RFC 6455) without any I/O, so that the wire format can be
// checked on its own and the socket code only moves bytes.

#ifndef KOVREL_FRAMEWORK_DEVTOOLS_WEBSOCKET_FRAME_H_
#define KOVREL_FRAMEWORK_DEVTOOLS_WEBSOCKET_FRAME_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace devtools {

enum WebSocketOpcode : uint8_t {
  kOpContinuation = 0x0,
  kOpText = 0x1,
  kOpBinary = 0x2,
  kOpClose = 0x8,
  kOpPing = 0x9,
  kOpPong = 0xA,
};

struct WebSocketFrameHeader {
  bool fin = false;
  uint8_t rsv = 0;  // the three reserved bits; no extension is ever negotiated
  uint8_t opcode = 0;
  bool masked = false;
  uint8_t mask[4] = {0, 0, 0, 0};
  uint64_t payload_length = 0;
};

enum class HeaderParse {
  kNeedMore,  // |size| bytes are not a whole header yet
  kOk,
  kInvalid,  // not a header this client can accept
};

// Parses a frame header at |data|; on kOk |*header_size| tells where the
// payload starts. Lengths that do not use the shortest form or have the top
// bit set are invalid, as are control frames that are fragmented or long.
HeaderParse ParseFrameHeader(const uint8_t* data,
                             size_t size,
                             WebSocketFrameHeader* header,
                             size_t* header_size);

// Builds one frame. Frames a client sends must be masked; |mask| is then the
// masking key and the payload is XORed with it.
std::string EncodeFrame(uint8_t opcode,
                        const std::string& payload,
                        bool fin,
                        const uint8_t* mask /* nullable */);

// XORs |size| bytes with the masking key, starting at |offset| of the payload.
void ApplyMask(const uint8_t mask[4], uint64_t offset, char* data, size_t size);

// The value a server must send back in Sec-WebSocket-Accept for |key|.
std::string ComputeAcceptKey(const std::string& key);

}  // namespace devtools

#endif  // KOVREL_FRAMEWORK_DEVTOOLS_WEBSOCKET_FRAME_H_
