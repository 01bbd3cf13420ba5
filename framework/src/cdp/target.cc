#include "cdp/target.h"

namespace cdp {
namespace target {

Json ToJson(const CreateTarget& command) {
  Json params = {{"url", command.url}};
  if (!command.browser_context_id.empty())
    params["browserContextId"] = command.browser_context_id;
  return params;
}

Json ToJson(const AttachToTarget& command) {
  return {{"targetId", command.target_id}, {"flatten", true}};
}

Json ToJson(const CloseTarget& command) {
  return {{"targetId", command.target_id}};
}

Json ToJson(const CreateBrowserContext&) {
  return Json::object();
}

Json ToJson(const DisposeBrowserContext& command) {
  return {{"browserContextId", command.browser_context_id}};
}

bool FromJson(const Json& json, CreateBrowserContextResult* result) {
  result->browser_context_id = StringOf(json, "browserContextId");
  return true;
}

bool FromJson(const Json& json, CreateTargetResult* result) {
  result->target_id = StringOf(json, "targetId");
  return true;
}

bool FromJson(const Json& json, AttachToTargetResult* result) {
  result->session_id = StringOf(json, "sessionId");
  return true;
}

bool FromJson(const Json& json, TargetDestroyed* event) {
  event->target_id = StringOf(json, "targetId");
  return true;
}

bool FromJson(const Json& json, DetachedFromTarget* event) {
  event->session_id = StringOf(json, "sessionId");
  event->target_id = StringOf(json, "targetId");
  return true;
}

bool FromJson(const Json& json, TargetCrashed* event) {
  event->target_id = StringOf(json, "targetId");
  event->status = StringOf(json, "status");
  return true;
}

Json ToJson(const SetDiscoverTargets& command) {
  return {{"discover", command.discover}};
}

bool FromJson(const Json& json, TargetCreated* event) {
  const Json& info = ObjectOf(json, "targetInfo");
  event->target_info.target_id = StringOf(info, "targetId");
  event->target_info.type = StringOf(info, "type");
  event->target_info.url = StringOf(info, "url");
  event->target_info.opener_id = StringOf(info, "openerId");
  return true;
}

}  // namespace target
}  // namespace cdp
