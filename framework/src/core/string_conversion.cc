/*
 * Converts between UTF-8 std::string and the wide string held by CefString by decoding each side
 * into code points and re-encoding them. Invalid input never stops a conversion: each bad unit
 * becomes U+FFFD and the function returns false, while the rest of the text is still converted.
 */
#include <string>

#include "include/internal/cef_string.h"

namespace {

const char32_t kReplacement = 0xFFFD;

bool IsTrail(unsigned char c) {
  // Continuation bytes have the bit pattern 10xxxxxx.
  return (c & 0xC0) == 0x80;
}

// Decodes one code point starting at |i| and advances |i|. Malformed
// sequences (overlong forms, surrogates, values past U+10FFFF, truncated
// tails) yield U+FFFD and consume only the bytes that belonged to them, so
// that the text after a bad byte survives.
char32_t DecodeUTF8(const std::string& s, size_t& i, bool* ok) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int length;
  char32_t cp;
  char32_t min;
  // The lead byte sets the sequence length, the payload bits it contributes and the smallest code
  // point that length may encode; |min| is used to reject overlong forms.
  if ((c & 0xE0) == 0xC0) {
    length = 2;
    cp = c & 0x1F;
    min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    length = 3;
    cp = c & 0x0F;
    min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    length = 4;
    cp = c & 0x07;
    min = 0x10000;
  } else {
    ++i;
    *ok = false;
    return kReplacement;
  }
  size_t j = i + 1;
  for (int k = 1; k < length; ++k, ++j) {
    if (j >= s.size() || !IsTrail(static_cast<unsigned char>(s[j]))) {
      // |i| stops at the byte that broke the sequence, so that byte is decoded next. For example,
      // E2 82 41 yields U+FFFD and then 'A'.
      i = j;
      *ok = false;
      return kReplacement;
    }
    cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
  }
  i = j;
  // Example: C0 80 decodes to 0, which is below |min| 0x80, so both bytes become a single U+FFFD.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    *ok = false;
    return kReplacement;
  }
  return cp;
}

void AppendUTF8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUTF16(char32_t cp, std::wstring* out) {
  if (cp < 0x10000) {
    out->push_back(static_cast<wchar_t>(cp));
  } else {
    // Surrogate pair example: U+1F600 minus 0x10000 is 0xF600. Its top ten bits, 0x3D, give D83D
    // and its low ten bits, 0x200, give DE00.
    cp -= 0x10000;
    out->push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

bool CefUTF8ToWide(const std::string& utf8, std::wstring* wide) {
  wide->clear();
  wide->reserve(utf8.size());
  bool ok = true;
  size_t i = 0;
  while (i < utf8.size())
    AppendUTF16(DecodeUTF8(utf8, i, &ok), wide);
  return ok;
}

bool CefWideToUTF8(const std::wstring& wide, std::string* utf8) {
  utf8->clear();
  utf8->reserve(wide.size());
  bool ok = true;
  for (size_t i = 0; i < wide.size(); ++i) {
    // Going through char16_t keeps each unit to 16 bits, whatever the width of wchar_t.
    char32_t c = static_cast<char16_t>(wide[i]);
    // A high surrogate is combined only when the next unit is a low surrogate. Otherwise it falls
    // through to the lone-surrogate case below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
      char32_t next = static_cast<char16_t>(wide[i + 1]);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        AppendUTF8(0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00), utf8);
        ++i;
        continue;
      }
    }
    // Lone surrogates of either half become U+FFFD, because they cannot be encoded in valid UTF-8.
    if (c >= 0xD800 && c <= 0xDFFF) {
      ok = false;
      c = kReplacement;
    }
    AppendUTF8(c, utf8);
  }
  return ok;
}

std::string CefString::ToString() const {
  std::string out;
  CefWideToUTF8(str_, &out);
  return out;
}

bool CefString::FromString(const std::string& utf8) {
  return CefUTF8ToWide(utf8, &str_);
}

bool CefString::FromASCII(const char* ascii) {
  str_.clear();
  // A null pointer gives an empty string and counts as success.
  if (!ascii)
    return true;
  bool ok = true;
  for (const char* p = ascii; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // Bytes above 0x7F are not decoded as UTF-8; each one becomes its own U+FFFD.
    if (c > 0x7F) {
      ok = false;
      str_.push_back(static_cast<wchar_t>(kReplacement));
    } else {
      str_.push_back(static_cast<wchar_t>(c));
    }
  }
  return ok;
}
