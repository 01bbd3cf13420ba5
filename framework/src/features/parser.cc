/*
 * Implements CEF's URL and text helpers with plain string work: splitting a URL into parts and
 * joining parts back, Base64 encoding, and percent encoding and decoding. CefParseURL cuts off the
 * fragment, then the query, then the authority with its user info and port, in that order.
 * CefCreateURL falls back to checking parts.url through CefParseURL when no scheme or host is
 * given.
 */
#include "include/cef_parser.h"

#include <cctype>
#include <string>

namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsValidScheme(const std::string& scheme) {
  // A scheme must start with a letter and may then hold only letters, digits, '+', '-' and '.', so
  // "1http" and "" are refused.
  if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0])))
    return false;
  for (char c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' &&
        c != '.') {
      return false;
    }
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

}  // namespace

bool CefParseURL(const CefString& url, CefURLParts& parts) {
  const std::string text = url.ToString();
  const size_t colon = text.find(':');
  if (colon == std::string::npos)
    return false;
  const std::string scheme = Lower(text.substr(0, colon));
  if (!IsValidScheme(scheme))
    return false;

  CefURLParts result;
  result.url = text;
  result.scheme = scheme;

  std::string rest = text.substr(colon + 1);
  // The fragment ends the URL and the query ends what comes before it.
  const size_t hash = rest.find('#');
  if (hash != std::string::npos) {
    result.fragment = rest.substr(hash + 1);
    rest.erase(hash);
  }
  const size_t question = rest.find('?');
  if (question != std::string::npos) {
    result.query = rest.substr(question + 1);
    rest.erase(question);
  }

  // Text without "//" after the colon has no host or port and no origin is set, even though the
  // parse succeeds.
  if (rest.compare(0, 2, "//") != 0) {
    // No authority (data:, about:, mailto:): everything is the path.
    result.path = rest;
    parts = result;
    return true;
  }

  rest.erase(0, 2);
  const size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  std::string path = slash == std::string::npos ? "/" : rest.substr(slash);

  // The last '@' separates user info from the host, so an '@' inside the user info stays with it.
  // The password is whatever follows the first colon in the user info.
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    const std::string user_info = authority.substr(0, at);
    authority.erase(0, at + 1);
    const size_t user_colon = user_info.find(':');
    result.username = user_info.substr(0, user_colon);
    if (user_colon != std::string::npos)
      result.password = user_info.substr(user_colon + 1);
  }

  std::string host = authority;
  // A port follows the last colon, unless that colon is inside an IPv6
  // literal.
  const size_t port_colon = authority.rfind(':');
  const size_t bracket = authority.rfind(']');
  if (port_colon != std::string::npos &&
      (bracket == std::string::npos || port_colon > bracket)) {
    const std::string port = authority.substr(port_colon + 1);
    // Any non-digit in the port fails the whole parse. An empty port, as in "host:", passes and is
    // treated as no port.
    for (char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c)))
        return false;
    }
    result.port = port;
    host = authority.substr(0, port_colon);
  }
  host = Lower(host);
  if (host.empty() && scheme != "file")
    return false;

  result.host = host;
  result.path = path;
  std::string origin = scheme + "://" + host;
  if (!result.port.empty())
    origin += ":" + result.port.ToString();
  result.origin = origin + "/";
  parts = result;
  return true;
}

bool CefCreateURL(const CefURLParts& parts, CefString& url) {
  const std::string scheme = parts.scheme.ToString();
  const std::string host = parts.host.ToString();
  // Without both a scheme and a host, the whole-URL field is used instead, but only if it parses
  // itself.
  if (scheme.empty() || host.empty()) {
    if (parts.url.empty())
      return false;
    CefURLParts check;
    if (!CefParseURL(parts.url, check))
      return false;
    url = parts.url;
    return true;
  }
  std::string result = scheme + "://";
  if (!parts.username.empty()) {
    result += parts.username.ToString();
    if (!parts.password.empty())
      result += ":" + parts.password.ToString();
    result += "@";
  }
  result += host;
  if (!parts.port.empty())
    result += ":" + parts.port.ToString();
  std::string path = parts.path.ToString();
  // A leading slash is added when missing, so path "a/b" becomes "/a/b" and an empty path becomes
  // "/".
  if (path.empty() || path[0] != '/')
    path = "/" + path;
  result += path;
  if (!parts.query.empty())
    result += "?" + parts.query.ToString();
  if (!parts.fragment.empty())
    result += "#" + parts.fragment.ToString();
  url = result;
  return true;
}

CefString CefBase64Encode(const void* data, size_t data_size) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  std::string out;
  // Every started group of three bytes becomes four characters: 5 bytes reserve (5 + 2) / 3 * 4 =
  // 8.
  out.reserve((data_size + 2) / 3 * 4);
  size_t i = 0;
  // Whole three-byte groups only. The loop stops with 0, 1 or 2 bytes left over.
  for (; i + 2 < data_size; i += 3) {
    const unsigned value =
        (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(value >> 18) & 0x3F];
    out += kAlphabet[(value >> 12) & 0x3F];
    out += kAlphabet[(value >> 6) & 0x3F];
    out += kAlphabet[value & 0x3F];
  }
  // One leftover byte gives two characters and "==". Two leftover bytes give three characters and
  // "=". For 5 bytes the loop takes bytes 0..2, and bytes 3..4 end with a single '='.
  if (i + 1 == data_size) {
    const unsigned value = bytes[i] << 16;
    out += kAlphabet[(value >> 18) & 0x3F];
    out += kAlphabet[(value >> 12) & 0x3F];
    out += "==";
  } else if (i + 2 == data_size) {
    const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(value >> 18) & 0x3F];
    out += kAlphabet[(value >> 12) & 0x3F];
    out += kAlphabet[(value >> 6) & 0x3F];
    out += '=';
  }
  return out;
}

CefString CefURIEncode(const CefString& text, bool use_plus) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string in = text.ToString();
  std::string out;
  out.reserve(in.size());
  for (char c : in) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Letters, digits and -_.!~*'() pass through unchanged. Every other byte, including each byte
    // of a multi-byte UTF-8 character, becomes % and two uppercase hex digits: a space without
    // use_plus becomes "%20".
    if (std::isalnum(byte) ||
        std::string("-_.!~*'()").find(c) != std::string::npos) {
      out += c;
    } else if (c == ' ' && use_plus) {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

CefString CefURIDecode(const CefString& text, bool use_plus) {
  const std::string in = text.ToString();
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // Decodes '%' only when two hex digits follow it within this bound. A '%' without them, as in
    // "%G1", is copied through as text.
    if (in[i] == '%' && i + 2 < in.size() && HexValue(in[i + 1]) >= 0 &&
        HexValue(in[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2]));
      i += 2;
    } else if (in[i] == '+' && use_plus) {
      out += ' ';
    } else {
      out += in[i];
    }
  }
  return out;
}
