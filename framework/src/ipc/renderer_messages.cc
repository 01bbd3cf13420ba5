/*
 * Converts the renderer pipe's messages to and from JSON objects tagged by "t", using its own
 * field readers. Each Decode checks the kind through Body, fills a local struct, and assigns |out|
 * only after every check has passed. Call and reply bodies, eval ops and eval results travel as
 * raw JSON, and only their outer shape is checked: an object for a call body and an array for ops.
 * A reply body or result is taken as it is.
 */
#include "ipc/renderer_messages.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "ipc/value_codec.h"

namespace ipc {

const char kPipeSwitch[] = "renderer-pipe";
const char kTokenSwitch[] = "renderer-token";
const char kExceptionStackSwitch[] = "renderer-exception-stack-size";

namespace {

// The tags on the wire; both ends of one build share them, but a renderer
// and a browser of different builds never meet.
constexpr char kHiTag[] = "hi";
constexpr char kHelloTag[] = "hello";
constexpr char kCallTag[] = "call";
constexpr char kReplyTag[] = "reply";
constexpr char kEvalTag[] = "eval";
constexpr char kEvalResultTag[] = "evalr";
constexpr char kProcessMessageTag[] = "msg";
constexpr char kReleasedTag[] = "released";

// Field readers: absent leaves |out| at its default, a wrong type fails.
// nlohmann's value() would throw on a wrong type instead, and on the
// pipe's reader thread that ends the process.
bool ReadString(const Json& object, const char* key, std::string* out) {
  auto it = object.find(key);
  // Absent counts as success, so a required field also needs a Has check.
  if (it == object.end())
    return true;
  if (!it->is_string())
    return false;
  *out = it->get<std::string>();
  return true;
}

bool ReadBool(const Json& object, const char* key, bool* out) {
  auto it = object.find(key);
  if (it == object.end())
    return true;
  if (!it->is_boolean())
    return false;
  *out = it->get<bool>();
  return true;
}

// Range is checked on both paths: for an int32_t field, 3000000000 fails the unsigned check and
// -3000000000 fails the signed one.
template <typename Integer>
bool ReadInteger(const Json& object, const char* key, Integer* out) {
  auto it = object.find(key);
  if (it == object.end())
    return true;
  if (!it->is_number_integer())
    return false;
  // Out of range for the field is as malformed as a wrong type.
  if (it->is_number_unsigned()) {
    const uint64_t value = it->get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<Integer>::max()))
      return false;
    *out = static_cast<Integer>(value);
    return true;
  }
  // A negative value for an unsigned field falls below its minimum of 0 and fails.
  const int64_t value = it->get<int64_t>();
  if (value < static_cast<int64_t>(std::numeric_limits<Integer>::min()) ||
      value > static_cast<int64_t>(std::numeric_limits<Integer>::max())) {
    return false;
  }
  *out = static_cast<Integer>(value);
  return true;
}

// True for any present value, null included.
bool Has(const Json& object, const char* key) {
  return object.find(key) != object.end();
}

// The message as an object of kind |kind|, or null.
const Json* Body(const Json& json, MessageKind kind) {
  // Null for any other kind lets each Decode test both kind and shape in one condition.
  return KindOf(json) == kind ? &json : nullptr;
}

}  // namespace

// {"t": 5} and {"t": "Hi"} are both kUnknown: the tag must be a string that matches a table entry
// exactly.
MessageKind KindOf(const Json& message) {
  if (!message.is_object())
    return MessageKind::kUnknown;
  auto it = message.find("t");
  if (it == message.end() || !it->is_string())
    return MessageKind::kUnknown;
  const std::string& tag = it->get_ref<const std::string&>();
  struct Entry {
    const char* tag;
    MessageKind kind;
  };
  // A new kind needs a tag above and an entry here, or KindOf never returns it.
  static const Entry kKinds[] = {
      {kHiTag, MessageKind::kHi},
      {kHelloTag, MessageKind::kHello},
      {kCallTag, MessageKind::kCall},
      {kReplyTag, MessageKind::kReply},
      {kEvalTag, MessageKind::kEval},
      {kEvalResultTag, MessageKind::kEvalResult},
      {kProcessMessageTag, MessageKind::kProcessMessage},
      {kReleasedTag, MessageKind::kReleased},
  };
  for (const Entry& entry : kKinds) {
    if (tag == entry.tag)
      return entry.kind;
  }
  return MessageKind::kUnknown;
}

// Empty for a non-object, or for a missing or non-string tag; meant for log text.
std::string TagOf(const Json& message) {
  if (!message.is_object())
    return std::string();
  auto it = message.find("t");
  return it != message.end() && it->is_string() ? it->get<std::string>()
                                                : std::string();
}

Json Encode(const Hi& message) {
  return {{"t", kHiTag}, {"token", message.token}};
}

Json Encode(const Hello& message) {
  Json json = {{"t", kHelloTag},
               {"browser", message.browser_id},
               {"popup", message.popup}};
  if (message.extra)
    json["extra"] = EncodeDictionary(message.extra);
  return json;
}

// The body goes out as the raw JSON it holds.
Json Encode(const Call& message) {
  return {{"t", kCallTag},
          {"id", message.request_id},
          {"frame",
           {{"id", message.frame.id},
            {"main", message.frame.main},
            {"url", message.frame.url},
            {"name", message.frame.name}}},
          {"body", message.body}};
}

