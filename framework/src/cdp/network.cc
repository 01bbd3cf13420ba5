#include "cdp/network.h"

namespace cdp {
namespace network {

Json ToJson(const Enable&) {
  return Json::object();
}

Json ToJson(const LoadNetworkResource& command) {
  return {{"frameId", command.frame_id},
          {"url", command.url},
          {"options",
           {{"disableCache", command.options.disable_cache},
            {"includeCredentials", command.options.include_credentials}}}};
}

bool FromJson(const Json& json, LoadNetworkResourceResult* result) {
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
  event->url = StringOf(ObjectOf(json, "request"), "url");
  return true;
}

bool FromJson(const Json& json, ResponseReceived* event) {
  event->request_id = StringOf(json, "requestId");
  event->frame_id = StringOf(json, "frameId");
  event->type = StringOf(json, "type");
  event->status = IntOf(ObjectOf(json, "response"), "status");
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
