// Network domain: what the engine follows of document requests.

#ifndef KOVREL_FRAMEWORK_CDP_NETWORK_H_
#define KOVREL_FRAMEWORK_CDP_NETWORK_H_

#include <string>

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
};
struct LoadingFailed {
  static constexpr const char kMethod[] = "Network.loadingFailed";
  std::string request_id;
  std::string error_text;
  bool canceled = false;
};

Json ToJson(const Enable&);
bool FromJson(const Json& json, RequestWillBeSent* event);
bool FromJson(const Json& json, ResponseReceived* event);
bool FromJson(const Json& json, LoadingFailed* event);

}  // namespace network
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_NETWORK_H_