Json Encode(const Reply& message) {
  return {{"t", kReplyTag}, {"id", message.request_id}, {"body", message.body}};
}

// ops go out as stored; Decode later requires them to be an array.
Json Encode(const Eval& message) {
  return {{"t", kEvalTag},
          {"id", message.id},
          {"frame", message.frame_id},
          {"key", message.key},
          {"ops", message.ops}};
}

Json Encode(const EvalResult& message) {
  return {
      {"t", kEvalResultTag}, {"id", message.id}, {"result", message.result}};
}

Json Encode(const ProcessMessage& message) {
  return {{"t", kProcessMessageTag},
          {"frame", message.frame_id},
          {"message",
           message.message ? EncodeMessage(message.message) : Json(nullptr)}};
}

Json Encode(const Released& message) {
  return {{"t", kReleasedTag}, {"frame", message.frame_id}};
}

// ReadString succeeds on an absent key, so Has is what makes token required.
bool Decode(const Json& json, Hi* out) {
  const Json* body = Body(json, MessageKind::kHi);
  Hi hi;
  if (!body || !Has(*body, "token") || !ReadString(*body, "token", &hi.token))
    return false;
  *out = std::move(hi);
  return true;
}

// browser is required, popup may be absent and keep its default, and an extra that
// DecodeDictionary cannot read fails the whole message.
bool Decode(const Json& json, Hello* out) {
  const Json* body = Body(json, MessageKind::kHello);
  Hello hello;
  if (!body || !Has(*body, "browser") ||
      !ReadInteger(*body, "browser", &hello.browser_id) ||
      !ReadBool(*body, "popup", &hello.popup)) {
    return false;
  }
  if (Has(*body, "extra")) {
    hello.extra = DecodeDictionary((*body)["extra"]);
    if (!hello.extra)
      return false;
  }
  *out = std::move(hello);
  return true;
}

// Only id is required; a present frame must be an object with correctly typed fields.
bool Decode(const Json& json, Call* out) {
  const Json* body = Body(json, MessageKind::kCall);
  Call call;
  if (!body || !Has(*body, "id") ||
      !ReadString(*body, "id", &call.request_id)) {
    return false;
  }
  auto frame = body->find("frame");
  if (frame != body->end()) {
    if (!frame->is_object() || !ReadInteger(*frame, "id", &call.frame.id) ||
        !ReadBool(*frame, "main", &call.frame.main) ||
        !ReadString(*frame, "url", &call.frame.url) ||
        !ReadString(*frame, "name", &call.frame.name)) {
      return false;
    }
  }
  auto page = body->find("body");
  if (page != body->end()) {
    // Only the outer shape is checked; the body's contents pass on unexamined.
    if (!page->is_object())
      return false;
    call.body = *page;
  }
  *out = std::move(call);
  return true;
}

bool Decode(const Json& json, Reply* out) {
  const Json* body = Body(json, MessageKind::kReply);
  Reply reply;
  if (!body || !Has(*body, "id") ||
      !ReadString(*body, "id", &reply.request_id)) {
    return false;
  }
  auto answer = body->find("body");
  // Any value, null included, is taken as the reply body.
  if (answer != body->end())
    reply.body = *answer;
  *out = std::move(reply);
  return true;
}

// No field is required here: {"t": "eval"} decodes with id, frame and key at their defaults.
bool Decode(const Json& json, Eval* out) {
  const Json* body = Body(json, MessageKind::kEval);
  Eval eval;
  if (!body || !ReadInteger(*body, "id", &eval.id) ||
      !ReadInteger(*body, "frame", &eval.frame_id) ||
      !ReadString(*body, "key", &eval.key)) {
    return false;
  }
  auto ops = body->find("ops");
  if (ops != body->end()) {
    // [] passes and {} fails.
    if (!ops->is_array())
      return false;
    eval.ops = *ops;
  }
  *out = std::move(eval);
  return true;
}

// Only id is checked; a result of any type is kept, and a missing one leaves the default.
bool Decode(const Json& json, EvalResult* out) {
  const Json* body = Body(json, MessageKind::kEvalResult);
  EvalResult result;
  if (!body || !ReadInteger(*body, "id", &result.id))
    return false;
  auto value = body->find("result");
  if (value != body->end())
    result.result = *value;
  *out = std::move(result);
  return true;
}

// message is required and must decode to a non-null value, so an encoded null is refused; frame
// may be absent.
bool Decode(const Json& json, ProcessMessage* out) {
  const Json* body = Body(json, MessageKind::kProcessMessage);
  ProcessMessage message;
  if (!body || !ReadInteger(*body, "frame", &message.frame_id))
    return false;
  auto encoded = body->find("message");
  if (encoded == body->end())
    return false;
  message.message = DecodeMessage(*encoded);
  if (!message.message)
    return false;
  *out = std::move(message);
  return true;
}

// frame is required, so {"t": "released"} alone is refused.
bool Decode(const Json& json, Released* out) {
  const Json* body = Body(json, MessageKind::kReleased);
  Released released;
  if (!body || !Has(*body, "frame") ||
      !ReadInteger(*body, "frame", &released.frame_id)) {
    return false;
  }
  *out = released;
  return true;
}

}  // namespace ipc
