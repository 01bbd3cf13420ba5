// The renderer pipe's messages (renderer_messages.h) as the pipe carries
// them: each one JSON object whose "t" field names its kind.
//
// Decoding refuses a message of another kind or with a field of the wrong
// type (false, never an exception): what arrives on the pipe is not trusted
// to be well formed. Fields a sender may leave out take the defaults of the
// message structs.

#ifndef KOVREL_FRAMEWORK_IPC_RENDERER_MESSAGE_CODEC_H_
#define KOVREL_FRAMEWORK_IPC_RENDERER_MESSAGE_CODEC_H_

#include <string>

#include <nlohmann/json.hpp>

#include "ipc/renderer_messages.h"

namespace ipc {

using Json = nlohmann::json;

// The kind of |message|, read from its "t" field alone.
MessageKind KindOf(const Json& message);
// The "t" field as sent (empty when absent), for logs.
std::string TagOf(const Json& message);

Json Encode(const Hi& message);
Json Encode(const Hello& message);
Json Encode(const Call& message);
Json Encode(const Reply& message);
Json Encode(const Eval& message);
Json Encode(const EvalResult& message);
// A null process message travels as null; the receiver refuses it.
Json Encode(const ProcessMessage& message);
Json Encode(const Released& message);

// True when |json| is a well-formed message of that kind; |out| is then
// filled, and left alone otherwise.
bool Decode(const Json& json, Hi* out);
bool Decode(const Json& json, Hello* out);
bool Decode(const Json& json, Call* out);
bool Decode(const Json& json, Reply* out);
bool Decode(const Json& json, Eval* out);
bool Decode(const Json& json, EvalResult* out);
bool Decode(const Json& json, ProcessMessage* out);
bool Decode(const Json& json, Released* out);

// Any message the browser sends a renderer; false for anything else.
bool Decode(const Json& json, ToRenderer* out);
// Any message a renderer sends the browser; false for anything else.
bool Decode(const Json& json, FromRenderer* out);

}  // namespace ipc

#endif  // KOVREL_FRAMEWORK_IPC_RENDERER_MESSAGE_CODEC_H_
