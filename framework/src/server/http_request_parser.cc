/*
 * Parses requests incrementally. Feed copies bytes into head_ until a blank line ends the head;
 * ParseHead then checks the request line and headers and takes body_length_ from Content-Length;
 * Feed then appends exactly that many body bytes. Any refusal stores a status in error_status_,
 * and every later Feed returns kError until Reset clears the state for the next request on the
 * connection. HttpRequestMessage's helpers scan the stored headers case-insensitively, and
 * StatusText gives the reason phrase for each status answered.
 */
#include "server/http_request_parser.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace cef_server {

namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// RFC 9110 token characters.
bool IsTokenChar(char c) {
  if (std::isalnum(static_cast<unsigned char>(c)))
    return true;
  // The c != 0 test matters because strchr also matches the terminating NUL of its string.
  return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool IsToken(const std::string& text) {
  if (text.empty())
    return false;
  for (char c : text) {
    if (!IsTokenChar(c))
      return false;
  }
  return true;
}

std::string Trim(const std::string& text) {
  // Only spaces and tabs are trimmed, and a value made only of them trims to empty.
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos)
    return std::string();
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Whether the comma-separated header value |list| holds |token|, any case.
bool ListHasToken(const std::string& list, const std::string& token) {
  size_t pos = 0;
  // The <= lets a trailing comma yield a final empty element, and an empty list is checked once as
  // the empty string.
  while (pos <= list.size()) {
    size_t comma = list.find(',', pos);
    if (comma == std::string::npos)
      comma = list.size();
    // The token is compared exactly as given, so callers must pass it in lower case.
    if (Lower(Trim(list.substr(pos, comma - pos))) == token)
      return true;
    pos = comma + 1;
  }
  return false;
}

// Splits the head into lines, dropping the terminators; a bare LF ends a
// line as well as CRLF does.
std::vector<std::string> SplitLines(const std::string& head) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < head.size()) {
    size_t end = head.find('\n', pos);
    if (end == std::string::npos)
      end = head.size();
    size_t line_end = end;
    // Only a CR directly before the LF is stripped; a lone CR elsewhere stays in the line.
    if (line_end > pos && head[line_end - 1] == '\r')
      --line_end;
    lines.push_back(head.substr(pos, line_end - pos));
    pos = end + 1;
  }
  return lines;
}

}  // namespace

// The first match wins, so later headers with the same name are never returned.
std::string HttpRequestMessage::Header(const std::string& name) const {
  const std::string wanted = Lower(name);
  for (const auto& header : headers) {
    if (Lower(header.first) == wanted)
      return header.second;
  }
  return std::string();
}

bool HttpRequestMessage::HasHeader(const std::string& name) const {
  const std::string wanted = Lower(name);
  for (const auto& header : headers) {
    if (Lower(header.first) == wanted)
      return true;
  }
  return false;
}

bool HttpRequestMessage::KeepAlive() const {
  const std::string connection = Header("Connection");
  // HTTP/1.0 closes unless keep-alive is asked for, while 1.1 stays open unless close is listed;
  // "Connection: Keep-Alive, Upgrade" keeps either open.
  if (minor_version == 0)
    return ListHasToken(connection, "keep-alive");
  return !ListHasToken(connection, "close");
}

bool HttpRequestMessage::IsWebSocketUpgrade() const {
  // The key must be exactly 24 bytes, the length of a base64-encoded 16-byte value; its characters
  // are not checked.
  return method == "GET" && minor_version >= 1 &&
         ListHasToken(Header("Upgrade"), "websocket") &&
         ListHasToken(Header("Connection"), "upgrade") &&
         Header("Sec-WebSocket-Key").size() == 24 &&
         Trim(Header("Sec-WebSocket-Version")) == "13";
}

bool HttpRequestMessage::IsBrokenWebSocketUpgrade() const {
  // True for a request naming websocket in Upgrade that fails any check of IsWebSocketUpgrade,
  // such as a POST or a 20-byte key.
  return ListHasToken(Header("Upgrade"), "websocket") && !IsWebSocketUpgrade();
}

HttpRequestParser::HttpRequestParser(const HttpRequestLimits& limits)
    : limits_(limits) {}

// Without Reset, a parser that has returned kComplete keeps returning kComplete with nothing
// consumed, because the head stays done and no body bytes are wanted.
void HttpRequestParser::Reset() {
  head_.clear();
  head_done_ = false;
  body_length_ = 0;
  request_ = HttpRequestMessage();
  error_status_ = 0;
}

HttpRequestParser::Status HttpRequestParser::Fail(int status) {
  error_status_ = status;
  return Status::kError;
}

HttpRequestParser::Status HttpRequestParser::Feed(const char* data,
                                                  size_t size,
                                                  size_t* consumed) {
  *consumed = 0;
  // A failed parser stays failed: consumed stays 0 and the stored status is kept.
  if (error_status_ != 0)
    return Status::kError;
  size_t pos = 0;
  while (!head_done_) {
    if (pos == size) {
      *consumed = pos;
      return Status::kNeedMore;
    }
    const char c = data[pos++];
    // Empty lines ahead of a request are tolerated (RFC 9112 section 2.2).
    if (head_.empty() && (c == '\r' || c == '\n'))
      continue;
    head_.push_back(c);
    // The limit counts stored bytes, so it covers the request line, the headers and the final
    // blank line, but not blank lines skipped before the request.
    if (head_.size() > limits_.max_head) {
      *consumed = pos;
      return Fail(431);
    }
    if (c != '\n')
      continue;
    const size_t n = head_.size();
    // The LF just stored ends the head when it follows LF, or CR after LF: "\r\n\r\n" matches the
    // second form, while "\n\n" and "\r\n\n" match the first.
    const bool blank_line =
        (n >= 2 && head_[n - 2] == '\n') ||
        (n >= 3 && head_[n - 2] == '\r' && head_[n - 3] == '\n');
    if (!blank_line)
      continue;
    head_done_ = true;
    if (!ParseHead()) {
      *consumed = pos;
      return Status::kError;
    }
  }
  // This is zero without Content-Length, so a head-only request completes in the same call; bytes
  // past the body are left unconsumed for the next request.
  const size_t wanted = body_length_ - request_.body.size();
  // With a 10-byte body and 4 body bytes left in this call, take is 4 and kNeedMore is returned;
  // the next call takes up to 6.
  const size_t take = std::min(wanted, size - pos);
  request_.body.append(data + pos, take);
  pos += take;
  *consumed = pos;
  return request_.body.size() == body_length_ ? Status::kComplete
                                              : Status::kNeedMore;
}

