/*
 * Turns Browser domain commands into their JSON parameters, and reads the window answer and the
 * download events back into their structs. Optional fields are added only when set, so an empty
 * string sends nothing and the browser keeps its own default. Both event decoders always report
 * success, whatever fields are present.
 */
#include "cdp/browser.h"

namespace cdp {
namespace browser {

Json ToJson(const SetDownloadBehavior& command) {
  Json params = {{"behavior", command.behavior},
                 {"eventsEnabled", command.events_enabled}};
  // An empty path is left out rather than sent as an empty string; the same holds for the context
  // id below.
  if (!command.download_path.empty())
    params["downloadPath"] = command.download_path;
  if (!command.browser_context_id.empty())
    params["browserContextId"] = command.browser_context_id;
  return params;
}

Json ToJson(const CancelDownload& command) {
  Json params = {{"guid", command.guid}};
  if (!command.browser_context_id.empty())
    params["browserContextId"] = command.browser_context_id;
  return params;
}

Json ToJson(const GetWindowForTarget& command) {
  return {{"targetId", command.target_id}};
}

// Only the window state goes inside bounds; no position or size is sent.
Json ToJson(const SetWindowBounds& command) {
  return {{"windowId", command.window_id},
          {"bounds", {{"windowState", command.window_state}}}};
}

Json ToJson(const Close&) {
  return Json::object();
}

// Fails only when windowId is absent; when present, IntOf decides the value.
bool FromJson(const Json& json, WindowForTarget* result) {
  if (!json.contains("windowId"))
    return false;
  result->window_id = IntOf(json, "windowId");
  return true;
}

bool FromJson(const Json& json, DownloadWillBegin* event) {
  event->frame_id = StringOf(json, "frameId");
  event->guid = StringOf(json, "guid");
  event->url = StringOf(json, "url");
  event->suggested_filename = StringOf(json, "suggestedFilename");
  return true;
}

bool FromJson(const Json& json, DownloadProgress* event) {
  event->guid = StringOf(json, "guid");
  event->total_bytes = NumberOf(json, "totalBytes");
  event->received_bytes = NumberOf(json, "receivedBytes");
  event->state = StringOf(json, "state");
  return true;
}

}  // namespace browser
}  // namespace cdp
