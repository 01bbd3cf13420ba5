#ifndef CEF_INCLUDE_INTERNAL_CEF_STRING_H_
#define CEF_INCLUDE_INTERNAL_CEF_STRING_H_

#include <cstddef>
#include <ostream>
#include <string>

// The framework's string: UTF-16 code units (wchar_t is 16 bits on Windows).
// Application code keeps UTF-8 std::string and converts at each framework
// call; both directions are implicit. Invalid UTF-8 and unpaired surrogates
// become U+FFFD instead of being dropped or truncating the text.
class CefString {
 public:
  typedef wchar_t char_type;
  typedef std::wstring string_type;

  CefString() {}
  CefString(const CefString& other) = default;
  CefString(CefString&& other) noexcept = default;
  CefString(const std::string& utf8) { FromString(utf8); }
  CefString(const char* utf8) {
    if (utf8)
      FromString(std::string(utf8));
  }
  CefString(const std::wstring& wide) : str_(wide) {}
  CefString(std::wstring&& wide) noexcept : str_(std::move(wide)) {}
  CefString(const wchar_t* wide) {
    if (wide)
      str_ = wide;
  }
  CefString(const wchar_t* wide, size_t length) {
    if (wide)
      str_.assign(wide, length);
  }

  CefString& operator=(const CefString& other) = default;
  CefString& operator=(CefString&& other) noexcept = default;
  CefString& operator=(const std::string& utf8) {
    FromString(utf8);
    return *this;
  }
  CefString& operator=(const char* utf8) {
    if (utf8)
      FromString(std::string(utf8));
    else
      clear();
    return *this;
  }
  CefString& operator=(const std::wstring& wide) {
    str_ = wide;
    return *this;
  }
  CefString& operator=(const wchar_t* wide) {
    if (wide)
      str_ = wide;
    else
      clear();
    return *this;
  }

  // UTF-8 copy of the text.
  std::string ToString() const;
  std::wstring ToWString() const { return str_; }
  operator std::string() const { return ToString(); }
  operator std::wstring() const { return str_; }

  // Replaces the contents; UTF-8 input.
  bool FromString(const std::string& utf8);
  bool FromWString(const std::wstring& wide) {
    str_ = wide;
    return true;
  }
  // Replaces the contents with 7-bit ASCII text (bytes above 0x7F become
  // U+FFFD).
  bool FromASCII(const char* ascii);

  const wchar_t* c_str() const { return str_.c_str(); }
  size_t length() const { return str_.length(); }
  size_t size() const { return str_.size(); }
  bool empty() const { return str_.empty(); }
  void clear() { str_.clear(); }

  int compare(const CefString& other) const { return str_.compare(other.str_); }

  // Direct access to the UTF-16 storage.
  const std::wstring& wstr() const { return str_; }
  std::wstring& wstr() { return str_; }

  friend bool operator==(const CefString& a, const CefString& b) {
    return a.str_ == b.str_;
  }
  friend bool operator!=(const CefString& a, const CefString& b) {
    return a.str_ != b.str_;
  }
  friend bool operator<(const CefString& a, const CefString& b) {
    return a.str_ < b.str_;
  }
  friend bool operator<=(const CefString& a, const CefString& b) {
    return a.str_ <= b.str_;
  }
  friend bool operator>(const CefString& a, const CefString& b) {
    return a.str_ > b.str_;
  }
  friend bool operator>=(const CefString& a, const CefString& b) {
    return a.str_ >= b.str_;
  }

 private:
  std::wstring str_;
};

inline std::ostream& operator<<(std::ostream& out, const CefString& str) {
  return out << str.ToString();
}

// Conversions between UTF-8 and UTF-16, shared with code that does not go
// through CefString. Return false when the input had to be repaired.
bool CefUTF8ToWide(const std::string& utf8, std::wstring* wide);
bool CefWideToUTF8(const std::wstring& wide, std::string* utf8);

typedef CefString CefStringUTF16;

#endif  // CEF_INCLUDE_INTERNAL_CEF_STRING_H_
