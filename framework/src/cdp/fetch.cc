/*
 * Encodes the Fetch commands that continue, answer, fail or authenticate paused requests, and
 * decodes the paused-request and auth events and the body answers. Bodies cross the protocol
 * base64-encoded. ContinueRequest and FulfillRequest encode raw bytes here, while posted body
 * parts and encoded response bodies are decoded here. Optional fields are added only when set, so
 * an unset field leaves that part of the request as it was.
 */
#include "cdp/fetch.h"

#include "devtools/base64.h"

namespace cdp {
namespace fetch {

namespace {

// Keeps order and repeats: two entries with the same name go out as two array elements, unlike the
// name-keyed object that ReadRequest reads.
Json HeadersJson(const std::vector<HeaderEntry>& headers) {
  Json out = Json::array();
  for (const HeaderEntry& header : headers)
    out.push_back({{"name", header.name}, {"value", header.value}});
  return out;
}

void ReadRequest(const Json& json, Request* request) {
  request->url = StringOf(json, "url");
  request->url_fragment = StringOf(json, "urlFragment");
  request->method = StringOf(json, "method");
  // Request headers arrive as an object keyed by name; entries whose value is not a string are
  // skipped.
  const Json& headers = ObjectOf(json, "headers");
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    if (it.value().is_string())
      request->headers.emplace_back(it.key(), it.value().get<std::string>());
  }
  request->post_data = StringOf(json, "postData");
  // Each part's bytes are decoded on their own and appended. A part that fails to decode is
  // dropped without any error, so the joined body can be shorter than what was posted.
  for (const Json& entry : ArrayOf(json, "postDataEntries")) {
    std::string bytes;
    if (devtools::Base64Decode(StringOf(entry, "bytes"), &bytes))
      request->post_data_bytes += bytes;
  }
}

}  // namespace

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
  // The set_post_data flag, not an empty post_data, decides whether a body is sent. A set but
  // empty body goes out as an empty encoded string, which replaces the original body.
  if (command.set_post_data)
    params["postData"] = devtools::Base64Encode(command.post_data);
  // Pairs go out in vector order; with set_headers true and an empty vector, an empty array is
  // sent.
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
  event->request_id = StringOf(json, "requestId");
  event->network_id = StringOf(json, "networkId");
  event->frame_id = StringOf(json, "frameId");
  event->resource_type = StringOf(json, "resourceType");
  ReadRequest(ObjectOf(json, "request"), &event->request);
  // A response error counts as being at the response stage even without a status code. A request
  // paused before it is sent has neither field, so both flags stay false.
  event->response_failed = json.contains("responseErrorReason");
  event->at_response =
      event->response_failed || json.contains("responseStatusCode");
  event->response_status_code = IntOf(json, "responseStatusCode");
  event->response_status_text = StringOf(json, "responseStatusText");
  for (const Json& header : ArrayOf(json, "responseHeaders")) {
    event->response_headers.push_back(
        {StringOf(header, "name"), StringOf(header, "value")});
  }
  return true;
}

Json ToJson(const ContinueWithAuth& command) {
  Json response = {{"response", command.response}};
  // Credentials are attached only for ProvideCredentials; for any other response they are not
  // sent, even if filled in.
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

Json ToJson(const FailRequest& command) {
  return {{"requestId", command.request_id},
          {"errorReason", command.error_reason}};
}

Json ToJson(const FulfillRequest& command) {
  Json params = {{"requestId", command.request_id},
                 {"responseCode", command.response_code},
                 {"responseHeaders", HeadersJson(command.response_headers)}};
  // An unset body sends no body field. A set but empty body sends an empty encoded string.
  if (command.body)
    params["body"] = devtools::Base64Encode(*command.body);
  if (!command.response_phrase.empty())
    params["responsePhrase"] = command.response_phrase;
  return params;
}

Json ToJson(const GetResponseBody& command) {
  return {{"requestId", command.request_id}};
}

Json ToJson(const TakeResponseBodyAsStream& command) {
  return {{"requestId", command.request_id}};
}

bool FromJson(const Json& json, BodyStream* result) {
  result->stream = StringOf(json, "stream");
  // An answer without a stream handle fails to decode.
  return !result->stream.empty();
}

bool FromJson(const Json& json, ResponseBody* result) {
  const std::string raw = StringOf(json, "body");
  // Plain-text bodies are taken as they are, so only encoded bodies can fail to decode.
  if (!BoolOf(json, "base64Encoded")) {
    result->body = raw;
    return true;
  }
  return devtools::Base64Decode(raw, &result->body);
}

}  // namespace fetch
}  // namespace cdp
