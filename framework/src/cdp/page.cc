/*
 * Turns Page domain commands into their JSON params and reads Page results and events back into
 * the structs declared for them. Optional params are left out when they are unset, false or empty.
 * Commands without params yield an empty object rather than null. Each FromJson copies only the
 * keys it names, and every one returns true.
 */
#include "cdp/page.h"

namespace cdp {
namespace page {

Json ToJson(const Enable&) {
  return Json::object();
}

Json ToJson(const SetLifecycleEventsEnabled& command) {
  return {{"enabled", command.enabled}};
}

Json ToJson(const AddScriptToEvaluateOnNewDocument& command) {
  Json params = {{"source", command.source}};
  // Sent only when true, so a false value never appears in the params.
  if (command.run_immediately)
    params["runImmediately"] = true;
  return params;
}

Json ToJson(const RemoveScriptToEvaluateOnNewDocument& command) {
  return {{"identifier", command.identifier}};
}

Json ToJson(const SetFontSizes& command) {
  return {{"fontSizes",
           {{"standard", command.standard}, {"fixed", command.fixed}}}};
}

Json ToJson(const Navigate& command) {
  Json params = {{"url", command.url}};
  // Because emptiness means "leave out", a frame id or referrer can never be sent as an explicit
  // empty string.
  if (!command.frame_id.empty())
    params["frameId"] = command.frame_id;
  if (!command.referrer.empty())
    params["referrer"] = command.referrer;
  return params;
}

Json ToJson(const Reload& command) {
  // Starts as an object so that, when ignore_cache is false, the params are {} rather than null.
  Json params = Json::object();
  if (command.ignore_cache)
    params["ignoreCache"] = true;
  return params;
}

Json ToJson(const StopLoading&) {
  return Json::object();
}

Json ToJson(const Close&) {
  return Json::object();
}

Json ToJson(const GetNavigationHistory&) {
  return Json::object();
}

Json ToJson(const ResetNavigationHistory&) {
  return Json::object();
}

Json ToJson(const HandleJavaScriptDialog& command) {
  Json params = {{"accept", command.accept}};
  // An empty prompt_text is dropped, so an explicitly empty answer cannot be sent through this
  // field.
  if (!command.prompt_text.empty())
    params["promptText"] = command.prompt_text;
  return params;
}

Json ToJson(const StartScreencast& command) {
  Json params = {{"format", command.format}, {"quality", command.quality}};
  // Both limits go out only when both are positive; e.g. max_width 800 with max_height 0 sends
  // neither.
  if (command.max_width > 0 && command.max_height > 0) {
    params["maxWidth"] = command.max_width;
    params["maxHeight"] = command.max_height;
  }
  return params;
}

Json ToJson(const StopScreencast&) {
  return Json::object();
}

Json ToJson(const ScreencastFrameAck& command) {
  return {{"sessionId", command.session_id}};
}

Json ToJson(const CaptureScreenshot& command) {
  // Format and quality are always sent, quality even when the format is not jpeg.
  return {{"format", command.format}, {"quality", command.quality}};
}

Json ToJson(const PrintToPdf& command) {
  // Paper size is always sent, so the defaults of 0 by 0 go out unless the caller sets them.
  Json params = {{"landscape", command.landscape},
                 {"printBackground", command.print_background},
                 {"displayHeaderFooter", command.display_header_footer},
                 {"transferMode", command.transfer_mode},
                 {"paperWidth", command.paper_width},
                 {"paperHeight", command.paper_height}};
  // This tests whether a value is set, not what it is, so a scale or margin set to 0.0 is still
  // sent.
  if (command.scale)
    params["scale"] = *command.scale;
  if (command.margin_top)
    params["marginTop"] = *command.margin_top;
  if (command.margin_right)
    params["marginRight"] = *command.margin_right;
  if (command.margin_bottom)
    params["marginBottom"] = *command.margin_bottom;
  if (command.margin_left)
    params["marginLeft"] = *command.margin_left;
  if (!command.header_template.empty())
    params["headerTemplate"] = command.header_template;
  if (!command.footer_template.empty())
    params["footerTemplate"] = command.footer_template;
  return params;
}

bool FromJson(const Json& json, PrintToPdfResult* result) {
  result->data = StringOf(json, "data");
  return true;
}

bool FromJson(const Json& json, AddScriptToEvaluateOnNewDocumentResult* r) {
  r->identifier = StringOf(json, "identifier");
  return true;
}

bool FromJson(const Json& json, NavigateResult* result) {
  result->frame_id = StringOf(json, "frameId");
  result->loader_id = StringOf(json, "loaderId");
  result->error_text = StringOf(json, "errorText");
  return true;
}

bool FromJson(const Json& json, NavigationHistory* result) {
  result->current_index = IntOf(json, "currentIndex");
  const Json& entries = ArrayOf(json, "entries");
  // Only the count, the current index and the oldest URL are kept; e.g. three entries with
  // currentIndex 2 give entry_count 3, and first_url comes from entries[0].
  result->entry_count = static_cast<int>(entries.size());
  // This guard keeps an empty history from indexing past the end; first_url is then left as it
  // was.
  if (!entries.empty())
    result->first_url = StringOf(entries[0], "url");
  return true;
}

bool FromJson(const Json& json, CaptureScreenshotResult* result) {
  result->data = StringOf(json, "data");
  return true;
}

bool FromJson(const Json& json, Frame* frame) {
  frame->id = StringOf(json, "id");
  frame->parent_id = StringOf(json, "parentId");
  frame->url = StringOf(json, "url");
  frame->url_fragment = StringOf(json, "urlFragment");
  frame->unreachable_url = StringOf(json, "unreachableUrl");
  frame->name = StringOf(json, "name");
  return true;
}

bool FromJson(const Json& json, ScreencastFrame* event) {
  event->data = StringOf(json, "data");
  event->session_id = IntOf(json, "sessionId");
  return true;
}

bool FromJson(const Json& json, FrameStartedLoading* event) {
  event->frame_id = StringOf(json, "frameId");
  return true;
}

bool FromJson(const Json& json, FrameStoppedLoading* event) {
  event->frame_id = StringOf(json, "frameId");
  return true;
}

bool FromJson(const Json& json, FrameAttached* event) {
  event->frame_id = StringOf(json, "frameId");
  event->parent_frame_id = StringOf(json, "parentFrameId");
  return true;
}

bool FromJson(const Json& json, FrameDetached* event) {
  event->frame_id = StringOf(json, "frameId");
  return true;
}

bool FromJson(const Json& json, FrameNavigated* event) {
  // The frame sits under the "frame" key, and its parse result is returned as this function's
  // result.
  return FromJson(ObjectOf(json, "frame"), &event->frame);
}

bool FromJson(const Json& json, NavigatedWithinDocument* event) {
  event->frame_id = StringOf(json, "frameId");
  event->url = StringOf(json, "url");
  return true;
}

// The event carries no fields, so there is nothing to read and it always succeeds.
bool FromJson(const Json&, LoadEventFired*) {
  return true;
}

bool FromJson(const Json& json, FrameRequestedNavigation* event) {
  event->frame_id = StringOf(json, "frameId");
  event->url = StringOf(json, "url");
  return true;
}

bool FromJson(const Json& json, JavascriptDialogOpening* event) {
  event->type = StringOf(json, "type");
  event->message = StringOf(json, "message");
  event->default_prompt = StringOf(json, "defaultPrompt");
  event->url = StringOf(json, "url");
  return true;
}

bool FromJson(const Json& json, WindowOpen* event) {
  event->url = StringOf(json, "url");
  event->window_name = StringOf(json, "windowName");
  // Features are appended without clearing the vector first, and entries that are not strings are
  // skipped.
  for (const Json& feature : ArrayOf(json, "windowFeatures")) {
    if (feature.is_string())
      event->window_features.push_back(feature.get<std::string>());
  }
  event->user_gesture = BoolOf(json, "userGesture");
  return true;
}

}  // namespace page
}  // namespace cdp
