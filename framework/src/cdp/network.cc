/*
 * Builds the params for Network.enable and Network.loadNetworkResource, and reads the resource
 * result and the request events. Each FromJson fills its fields from the listed keys and returns
 * true. How a missing key is treated is left to StringOf, IntOf, NumberOf and ObjectOf.
 */
#include "cdp/network.h"

namespace cdp {
namespace network {

Json ToJson(const Enable&) {
  return Json::object();
}

Json ToJson(const LoadNetworkResource& command) {
  // Both options are always sent, false included, inside a nested "options" object.
  return {{"frameId", command.frame_id},
          {"url", command.url},
          {"options",
           {{"disableCache", command.options.disable_cache},
            {"includeCredentials", command.options.include_credentials}}}};
}

bool FromJson(const Json& json, LoadNetworkResourceResult* result) {
  // The result's fields sit under "resource", not at the top level.
  const Json& resource = ObjectOf(json, "resource");
  result->success = BoolOf(resource, "success");
  result->http_status_code = IntOf(resource, "httpStatusCode");
  result->stream = StringOf(resource, "stream");
  return true;
}

bool FromJson(const Json& json, RequestWillBeSent* event) {
  event->request_id = StringOf(json, "requestId");
  event->frame_id = StringOf(json, "frameId");
  event->type = StringOf(json, "type");
  // Only the URL is taken from the nested request object.
  event->url = StringOf(ObjectOf(json, "request"), "url");
  return true;
}

bool FromJson(const Json& json, ResponseReceived* event) {
  event->request_id = StringOf(json, "requestId");
  event->frame_id = StringOf(json, "frameId");
  event->type = StringOf(json, "type");
  const Json& response = ObjectOf(json, "response");
  event->status = IntOf(response, "status");
  event->url = StringOf(response, "url");
  event->status_text = StringOf(response, "statusText");
  event->mime_type = StringOf(response, "mimeType");
  event->encoded_data_length = NumberOf(response, "encodedDataLength");
  const Json& headers = ObjectOf(response, "headers");
  // Headers are appended to the vector without clearing it first. They keep the object's iteration
  // order, and no duplicates are removed.
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    // Header values that are not strings are skipped.
    if (it.value().is_string())
      event->headers.emplace_back(it.key(), it.value().get<std::string>());
  }
  return true;
}

bool FromJson(const Json& json, LoadingFinished* event) {
  event->request_id = StringOf(json, "requestId");
  event->encoded_data_length = NumberOf(json, "encodedDataLength");
  return true;
}

bool FromJson(const Json& json, LoadingFailed* event) {
  event->request_id = StringOf(json, "requestId");
  event->error_text = StringOf(json, "errorText");
  event->canceled = BoolOf(json, "canceled");
  return true;
}

}  // namespace network
}  // namespace cdp
