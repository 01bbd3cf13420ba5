// Network domain: what the engine follows of document requests.

#ifndef KOVREL_FRAMEWORK_CDP_NETWORK_H_
#define KOVREL_FRAMEWORK_CDP_NETWORK_H_

#include <string>
#include <utility>
#include <vector>

#include "cdp/response.h"

namespace cdp {
namespace network {

struct Enable {
  static constexpr const char kMethod[] = "Network.enable";
  using Result = Empty;
};

struct RequestWillBeSent {
  static constexpr const char kMethod[] = "Network.requestWillBeSent";
  std::string request_id;
  std::string frame_id;
  std::string type;  // "Document", "Script", …
  std::string url;
};
struct ResponseReceived {
  static constexpr const char kMethod[] = "Network.responseReceived";
  std::string request_id;
  std::string frame_id;
  std::string type;
  int status = 0;
  std::string url;
  std::string status_text;
  std::string mime_type;
  std::vector<std::pair<std::string, std::string>> headers;
  // Bytes received up to the response: its headers.
  double encoded_data_length = 0;
};
struct LoadingFinished {
  static constexpr const char kMethod[] = "Network.loadingFinished";
  std::string request_id;
  // Every byte received for the request, headers included.
  double encoded_data_length = 0;
};
struct LoadingFailed {
  static constexpr const char kMethod[] = "Network.loadingFailed";
  std::string request_id;
  std::string error_text;
  bool canceled = false;
};

// Has the browser load a resource for a frame and hand it over as a stream
// (read and closed through the IO domain).
struct LoadNetworkResourceOptions {
  bool disable_cache = false;
  bool include_credentials = false;
};
struct LoadNetworkResourceResult {
  bool success = false;
  int http_status_code = 0;
  std::string stream;  // empty when there is nothing to read
};
struct LoadNetworkResource {
  static constexpr const char kMethod[] = "Network.loadNetworkResource";
  using Result = LoadNetworkResourceResult;
  std::string frame_id;
  std::string url;
  LoadNetworkResourceOptions options;
};

Json ToJson(const Enable&);
Json ToJson(const LoadNetworkResource& command);
bool FromJson(const Json& json, LoadNetworkResourceResult* result);
bool FromJson(const Json& json, RequestWillBeSent* event);
bool FromJson(const Json& json, ResponseReceived* event);
bool FromJson(const Json& json, LoadingFailed* event);
bool FromJson(const Json& json, LoadingFinished* event);

}  // namespace network
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_NETWORK_H_
