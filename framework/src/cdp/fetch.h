// Fetch domain: stopping the page's requests so that this side answers them.

#ifndef KOVREL_FRAMEWORK_CDP_FETCH_H_
#define KOVREL_FRAMEWORK_CDP_FETCH_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cdp/response.h"

namespace cdp {
namespace fetch {

struct RequestPattern {
  std::string url_pattern;
  std::string request_stage;  // "Request" or "Response"
};

struct HeaderEntry {
  std::string name;
  std::string value;
  bool operator==(const HeaderEntry& other) const {
    return name == other.name && value == other.value;
  }
};

// A request as the browser reports it.
struct Request {
  std::string url;
  std::string url_fragment;  // with its '#', when the URL had one
  std::string method;
  // By name; only headers with a text value.
  std::vector<std::pair<std::string, std::string>> headers;
  // The body as a text, when the browser gives it so.
  std::string post_data;
  // The body's parts, decoded and joined; parts that do not decode are left
  // out.
  std::string post_data_bytes;
};

struct Enable {
  static constexpr const char kMethod[] = "Fetch.enable";
  using Result = Empty;
  std::vector<RequestPattern> patterns;
  bool handle_auth_requests = false;
};

// A request stopped before it is sent, or at its response when it asked to.
struct RequestPaused {
  static constexpr const char kMethod[] = "Fetch.requestPaused";
  std::string request_id;
  std::string network_id;
  std::string frame_id;
  std::string resource_type;  // "Document", "Script", …
  Request request;
  // Set at the response stage: the network's answer, or why there is none.
  bool at_response = false;
  bool response_failed = false;
  int response_status_code = 0;
  std::string response_status_text;
  std::vector<HeaderEntry> response_headers;
};

struct AuthRequired {
  static constexpr const char kMethod[] = "Fetch.authRequired";
  std::string request_id;
  std::string source;  // "Server" or "Proxy"
  std::string origin;
  std::string realm;
  std::string scheme;
};

struct ContinueWithAuth {
  static constexpr const char kMethod[] = "Fetch.continueWithAuth";
  using Result = Empty;
  std::string request_id;
  // "Default", "CancelAuth" or "ProvideCredentials" (with the two below).
  std::string response;
  std::string username;
  std::string password;
};

struct FailRequest {
  static constexpr const char kMethod[] = "Fetch.failRequest";
  using Result = Empty;
  std::string request_id;
  std::string error_reason;  // a protocol error reason ("Failed", …)
};

// Lets a paused request go on, changed in the parts that are set.
struct ContinueRequest {
  static constexpr const char kMethod[] = "Fetch.continueRequest";
  using Result = Empty;
  std::string request_id;
  std::string url;     // empty: unchanged
  std::string method;  // empty: unchanged
  bool set_post_data = false;
  std::string post_data;  // raw bytes
  bool set_headers = false;
  // Every header the request is to carry: those left out are dropped.
  std::vector<std::pair<std::string, std::string>> headers;
  bool intercept_response = false;
};

// Answers the request from here. |body| is the raw bytes; without one the
// response has no body at all (a redirect).
struct FulfillRequest {
  static constexpr const char kMethod[] = "Fetch.fulfillRequest";
  using Result = Empty;
  std::string request_id;
  int response_code = 200;
  std::vector<HeaderEntry> response_headers;
  std::optional<std::string> body;
  std::string response_phrase;
};

struct ResponseBody {
  std::string body;  // decoded bytes
};
struct GetResponseBody {
  static constexpr const char kMethod[] = "Fetch.getResponseBody";
  using Result = ResponseBody;
  std::string request_id;
};

// Hands the body of a request paused at its response over as an IO
// stream, read in pieces with IO.read; the request is then neither
// continued nor answered until it is failed or fulfilled.
struct BodyStream {
  std::string stream;
};
struct TakeResponseBodyAsStream {
  static constexpr const char kMethod[] = "Fetch.takeResponseBodyAsStream";
  using Result = BodyStream;
  std::string request_id;
};

Json ToJson(const Enable& command);
Json ToJson(const ContinueWithAuth& command);
Json ToJson(const FailRequest& command);
Json ToJson(const ContinueRequest& command);
Json ToJson(const FulfillRequest& command);
Json ToJson(const GetResponseBody& command);
Json ToJson(const TakeResponseBodyAsStream& command);
bool FromJson(const Json& json, BodyStream* result);
bool FromJson(const Json& json, RequestPaused* event);
bool FromJson(const Json& json, AuthRequired* event);
// Fails when the body claims to be encoded and does not decode.
bool FromJson(const Json& json, ResponseBody* result);

}  // namespace fetch
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_FETCH_H_
