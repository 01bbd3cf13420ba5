// The messages of the private pipe between the browser process and a
// renderer process, defined once for both ends. renderer_message_codec.h
// writes and reads them as the pipe carries them.
//
//   renderer -> browser: hi (first, proves the process), reply, eval, msg
//   browser -> renderer: hello (answers hi), call, evalr, msg, released

#ifndef KOVREL_FRAMEWORK_IPC_RENDERER_MESSAGES_H_
#define KOVREL_FRAMEWORK_IPC_RENDERER_MESSAGES_H_

#include <string>
#include <variant>

#include "include/cef_process_message.h"
#include "include/cef_values.h"
#include "ipc/page_protocol.h"

namespace ipc {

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
  PageRequest body;
};

struct Reply {
  std::string request_id;
  PageAnswer body;  // handed back to the page
};

// Page operations the renderer wants run in the document |key| of a frame.
// Id 0 wants no result; any other id is answered by an EvalResult.
struct Eval {
  int id = 0;
  int64 frame_id = 0;
  std::string key;
  PageOps ops;
};

struct EvalResult {
  int id = 0;
  PageOutcome result;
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

// What the browser sends a renderer, as its renderer takes it.
using ToRenderer =
    std::variant<Hello, Call, EvalResult, ProcessMessage, Released>;

// What a renderer sends the browser, as the browser takes it.
using FromRenderer = std::variant<Hi, Reply, Eval, ProcessMessage>;

}  // namespace ipc

#endif  // KOVREL_FRAMEWORK_IPC_RENDERER_MESSAGES_H_
