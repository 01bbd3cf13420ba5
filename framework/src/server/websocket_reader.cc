/*
 * Decodes the frames a client sends into whole messages and control events, one event per call to
 * Read. State kept between calls covers a partly received header, the frame being read (opcode,
 * fin bit, mask, bytes left) and any fragmented message, so input may be split at any byte. Data
 * frames build up in message_ until a frame with fin set. Control frames collect in
 * frame_payload_, so they may arrive between fragments without disturbing the message. A finished
 * result is moved into payload_, where it stays until a later event replaces it. After any failure
 * every call returns kError.
 */
#include "server/websocket_reader.h"

#include <algorithm>

#include "devtools/websocket_frame.h"

namespace cef_server {

namespace {

const uint16_t kProtocolError = 1002;
const uint16_t kMessageTooBig = 1009;

// Opcodes with bit 3 set (0x8 and above) are control frames; the rest are data or continuation
// frames.
bool IsControl(uint8_t opcode) {
  return (opcode & 0x8) != 0;
}

}  // namespace

WebSocketReader::WebSocketReader(uint64_t max_message_size)
    : max_message_size_(max_message_size) {}

// Failure is permanent: failed_ makes every later Read return kError at once, and close_code()
// reports the code recorded here.
WebSocketReader::Event WebSocketReader::Fail(uint16_t code) {
  failed_ = true;
  close_code_ = code;
  return Event::kError;
}

WebSocketReader::Event WebSocketReader::Read(const char* data,
                                             size_t size,
                                             size_t* consumed) {
  *consumed = 0;
  if (failed_)
    return Event::kError;
  size_t pos = 0;
  while (true) {
    if (!in_frame_) {
      // Headers are at most 14 bytes; gather them byte by byte so that one
      // split anywhere reads the same as a whole one.
      devtools::WebSocketFrameHeader header;
      size_t header_size = 0;
      devtools::HeaderParse parse = devtools::HeaderParse::kNeedMore;
      // Each byte is appended to header_, which survives between calls, and the header is
      // re-parsed until it is complete or invalid.
      while (pos < size) {
        header_.push_back(data[pos++]);
        parse = devtools::ParseFrameHeader(
            reinterpret_cast<const uint8_t*>(header_.data()), header_.size(),
            &header, &header_size);
        if (parse != devtools::HeaderParse::kNeedMore)
          break;
      }
      *consumed = pos;
      if (parse == devtools::HeaderParse::kNeedMore)
        return Event::kNeedMore;
      header_.clear();
      if (parse == devtools::HeaderParse::kInvalid)
        return Fail(kProtocolError);
      // Every frame from a client is masked (RFC 6455 section 5.1).
      if (!header.masked)
        return Fail(kProtocolError);
      // A continuation with no message open, or a new text or binary frame while one is open,
      // breaks fragment order.
      if (header.opcode == devtools::kOpContinuation && !in_message_)
        return Fail(kProtocolError);
      if ((header.opcode == devtools::kOpText ||
           header.opcode == devtools::kOpBinary) &&
          in_message_) {
        return Fail(kProtocolError);
      }
      if (!IsControl(header.opcode)) {
        if (header.opcode != devtools::kOpContinuation)
          message_.clear();
        // Checked against the announced length before any payload is read. Example: limit 1000,
        // 600 bytes held, a continuation announcing 500 gives 1100 and fails.
        if (message_.size() + header.payload_length > max_message_size_)
          return Fail(kMessageTooBig);
        in_message_ = true;
      }
      in_frame_ = true;
      opcode_ = header.opcode;
      fin_ = header.fin;
      std::copy(header.mask, header.mask + 4, mask_);
      frame_remaining_ = header.payload_length;
      frame_offset_ = 0;
      frame_payload_.clear();
    }

    // Never more than the frame still needs or the input still holds, so the cast cannot truncate.
    // A zero-length frame gives 0 and completes at once.
    const size_t take =
        static_cast<size_t>(std::min<uint64_t>(frame_remaining_, size - pos));
    std::string& target = IsControl(opcode_) ? frame_payload_ : message_;
    const size_t start = target.size();
    target.append(data + pos, take);
    // frame_offset_ is passed so that a payload split across calls is unmasked from the right mask
    // byte.
    devtools::ApplyMask(mask_, frame_offset_, &target[start], take);
    pos += take;
    frame_offset_ += take;
    frame_remaining_ -= take;
    *consumed = pos;
    if (frame_remaining_ > 0)
      return Event::kNeedMore;

    in_frame_ = false;
    switch (opcode_) {
      case devtools::kOpPing:
        // Swapping hands the payload over without a copy; the old payload_ left in frame_payload_
        // is cleared when the next header is read.
        payload_.swap(frame_payload_);
        return Event::kPing;
      case devtools::kOpPong:
        payload_.swap(frame_payload_);
        return Event::kPong;
      case devtools::kOpClose:
        payload_.swap(frame_payload_);
        return Event::kClose;
      default:
        if (fin_) {
          in_message_ = false;
          payload_.swap(message_);
          // After the swap message_ holds the previous payload, which must not leak into the next
          // message.
          message_.clear();
          return Event::kMessage;
        }
        break;
    }
    // A non-final data frame is done; keep reading the next header if input remains.
    if (pos == size)
      return Event::kNeedMore;
  }
}

}  // namespace cef_server
