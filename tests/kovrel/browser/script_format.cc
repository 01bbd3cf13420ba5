/*
 * Turns values into text for generated JavaScript. EscapeForScript makes UTF-8 safe inside a
 * double-quoted literal, and copies into the caller's scratch string only when some byte needs
 * escaping. ToMiB and Percentage do the size arithmetic, and TwoDecimals and Decimal print numbers
 * with std::to_chars, so the output does not depend on the locale.
 */
#include "tests/kovrel/browser/script_format.h"

#include <charconv>
#include <cstdio>

namespace client {

namespace {

// Bytes of UTF-8 "\u2028" and "\u2029" share this prefix; JavaScript engines
// before ES2019 end a string literal there.
constexpr unsigned char kLineSeparatorLead = 0xE2;

// Looks at the byte at |p|, and for 0xE2 at the two bytes after it only when all three are
// present, so a sequence cut off at the end of the text is kept unchanged.
bool NeedsEscape(const unsigned char* p, const unsigned char* end) {
  unsigned char c = *p;
  if (c < 0x20 || c == '"' || c == '\\')
    return true;
  return c == kLineSeparatorLead && end - p >= 3 && p[1] == 0x80 &&
         (p[2] == 0xA8 || p[2] == 0xA9);
}

}  // namespace

std::string_view EscapeForScript(std::string_view text, std::string& scratch) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  const unsigned char* p = begin;
  // Most names need no escaping: scan to the first byte that does and return the input view
  // untouched if there is none.
  while (p != end && !NeedsEscape(p, end))
    ++p;
  if (p == end)
    return text;

  // The clean prefix is copied once, and escaping starts from the first byte that needs it.
  scratch.assign(text.data(), static_cast<size_t>(p - begin));
  while (p != end) {
    unsigned char c = *p;
    if (!NeedsEscape(p, end)) {
      scratch.push_back(static_cast<char>(c));
      ++p;
      continue;
    }
    switch (c) {
      case '"':
        scratch += "\\\"";
        break;
      case '\\':
        scratch += "\\\\";
        break;
      case '\n':
        scratch += "\\n";
        break;
      case '\r':
        scratch += "\\r";
        break;
      case '\t':
        scratch += "\\t";
        break;
      // The two extra bytes plus the ++p below skip all three bytes of the separator; NeedsEscape
      // already checked that p[2] exists.
      case kLineSeparatorLead:
        scratch += p[2] == 0xA8 ? "\\u2028" : "\\u2029";
        p += 2;
        break;
      default: {
        char code[8];
        std::snprintf(code, sizeof(code), "\\u%04x", c);
        scratch += code;
        break;
      }
    }
    ++p;
  }
  // The view points into |scratch| and is valid only until the caller changes |scratch|.
  return scratch;
}

double ToMiB(uint64_t bytes) {
  // For example, 3145728 bytes give 3.0.
  return static_cast<double>(bytes) * (1.0 / 1048576.0);
}

double Percentage(uint64_t part, uint64_t whole) {
  if (whole == 0)
    return 0.0;
  return static_cast<double>(part) / static_cast<double>(whole) * 100.0;
}

TwoDecimals::TwoDecimals(double value) {
  auto result = std::to_chars(buffer_, buffer_ + sizeof(buffer_), value,
                              std::chars_format::fixed, 2);
  // If the conversion fails, the length is 0 and text() is empty.
  length_ =
      result.ec == std::errc() ? static_cast<size_t>(result.ptr - buffer_) : 0;
}

Decimal::Decimal(uint64_t value) {
  auto result = std::to_chars(buffer_, buffer_ + sizeof(buffer_), value);
  // The largest uint64_t has 20 digits, so the 24-byte buffer always suffices.
  length_ = static_cast<size_t>(result.ptr - buffer_);
}

}  // namespace client
