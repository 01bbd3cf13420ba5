// Fetch domain: stopping the page's requests so that this side answers them.

#ifndef KOVREL_FRAMEWORK_CDP_FETCH_H_
#define KOVREL_FRAMEWORK_CDP_FETCH_H_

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

struct Enable {
  static constexpr const char kMethod[] = "Fetch.enable";
  using Result = Empty;
  std::vector<RequestPattern> patterns;
  bool handle_auth_requests = false;
};

// Events whose handlers still read the parameters as they came.
struct RequestPaused {
  static constexpr const char kMethod[] = "Fetch.requestPaused";
  Json params;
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

Json ToJson(const Enable& command);
Json ToJson(const ContinueRequest& command);
Json ToJson(const ContinueWithAuth& command);
bool FromJson(const Json& json, RequestPaused* event);
bool FromJson(const Json& json, AuthRequired* event);

}  // namespace fetch
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_FETCH_H_
