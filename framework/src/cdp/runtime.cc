/*
 * Builds the parameters of Runtime commands and decodes Runtime results and events into the
 * structs of runtime.h. The encoders write an optional field only when it is set, so unset fields
 * are left out of the sent parameters. Every decoder here reads through the lenient readers and
 * returns true. A decode therefore fails only on the non-object checks made by its callers.
 */
#include "cdp/runtime.h"

namespace cdp {
namespace runtime {

std::string Describe(const RemoteObject& object) {
  // A present value wins even when it is empty text; a non-string value comes back as its JSON
  // text, e.g. 42 as "42".
  if (object.has_value)
    return object.value;
  return object.unserializable_value.empty() ? object.description
                                             : object.unserializable_value;
}

std::string ScriptStringLiteral(const std::string& text) {
  // Compact output with non-ASCII kept as UTF-8. Quotes and backslashes are escaped, so She said
  // "hi" becomes "She said \"hi\"", and invalid bytes are replaced instead of throwing.
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json ToJson(const Enable&) {
  return Json::object();
}

Json ToJson(const RunIfWaitingForDebugger&) {
  return Json::object();
}

Json ToJson(const AddBinding& command) {
  return {{"name", command.name}};
}

Json ToJson(const Evaluate& command) {
  Json params = {{"expression", command.expression}};
  // Only set optionals are sent, so an explicit false goes out while an unset one is omitted.
  if (command.return_by_value)
    params["returnByValue"] = *command.return_by_value;
  if (command.silent)
    params["silent"] = *command.silent;
  // A context_id of 0 is omitted; the header reads 0 as the page's main context.
  if (command.context_id)
    params["contextId"] = command.context_id;
  if (command.await_promise)
    params["awaitPromise"] = *command.await_promise;
  return params;
}

bool FromJson(const Json& json, RemoteObject* object) {
  object->type = StringOf(json, "type");
  auto value = json.find("value");
  // Presence alone decides, so a JSON null counts as a value whose text is "null".
  object->has_value = value != json.end();
  if (object->has_value) {
    object->value_is_string = value->is_string();
    object->value =
        value->is_string() ? value->get<std::string>() : value->dump();
  }
  object->unserializable_value = StringOf(json, "unserializableValue");
  object->description = StringOf(json, "description");
  return true;
}

bool FromJson(const Json& json, EvaluateResult* result) {
  // A missing result reads as an empty object, giving a RemoteObject with has_value false and
  // empty strings.
  return FromJson(ObjectOf(json, "result"), &result->result);
}

bool FromJson(const Json& json, ExecutionContextCreated* event) {
  const Json& context = ObjectOf(json, "context");
  // A missing context leaves aux empty as well, so the event reads as context 0, not default, with
  // no frame.
  const Json& aux = ObjectOf(context, "auxData");
  event->context_id = IntOf(context, "id");
  event->is_default = BoolOf(aux, "isDefault");
  event->frame_id = StringOf(aux, "frameId");
  return true;
}

bool FromJson(const Json&, ExecutionContextsCleared*) {
  return true;
}

bool FromJson(const Json& json, BindingCalled* event) {
  event->name = StringOf(json, "name");
  event->payload = StringOf(json, "payload");
  // The -1 fallback keeps a missing id apart from a real context 0.
  event->execution_context_id = IntOf(json, "executionContextId", -1);
  return true;
}

bool FromJson(const Json& json, ConsoleApiCalled* event) {
  event->type = StringOf(json, "type");
  for (const Json& arg : ArrayOf(json, "args")) {
    RemoteObject object;
    // Non-object args are dropped, so |args| can be shorter than the list that was sent.
    if (arg.is_object() && FromJson(arg, &object))
      event->args.push_back(object);
  }
  const Json& frames = ArrayOf(ObjectOf(json, "stackTrace"), "callFrames");
  // Only the first call frame is read, which the header names as the innermost one.
  if (!frames.empty()) {
    event->has_stack = true;
    event->url = StringOf(frames[0], "url");
    event->line_number = IntOf(frames[0], "lineNumber");
  }
  return true;
}

bool FromJson(const Json& json, ExceptionThrown* event) {
  const Json& details = ObjectOf(json, "exceptionDetails");
  event->text = StringOf(details, "text");
  event->url = StringOf(details, "url");
  event->line_number = IntOf(details, "lineNumber");
  const Json& exception = ObjectOf(details, "exception");
  // An empty exception object, {}, counts as no exception.
  event->has_exception = !exception.empty();
  if (event->has_exception)
    FromJson(exception, &event->exception);
  return true;
}

}  // namespace runtime
}  // namespace cdp
