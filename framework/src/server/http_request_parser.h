// Reads HTTP/1.1 requests from a byte stream, one after another, without any
// I/O. Anything a well-behaved client would not send is refused with the
// status the client should get, so that the socket code only has to answer
// and close.

#ifndef KOVREL_FRAMEWORK_SERVER_HTTP_REQUEST_PARSER_H_
#define KOVREL_FRAMEWORK_SERVER_HTTP_REQUEST_PARSER_H_

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace cef_server {

struct HttpRequestLimits {
  size_t max_head = 64 * 1024;  // request line and headers
  size_t max_body = 16 * 1024 * 1024;
};

struct HttpRequestMessage {
  std::string method;
  std::string target;  // as sent: origin form ("/path?query")
  int minor_version = 1;
  std::vector<std::pair<std::string, std::string>> headers;  // in order
  std::string body;

  // The value of the first header named |name| (any case), or "".
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
  // Whether the client expects the connection to stay open afterwards.
  bool KeepAlive() const;
  // A valid WebSocket opening handshake (RFC 6455 section 4.2.1).
  bool IsWebSocketUpgrade() const;
  // Asks to upgrade to WebSocket but leaves out what the handshake needs.
  bool IsBrokenWebSocketUpgrade() const;
};

class HttpRequestParser {
 public:
  enum class Status {
    kNeedMore,  // every byte given was used; the request is not whole yet
    kComplete,  // request() holds a whole request
    kError,     // error_status() says what to answer; the stream is unusable
  };

  explicit HttpRequestParser(const HttpRequestLimits& limits = {});

  // Consumes bytes of |data| up to the end of one request and reports in
  // |*consumed| how many it used; the rest belongs to the next request (or,
  // after a WebSocket handshake, to the WebSocket).
  Status Feed(const char* data, size_t size, size_t* consumed);

  const HttpRequestMessage& request() const { return request_; }
  int error_status() const { return error_status_; }

  // Ready for the next request on the same connection.
  void Reset();

 private:
  Status Fail(int status);
  bool ParseHead();  // on false error_status_ is set

  HttpRequestLimits limits_;
  std::string head_;
  bool head_done_ = false;
  size_t body_length_ = 0;
  HttpRequestMessage request_;
  int error_status_ = 0;
};

// The reason phrase of a status this server sends.
const char* StatusText(int status);

}  // namespace cef_server

#endif  // KOVREL_FRAMEWORK_SERVER_HTTP_REQUEST_PARSER_H_
