#include "cdp/fetch.h"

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
