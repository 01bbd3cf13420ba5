/*
 * Encodes bytes to base64 with the standard alphabet and '=' padding, and decodes such text back.
 * The decoder builds a 256-entry lookup table once, shifts 6 bits per character into an
 * accumulator and emits a byte each time 8 bits have built up.
 */
#include "devtools/base64.h"

#include <cstdint>

namespace devtools {

std::string Base64Encode(const std::string& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Output length is four characters per started group of three. For example, 5 bytes reserve 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Each full group of three bytes gives four 6-bit indexes. For example, 0x4D 0x61 0x6E forms
  // 0x4D616E, split into 19, 22, 5 and 46.
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) |
                 uint8_t(bytes[i + 2]);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  // One leftover byte gives two characters plus "==", and two leftover bytes give three characters
  // plus "=".
  if (i + 1 == bytes.size()) {
    uint32_t v = uint8_t(bytes[i]) << 16;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.append("==");
  } else if (i + 2 == bytes.size()) {
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

bool Base64Decode(const std::string& text, std::string* bytes) {
  // -1 marks every byte outside the alphabet, including whitespace and line breaks, so those make
  // decoding fail.
  static int8_t table[256];
  static const bool table_ready = [] {
    for (int i = 0; i < 256; ++i)
      table[i] = -1;
    const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
      table[uint8_t(alphabet[i])] = static_cast<int8_t>(i);
    return true;
  }();
  (void)table_ready;
  bytes->clear();
  bytes->reserve(text.size() / 4 * 3);
  uint32_t accumulator = 0;
  int bits = 0;
  size_t padding = 0;
  for (char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    // Any non-'=' character after a '=' rejects the text.
    if (padding)  // data after padding
      return false;
    int8_t v = table[uint8_t(c)];
    if (v < 0)
      return false;
    accumulator = (accumulator << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // Example: four characters give 24 bits, which come out as three bytes with no bits left
      // over.
      bytes->push_back(static_cast<char>((accumulator >> bits) & 0xFF));
    }
  }
  // Length and padding are checked only after the whole pass, so |bytes| may hold partial output
  // when false is returned. Bits left over at the end are dropped; for example, two data
  // characters give 12 bits, so one byte is emitted and 4 bits are discarded.
  return padding <= 2 && (text.size() % 4) == 0;
}

}  // namespace devtools
