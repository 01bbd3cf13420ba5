/*
 * Converts the renderer pipe's messages to and from JSON objects tagged by "t". Each Decode checks
 * the kind through Body, reads fields into a local struct with the wire readers, and assigns |out|
 * only once every check has passed. Page payloads go through the page protocol codec, and
 * dictionaries and process messages through the value codec. The two variant Decodes admit only
 * the kinds of their direction.
 */
#include "ipc/renderer_message_codec.h"

#include <utility>

#include "ipc/page_protocol_codec.h"
#include "ipc/value_codec.h"
#include "ipc/wire_fields.h"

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

using wire::Has;
using wire::ReadBool;
using wire::ReadInteger;
using wire::ReadString;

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

// extra is written only when set; Decode reads an absent key as no dictionary.
Json Encode(const Hello& message) {
  Json json = {{"t", kHelloTag},
               {"browser", message.browser_id},
               {"popup", message.popup}};
  if (message.extra)
    json["extra"] = EncodeDictionary(message.extra);
  return json;
}

// The frame always goes as a nested object, even when its fields hold their defaults.
Json Encode(const Call& message) {
  return {{"t", kCallTag},
          {"id", message.request_id},
          {"frame",
           {{"id", message.frame.id},
            {"main", message.frame.main},
            {"url", message.frame.url},
            {"name", message.frame.name}}},
          {"body", EncodePageRequest(message.body)}};
}

Json Encode(const Reply& message) {
  return {{"t", kReplyTag},
          {"id", message.request_id},
          {"body", EncodePageAnswer(message.body)}};
}

Json Encode(const Eval& message) {
  return {{"t", kEvalTag},
          {"id", message.id},
          {"frame", message.frame_id},
          {"key", message.key},
          {"ops", EncodePageOps(message.ops)}};
}

Json Encode(const EvalResult& message) {
  return {{"t", kEvalResultTag},
          {"id", message.id},
          {"result", EncodePageOutcome(message.result)}};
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

// Only id is required. A present frame must be an object with correctly typed fields, and a
// present body must decode as a page request.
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
  if (page != body->end() && !DecodePageRequest(*page, &call.body))
    return false;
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
  if (answer != body->end() && !DecodePageAnswer(*answer, &reply.body))
    return false;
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
  if (ops != body->end() && !DecodePageOps(*ops, &eval.ops))
    return false;
  *out = std::move(eval);
  return true;
}

bool Decode(const Json& json, EvalResult* out) {
  const Json* body = Body(json, MessageKind::kEvalResult);
  EvalResult result;
  if (!body || !ReadInteger(*body, "id", &result.id))
    return false;
  // No result, or none that can be read: the document is gone.
  auto value = body->find("result");
  // A missing result is passed as null, so DecodePageOutcome treats an absent result and an
  // unreadable one alike.
  result.result = DecodePageOutcome(value != body->end() ? *value : Json());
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

namespace {

// Decodes into a concrete struct first, so |out| keeps its old value on failure.
template <typename Message, typename Variant>
bool DecodeInto(const Json& json, Variant* out) {
  Message message;
  if (!Decode(json, &message))
    return false;
  *out = std::move(message);
  return true;
}

}  // namespace

// A Hi or Eval is refused here even when well formed.
bool Decode(const Json& json, ToRenderer* out) {
  switch (KindOf(json)) {
    case MessageKind::kHello:
      return DecodeInto<Hello>(json, out);
    case MessageKind::kCall:
      return DecodeInto<Call>(json, out);
    case MessageKind::kEvalResult:
      return DecodeInto<EvalResult>(json, out);
    case MessageKind::kProcessMessage:
      return DecodeInto<ProcessMessage>(json, out);
    case MessageKind::kReleased:
      return DecodeInto<Released>(json, out);
    default:
      return false;
  }
}

// ProcessMessage is the one kind allowed in both directions.
bool Decode(const Json& json, FromRenderer* out) {
  switch (KindOf(json)) {
    case MessageKind::kHi:
      return DecodeInto<Hi>(json, out);
    case MessageKind::kReply:
      return DecodeInto<Reply>(json, out);
    case MessageKind::kEval:
      return DecodeInto<Eval>(json, out);
    case MessageKind::kProcessMessage:
      return DecodeInto<ProcessMessage>(json, out);
    default:
      return false;
  }
}

}  // namespace ipc