bool HttpRequestParser::ParseHead() {
  std::vector<std::string> lines = SplitLines(head_);
  // The last lines are the blank one(s) that ended the head.
  while (!lines.empty() && lines.back().empty())
    lines.pop_back();
  if (lines.empty()) {
    error_status_ = 400;
    return false;
  }

  const std::string& line = lines[0];
  // Splitting at the first and last space keeps spaces out of the method and the version; a space
  // inside the target is caught by the byte check below. A line with one space, such as "GET /",
  // fails here.
  const size_t first_space = line.find(' ');
  const size_t last_space = line.rfind(' ');
  if (first_space == std::string::npos || first_space == last_space) {
    error_status_ = 400;
    return false;
  }
  request_.method = line.substr(0, first_space);
  request_.target = line.substr(first_space + 1, last_space - first_space - 1);
  const std::string version = line.substr(last_space + 1);
  if (!IsToken(request_.method) || request_.target.empty()) {
    error_status_ = 400;
    return false;
  }
  for (char c : request_.target) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Spaces, control bytes and DEL are refused inside the target; bytes above 0x7F are let
    // through.
    if (u <= 0x20 || u == 0x7F) {
      error_status_ = 400;
      return false;
    }
  }
  // Only the origin form a client sends to a server it talks to directly;
  // this is no proxy.
  if (request_.target[0] != '/') {
    error_status_ = 400;
    return false;
  }
  // The version must be exactly "HTTP/d.d". A malformed one gets 400; a well-formed one with a
  // major version other than 1, such as HTTP/2.0, gets 505.
  if (version.size() != 8 || version.compare(0, 5, "HTTP/") != 0 ||
      !std::isdigit(static_cast<unsigned char>(version[5])) ||
      version[6] != '.' ||
      !std::isdigit(static_cast<unsigned char>(version[7]))) {
    error_status_ = 400;
    return false;
  }
  if (version[5] != '1') {
    error_status_ = 505;
    return false;
  }
  // Any digit is taken, so HTTP/1.9 gives 9; only 0 relaxes the Host rule below and changes the
  // KeepAlive default.
  request_.minor_version = version[7] - '0';

  bool has_length = false;
  unsigned long long length = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& header = lines[i];
    // The first colon splits name from value, so a value may itself hold colons, as in "Host:
    // localhost:8080".
    const size_t colon = header.find(':');
    // A folded line (leading white space) or white space before the colon
    // is how request smuggling starts; both are refused.
    if (colon == std::string::npos || !IsToken(header.substr(0, colon))) {
      error_status_ = 400;
      return false;
    }
    const std::string name = header.substr(0, colon);
    const std::string value = Trim(header.substr(colon + 1));
    // Tabs may appear inside a value; other control bytes and DEL may not, while bytes above 0x7F
    // pass.
    for (char c : value) {
      const unsigned char u = static_cast<unsigned char>(c);
      if ((u < 0x20 && u != '\t') || u == 0x7F) {
        error_status_ = 400;
        return false;
      }
    }
    const std::string lower = Lower(name);
    if (lower == "content-length") {
      // At most 18 digits keeps the number below 10^18, well inside unsigned long long, so stoull
      // cannot throw here.
      if (value.empty() || value.size() > 18 ||
          value.find_first_not_of("0123456789") != std::string::npos) {
        error_status_ = 400;
        return false;
      }
      const unsigned long long parsed = std::stoull(value);
      // Repeated Content-Length headers pass only when they agree: 5 and 5 is accepted, 5 and 6 is
      // 400.
      if (has_length && parsed != length) {
        error_status_ = 400;
        return false;
      }
      has_length = true;
      length = parsed;
    } else if (lower == "transfer-encoding") {
      // Request bodies of unknown length are not taken.
      error_status_ = 501;
      return false;
    }
    // The header is stored as sent, with the name's case and the header order kept.
    request_.headers.emplace_back(name, value);
  }
  // HTTP/1.1 must name the Host; HTTP/1.0 may leave it out.
  if (request_.minor_version >= 1 && !request_.HasHeader("Host")) {
    error_status_ = 400;
    return false;
  }
  // Checked only after every header, so a bad header anywhere gets 400 before an oversized length
  // can get 413; without Content-Length, length stays 0.
  if (length > limits_.max_body) {
    error_status_ = 413;
    return false;
  }
  // Cannot lose bits, since length is at most max_body, which is itself a size_t.
  body_length_ = static_cast<size_t>(length);
  return true;
}

// Any status not listed gets the generic phrase "Status".
const char* StatusText(int status) {
  switch (status) {
    case 101:
      return "Switching Protocols";
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Content Too Large";
    case 426:
      return "Upgrade Required";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Status";
  }
}

}  // namespace cef_server
