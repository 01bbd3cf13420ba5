/*
 * Implements the RFC 6455 wire format with no I/O. ParseFrameHeader reads and checks the header of
 * incoming frames, and ApplyMask unmasks their payloads. EncodeFrame builds outgoing frames,
 * masked when a key is given. ComputeAcceptKey derives the handshake answer from the client's key
 * through a local SHA-1 over the Windows CryptoAPI. No state is shared, so each function can be
 * called on its own.
 */
#include "devtools/websocket_frame.h"

#include <windows.h>

#include <wincrypt.h>

#include "devtools/base64.h"

namespace devtools {

namespace {

const char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Uses a throwaway verify-only provider. If any CryptoAPI step fails, the digest comes back empty
// instead of 20 bytes.
std::string Sha1(const std::string& data) {
  std::string digest;
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL,
                            CRYPT_VERIFYCONTEXT)) {
    return digest;
  }
  HCRYPTHASH hash = 0;
  if (CryptCreateHash(provider, CALG_SHA1, 0, 0, &hash)) {
    if (CryptHashData(hash, reinterpret_cast<const BYTE*>(data.data()),
                      static_cast<DWORD>(data.size()), 0)) {
      BYTE value[20];
      DWORD length = sizeof(value);
      if (CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0))
        digest.assign(reinterpret_cast<char*>(value), length);
    }
    CryptDestroyHash(hash);
  }
  CryptReleaseContext(provider, 0);
  return digest;
}

}  // namespace

HeaderParse ParseFrameHeader(const uint8_t* data,
                             size_t size,
                             WebSocketFrameHeader* header,
                             size_t* header_size) {
  // Incomplete input gives kNeedMore before any validity check runs, and |*header| is written only
  // on kOk. For example, 0x81 0x05 parses as a final text frame of 5 bytes with a header size of
  // 2.
  if (size < 2)
    return HeaderParse::kNeedMore;
  WebSocketFrameHeader h;
  h.fin = (data[0] & 0x80) != 0;
  h.rsv = (data[0] >> 4) & 0x7;
  h.opcode = data[0] & 0x0F;
  h.masked = (data[1] & 0x80) != 0;
  uint64_t length = data[1] & 0x7F;
  size_t pos = 2;
  if (length == 126) {
    if (size < pos + 2)
      return HeaderParse::kNeedMore;
    length = (uint64_t(data[2]) << 8) | data[3];
    pos += 2;
    // A 16-bit length below 126 could have fit in the first byte. For example, 126 followed by
    // 0x00 0x64 (100) is rejected.
    if (length < 126)
      return HeaderParse::kInvalid;
  } else if (length == 127) {
    if (size < pos + 8)
      return HeaderParse::kNeedMore;
    length = 0;
    for (int i = 0; i < 8; ++i)
      length = (length << 8) | data[2 + i];
    pos += 8;
    if (length <= 0xFFFF || (length >> 63) != 0)
      return HeaderParse::kInvalid;
  }
  if (h.masked) {
    if (size < pos + 4)
      return HeaderParse::kNeedMore;
    for (int i = 0; i < 4; ++i)
      h.mask[i] = data[pos + i];
    pos += 4;
  }
  h.payload_length = length;

  if (h.rsv != 0)
    return HeaderParse::kInvalid;
  switch (h.opcode) {
    case kOpContinuation:
    case kOpText:
    case kOpBinary:
      break;
    case kOpClose:
    case kOpPing:
    case kOpPong:
      // Control frames must be unfragmented and carry at most 125 bytes.
      if (!h.fin || h.payload_length > 125)
        return HeaderParse::kInvalid;
      break;
    default:
      return HeaderParse::kInvalid;
  }
  *header = h;
  *header_size = pos;
  return HeaderParse::kOk;
}

void ApplyMask(const uint8_t mask[4],
               uint64_t offset,
               char* data,
               size_t size) {
  // The key index follows the payload position, not |i|, so a payload can be unmasked in pieces.
  // With offset 6, the first byte uses mask[2].
  for (size_t i = 0; i < size; ++i)
    data[i] = static_cast<char>(data[i] ^ mask[(offset + i) & 3]);
}

std::string EncodeFrame(uint8_t opcode,
                        const std::string& payload,
                        bool fin,
                        const uint8_t* mask) {
  std::string frame;
  // 14 is the largest header: 2 bytes, plus 8 for the length, plus 4 for the key.
  frame.reserve(payload.size() + 14);
  frame.push_back(static_cast<char>((fin ? 0x80 : 0x00) | (opcode & 0x0F)));
  const uint8_t mask_bit = mask ? 0x80 : 0x00;
  const uint64_t length = payload.size();
  if (length < 126) {
    frame.push_back(static_cast<char>(mask_bit | length));
  } else if (length <= 0xFFFF) {
    frame.push_back(static_cast<char>(mask_bit | 126));
    frame.push_back(static_cast<char>(length >> 8));
    frame.push_back(static_cast<char>(length & 0xFF));
  } else {
    frame.push_back(static_cast<char>(mask_bit | 127));
    for (int shift = 56; shift >= 0; shift -= 8)
      frame.push_back(static_cast<char>((length >> shift) & 0xFF));
  }
  if (mask)
    frame.append(reinterpret_cast<const char*>(mask), 4);
  const size_t payload_start = frame.size();
  frame.append(payload);
  // Only the copy inside |frame| is masked; |payload| stays as given.
  if (mask)
    ApplyMask(mask, 0, &frame[payload_start], payload.size());
  return frame;
}

std::string ComputeAcceptKey(const std::string& key) {
  return Base64Encode(Sha1(key + kAcceptGuid));
}

}  // namespace devtools
