// The messages of the private pipe between the browser process and a
// renderer process, defined once for both ends. Each message is one JSON
// object whose "t" field names its kind; PipeChannel frames it.
//
//   renderer -> browser: hi (first, proves the process), reply, eval, msg
//   browser -> renderer: hello (answers hi), call, evalr, msg, released
//
// Decoding refuses a message of another kind or with a field of the wrong
// type (false, never an exception): what arrives on the pipe is not trusted
// to be well formed. Fields a sender may leave out take the defaults below.

#ifndef KOVREL_FRAMEWORK_IPC_RENDERER_MESSAGES_H_
#define KOVREL_FRAMEWORK_IPC_RENDERER_MESSAGES_H_

#include <string>

#include <nlohmann/json.hpp>

#include "include/cef_process_message.h"
#include "include/cef_values.h"

namespace ipc {

using Json = nlohmann::json;

// Switches the browser process gives a renderer process it starts.
extern const char kPipeSwitch[];            // the pipe's name
extern const char kTokenSwitch[];           // the secret the hi carries
extern const char kExceptionStackSwitch[];  // frames kept of a stack

enum class MessageKind {
  kUnknown,  // not an object, no "t", or a kind neither end knows
  kHi,
  kHello,
  kCall,
  kReply,
  kEval,
  kEvalResult,
  kProcessMessage,
  kReleased,
};

// The kind of |message|, read from its "t" field alone.
MessageKind KindOf(const Json& message);
// The "t" field as sent (empty when absent), for logs.
std::string TagOf(const Json& message);

// The renderer's first word: the token it was started with.
struct Hi {
  std::string token;
};

// The browser's answer to a good hi: which browser the process serves.
struct Hello {
  int browser_id = 0;
  bool popup = false;
  CefRefPtr<CefDictionaryValue> extra;  // optional
};

// The frame a native call came from.
struct CallFrame {
  int64 id = 0;
  bool main = false;
  std::string url;
  std::string name;
};

// A native call the page made; the renderer answers it with a Reply of the
// same request id.
struct Call {
  std::string request_id;
  CallFrame frame;
  Json body = Json::object();  // the page's request, as the page wrote it
};

struct Reply {
  std::string request_id;
  Json body = Json::object();  // handed back to the page
};

// Page operations the renderer wants run in the document |key| of a frame.
// Id 0 wants no result; any other id is answered by an EvalResult.
struct Eval {
  int id = 0;
  int64 frame_id = 0;
  std::string key;
  Json ops = Json::array();
};

struct EvalResult {
  int id = 0;
  Json result;
};

// An application's process message, either way. Frame 0: the main frame.
struct ProcessMessage {
  int64 frame_id = 0;
  CefRefPtr<CefProcessMessage> message;
};

// A frame is gone; its contexts end.
struct Released {
  int64 frame_id = 0;
};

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

}  // namespace ipc

#endif  // KOVREL_FRAMEWORK_IPC_RENDERER_MESSAGES_H_
