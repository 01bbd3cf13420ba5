#ifndef KOVREL_BROWSER_SCRIPT_FORMAT_H_
#define KOVREL_BROWSER_SCRIPT_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace client {

// Returns |text| (UTF-8) written as the contents of a double-quoted
// JavaScript string literal: quotes, backslashes, control characters and the
// two JavaScript line separators are escaped, everything else is kept. The
// result is |text| itself when nothing needs escaping, otherwise it lives in
// |scratch|.
std::string_view EscapeForScript(std::string_view text, std::string& scratch);

// Bytes as mebibytes.
double ToMiB(uint64_t bytes);

// |part| as a percentage of |whole|; 0 when |whole| is 0, where the share of
// nothing would otherwise be undefined.
double Percentage(uint64_t part, uint64_t whole);

// Fixed-point text with two decimals and "." as separator whatever the
// process locale, as the pages' parsers expect.
class TwoDecimals {
 public:
  explicit TwoDecimals(double value);
  std::string_view text() const { return std::string_view(buffer_, length_); }

 private:
  char buffer_[330];  // room for any finite double
  size_t length_;
};

// Unsigned decimal text.
class Decimal {
 public:
  explicit Decimal(uint64_t value);
  std::string_view text() const { return std::string_view(buffer_, length_); }

 private:
  char buffer_[24];
  size_t length_;
};

}  // namespace client

#endif  // KOVREL_BROWSER_SCRIPT_FORMAT_H_
