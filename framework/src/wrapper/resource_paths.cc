/*
 * String helpers for matching URLs and for turning a URL path into a relative Windows file path.
 * RelativeFilePath decodes escapes first, then splits on both slash kinds and checks every
 * segment, so an escaped separator or dot is judged like a plain one. IsAcceptableSegment and
 * IsDeviceName reject names Windows would trim, refuse or open as a device.
 */
#include "wrapper/resource_paths.h"

#include <cctype>
#include <vector>

#include "include/cef_parser.h"

namespace cef_wrapper {

namespace {

// -1 for any character that is not a hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// "a%2Fb" becomes "a/b", so an escaped slash later counts as a separator; "%2e%2e" becomes "..",
// which IsAcceptableSegment rejects.
bool DecodeEscapes(const std::string& in, std::string* out) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out->push_back(in[i]);
      continue;
    }
    // Two characters must follow the '%': "a%4" fails.
    if (i + 2 >= in.size())
      return false;
    const int high = HexValue(in[i + 1]);
    const int low = HexValue(in[i + 2]);
    if (high < 0 || low < 0)
      return false;
    out->push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return true;
}

std::string Upper(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// "con.txt" gives base "CON" and matches.
bool IsDeviceName(const std::string& segment) {
  // Windows opens the device whatever extension follows the name.
  const std::string base = Upper(segment.substr(0, segment.find('.')));
  static const char* const kNames[] = {"CON", "PRN",    "AUX",
                                       "NUL", "CONIN$", "CONOUT$"};
  for (const char* name : kNames) {
    if (base == name)
      return true;
  }
  // COM or LPT followed by one digit, as in "lpt1.log".
  return base.size() == 4 &&
         (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '0' && base[3] <= '9';
}

bool IsAcceptableSegment(const std::string& segment) {
  if (segment.empty())
    return false;
  // Windows drops trailing dots and spaces, so "..", ". ." and "a." are
  // not what they seem.
  const char last = segment.back();
  if (last == '.' || last == ' ')
    return false;
  for (char c : segment) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Control characters below 0x20, the NUL byte among them, are refused as well.
    if (u < 0x20 || c == ':' || c == '<' || c == '>' || c == '"' || c == '|' ||
        c == '?' || c == '*') {
      return false;
    }
  }
  return !IsDeviceName(segment);
}

}  // namespace

std::string StripQueryAndFragment(const std::string& url) {
  const size_t end = url.find_first_of("?#");
  return end == std::string::npos ? url : url.substr(0, end);
}

std::string DefaultMimeType(const std::string& url) {
  const std::string path = StripQueryAndFragment(url);
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    const std::string type = CefGetMimeType(path.substr(dot + 1)).ToString();
    if (!type.empty())
      return type;
  }
  return "text/html";
}

std::string NormalizeUrlPath(const std::string& url_path) {
  std::string prefix = StripQueryAndFragment(url_path);
  if (prefix.empty() || prefix.back() != '/')
    prefix += '/';
  return prefix;
}

bool RelativeFilePath(const std::string& url_relative, std::string* path) {
  std::string decoded;
  if (url_relative.empty() || !DecodeEscapes(url_relative, &decoded))
    return false;
  std::vector<std::string> segments;
  size_t start = 0;
  while (true) {
    const size_t end = decoded.find_first_of("/\\", start);
    // With end at npos, substr takes the rest. "a//b" gives the segments "a", "" and "b".
    segments.push_back(decoded.substr(start, end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  // An empty segment anywhere also rules out absolute ("/x", "\\x") and
  // UNC forms.
  std::string result;
  for (const std::string& segment : segments) {
    if (!IsAcceptableSegment(segment))
      return false;
    if (!result.empty())
      result += '\\';
    // "css/site.css" becomes "css\\site.css".
    result += segment;
  }
  *path = result;
  return true;
}

}  // namespace cef_wrapper
