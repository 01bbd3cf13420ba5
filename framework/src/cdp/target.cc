/*
 * Turns the Target-domain command structs into JSON parameters and reads results and events back
 * into structs. TargetCreated and AttachedToTarget get their target's details from the shared
 * InfoOf helper. Optional parameters are sent only when set. Only the AttachedToTarget decoder can
 * fail; the rest always report success.
 */
#include "cdp/target.h"

namespace cdp {
namespace target {

namespace {

// Both TargetCreated and AttachedToTarget carry their target's details inside a nested
// "targetInfo" object, so that object is read first.
TargetInfo InfoOf(const Json& json) {
  const Json& info = ObjectOf(json, "targetInfo");
  TargetInfo result;
  result.target_id = StringOf(info, "targetId");
  result.type = StringOf(info, "type");
  result.url = StringOf(info, "url");
  result.opener_id = StringOf(info, "openerId");
  return result;
}

}  // namespace

Json ToJson(const CreateTarget& command) {
  Json params = {{"url", command.url}};
  // Left out when empty, so the browser uses its default context; an empty id sends only {"url":
  // ...}.
  if (!command.browser_context_id.empty())
    params["browserContextId"] = command.browser_context_id;
  return params;
}

Json ToJson(const AttachToTarget& command) {
  // Always flattened, so the session's messages travel on the browser's own connection, tagged
  // with the session id.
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

// These decoders return true whatever the fields hold, so a missing id reaches the handler as an
// empty string.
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
  event->target_info = InfoOf(json);
  return true;
}

Json ToJson(const DetachFromTarget& command) {
  return {{"sessionId", command.session_id}};
}

Json ToJson(const SetAutoAttach& command) {
  // Pages only: frames, workers and the browser's own UI pages are not
  // ours to hold.
  return {{"autoAttach", command.auto_attach},
          {"waitForDebuggerOnStart", command.wait_for_debugger_on_start},
          {"flatten", true},
          {"filter", Json::array({{{"type", "page"}, {"exclude", false}},
                                  {{"exclude", true}}})}};
}

bool FromJson(const Json& json, AttachedToTarget* event) {
  event->session_id = StringOf(json, "sessionId");
  event->target_info = InfoOf(json);
  event->waiting_for_debugger = BoolOf(json, "waitingForDebugger");
  // Without both ids the session could not be addressed or tied to its page, so
  // TypedConnection::On drops such an event.
  return !event->session_id.empty() && !event->target_info.target_id.empty();
}

}  // namespace target
}  // namespace cdp
