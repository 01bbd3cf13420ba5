#include "cdp/fetch.h"

#include "devtools/base64.h"

namespace cdp {
namespace fetch {

Json ToJson(const Enable& command) {
  Json patterns = Json::array();
  for (const RequestPattern& pattern : command.patterns) {
    patterns.push_back({{"urlPattern", pattern.url_pattern},
                        {"requestStage", pattern.request_stage}});
  }
  return {{"patterns", patterns},
          {"handleAuthRequests", command.handle_auth_requests}};
}

Json ToJson(const ContinueRequest& command) {
  Json params = {{"requestId", command.request_id}};
  if (!command.url.empty())
    params["url"] = command.url;
  if (!command.method.empty())
    params["method"] = command.method;
  if (command.set_post_data)
    params["postData"] = devtools::Base64Encode(command.post_data);
  if (command.set_headers) {
    Json headers = Json::array();
    for (const auto& header : command.headers)
      headers.push_back({{"name", header.first}, {"value", header.second}});
    params["headers"] = headers;
  }
  if (command.intercept_response)
    params["interceptResponse"] = true;
  return params;
}

bool FromJson(const Json& json, RequestPaused* event) {
  event->params = json;
  return true;
}

Json ToJson(const ContinueWithAuth& command) {
  Json response = {{"response", command.response}};
  if (command.response == "ProvideCredentials") {
    response["username"] = command.username;
    response["password"] = command.password;
  }
  return {{"requestId", command.request_id},
          {"authChallengeResponse", response}};
}

bool FromJson(const Json& json, AuthRequired* event) {
  event->request_id = StringOf(json, "requestId");
  const Json& challenge = ObjectOf(json, "authChallenge");
  event->source = StringOf(challenge, "source");
  event->origin = StringOf(challenge, "origin");
  event->realm = StringOf(challenge, "realm");
  event->scheme = StringOf(challenge, "scheme");
  return true;
}

}  // namespace fetch
}  // namespace cdp
