/*
 * Carries the page's cefQuery calls to browser-side process messages and back. The injected script
 * keeps pending queries by id and sends each query or cancellation as JSON through the binding.
 * ParseBindingPayload checks that JSON and builds a query or cancel message tagged with the script
 * context. AnswerScript turns an answer message into a call of the page's answer function.
 * ContextReleasedMessage cancels a whole context at once.
 */
#include "engine/page_query_channel.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace page_query {

namespace {

// Names of the messages sent towards the browser side; answers coming back reuse kQueryMessage,
// which AnswerScript checks for.
const char kQueryMessage[] = "cefQueryMsg";
const char kCancelMessage[] = "cefQueryCancelMsg";

}  // namespace

const char kBinding[] = "__kovrelQuery";

// Returns early when the binding is missing or cefQuery already exists, so running it twice
// installs nothing new. Ids start at 1 and only grow. A persistent query stays pending after a
// success, while any failure removes it. An oversized request is never sent: its failure callback
// runs later with code -1.
const char kScript[] =
    "(function() {"
    "  const send = window.__kovrelQuery;"
    "  if (typeof send !== 'function' || window.cefQuery) return;"
    "  const pending = new Map();"
    "  let nextId = 1;"
    "  Object.defineProperty(window, '__kovrelQueryAnswer', {value: "
    "    function(id, success, payload, message) {"
    "      const query = pending.get(id);"
    "      if (!query) return;"
    "      if (!success || !query.persistent) pending.delete(id);"
    "      if (success) {"
    "        if (query.onSuccess) query.onSuccess(payload);"
    "      } else if (query.onFailure) {"
    "        query.onFailure(payload, message);"
    "      }"
    "    }});"
    "  window.cefQuery = function(query) {"
    "    if (arguments.length !== 1 || !query || typeof query !== 'object')"
    "      throw new Error('Invalid arguments; expecting a single object');"
    "    if (typeof query.request !== 'string')"
    "      throw new Error('Invalid arguments; object member \"request\" is "
    "required and must have type string');"
    "    for (const name of ['onSuccess', 'onFailure']) {"
    "      if (query[name] !== undefined && typeof query[name] !== 'function')"
    "        throw new Error('Invalid arguments; object member \"' + name + "
    "'\" must have type function');"
    "    }"
    "    const id = nextId++;"
    "    if (query.request.length > 16777216) {"
    "      const fail = query.onFailure;"
    "      if (fail) setTimeout(() => fail(-1, 'Request too large'), 0);"
    "      return id;"
    "    }"
    "    pending.set(id, {onSuccess: query.onSuccess, onFailure: "
    "        query.onFailure, persistent: !!query.persistent});"
    "    send(JSON.stringify({type: 'query', id: id, request: query.request,"
    "        persistent: !!query.persistent}));"
    "    return id;"
    "  };"
    "  window.cefQueryCancel = function(id) {"
    "    if (pending.delete(id))"
    "      send(JSON.stringify({type: 'cancel', id: id}));"
    "  };"
    "})();";

bool ParseBindingPayload(const std::string& payload,
                         int context_id,
                         CefRefPtr<CefProcessMessage>* message,
                         std::string* error) {
  // Room for the longest request the page accepts, in any encoding.
  if (payload.size() > 4 * kMaxRequestSize + 1024) {
    *error = "query too large";
    return false;
  }
  // Without exceptions, unparsable text yields a discarded value, which is not an object and so is
  // refused next.
  nlohmann::json json =
      nlohmann::json::parse(payload, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) {
    *error = "malformed query";
    return false;
  }
  auto type = json.find("type");
  auto id = json.find("id");
  // The id must lie in 1..INT32_MAX because it travels as an int argument; the page's ids never go
  // below 1.
  if (type == json.end() || !type->is_string() || id == json.end() ||
      !id->is_number_integer() || id->get<int64_t>() <= 0 ||
      id->get<int64_t>() > INT32_MAX) {
    *error = "malformed query";
    return false;
  }
  const int request_id = static_cast<int>(id->get<int64_t>());
  if (*type == "query") {
    auto request = json.find("request");
    auto persistent = json.find("persistent");
    // Both members are required, and the page script always sends them.
    if (request == json.end() || !request->is_string() ||
        persistent == json.end() || !persistent->is_boolean()) {
      *error = "malformed query";
      return false;
    }
    *message = CefProcessMessage::Create(kQueryMessage);
    CefRefPtr<CefListValue> args = (*message)->GetArgumentList();
    // Argument layout: 0 context id, 1 request id, 2 request text, 3 persistent flag.
    args->SetInt(0, context_id);
    args->SetInt(1, request_id);
    args->SetString(2, request->get<std::string>());
    args->SetBool(3, persistent->get<bool>());
    return true;
  }
  if (*type == "cancel") {
    *message = CefProcessMessage::Create(kCancelMessage);
    CefRefPtr<CefListValue> args = (*message)->GetArgumentList();
    args->SetInt(0, context_id);
    args->SetInt(1, request_id);
    return true;
  }
  *error = "unknown query operation";
  return false;
}

CefRefPtr<CefProcessMessage> ContextReleasedMessage(int context_id) {
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create(kCancelMessage);
  message->GetArgumentList()->SetInt(0, context_id);
  // Request id -1 never matches a page id, since those are positive.
  message->GetArgumentList()->SetInt(1, -1);
  return message;
}

bool AnswerScript(CefRefPtr<CefProcessMessage> message,
                  int* context_id,
                  std::string* script) {
  if (!message || message->GetName().ToString() != kQueryMessage)
    return false;
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  // Answer layout: 0 context, 1 request id, 2 success, 3 payload text on success or error code on
  // failure, 4 optional error text.
  if (args->GetSize() < 4 || args->GetType(0) != VTYPE_INT ||
      args->GetType(1) != VTYPE_INT || args->GetType(2) != VTYPE_BOOL) {
    return false;
  }
  *context_id = args->GetInt(0);
  const bool success = args->GetBool(2);
  // dump() quotes and escapes both values, so they enter the script as literals.
  nlohmann::json payload;
  nlohmann::json text = "";
  if (success) {
    payload = args->GetString(3).ToString();
  } else {
    payload = args->GetInt(3);
    if (args->GetSize() > 4)
      text = args->GetString(4).ToString();
  }
  try {
    *script = "window.__kovrelQueryAnswer && window.__kovrelQueryAnswer(" +
              std::to_string(args->GetInt(1)) + ", " +
              (success ? "true" : "false") + ", " + payload.dump() + ", " +
              text.dump() + ")";
  } catch (const std::exception&) {
    return false;  // text that is not UTF-8
  }
  return true;
}

}  // namespace page_query
}  // namespace engine
