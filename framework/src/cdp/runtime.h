// Runtime domain: evaluation, script contexts, bindings and the console.

#ifndef KOVREL_FRAMEWORK_CDP_RUNTIME_H_
#define KOVREL_FRAMEWORK_CDP_RUNTIME_H_

#include <optional>
#include <string>
#include <vector>

#include "cdp/response.h"

namespace cdp {
namespace runtime {

// A value of the page, as far as this side reads it.
struct RemoteObject {
  std::string type;
  bool has_value = false;
  bool value_is_string = false;
  std::string value;  // the string itself, or the value's JSON text
  std::string unserializable_value;
  std::string description;
};
// How the console shows |object|: its value, else its unserializable
// value, else its description.
std::string Describe(const RemoteObject& object);

// |text| as a script string literal: JSON text is one, so the text never
// becomes script of its own. Invalid UTF-8 is replaced, not refused.
std::string ScriptStringLiteral(const std::string& text);

struct Enable {
  static constexpr const char kMethod[] = "Runtime.enable";
  using Result = Empty;
};

// A page that waits for its session since it was made goes on.
struct RunIfWaitingForDebugger {
  static constexpr const char kMethod[] = "Runtime.runIfWaitingForDebugger";
  using Result = Empty;
};

struct AddBinding {
  static constexpr const char kMethod[] = "Runtime.addBinding";
  using Result = Empty;
  std::string name;
};

struct EvaluateResult {
  RemoteObject result;
};
struct Evaluate {
  static constexpr const char kMethod[] = "Runtime.evaluate";
  using Result = EvaluateResult;
  std::string expression;
  std::optional<bool> return_by_value;
  std::optional<bool> silent;
  int context_id = 0;  // 0: the page's main context
  std::optional<bool> await_promise;
};

struct ExecutionContextCreated {
  static constexpr const char kMethod[] = "Runtime.executionContextCreated";
  int context_id = 0;
  bool is_default = false;
  std::string frame_id;
};
struct ExecutionContextsCleared {
  static constexpr const char kMethod[] = "Runtime.executionContextsCleared";
};
struct BindingCalled {
  static constexpr const char kMethod[] = "Runtime.bindingCalled";
  std::string name;
  std::string payload;
  int execution_context_id = -1;  // -1 when the page did not say
};
struct ConsoleApiCalled {
  static constexpr const char kMethod[] = "Runtime.consoleAPICalled";
  std::string type;  // "log", "error", "warning", …
  std::vector<RemoteObject> args;
  // The innermost call frame, when there is a stack.
  bool has_stack = false;
  std::string url;
  int line_number = 0;  // zero-based
};
struct ExceptionThrown {
  static constexpr const char kMethod[] = "Runtime.exceptionThrown";
  std::string text;
  bool has_exception = false;
  RemoteObject exception;
  std::string url;
  int line_number = 0;  // zero-based
};

Json ToJson(const Enable&);
Json ToJson(const RunIfWaitingForDebugger&);
Json ToJson(const AddBinding& command);
Json ToJson(const Evaluate& command);

bool FromJson(const Json& json, RemoteObject* object);
bool FromJson(const Json& json, EvaluateResult* result);
bool FromJson(const Json& json, ExecutionContextCreated* event);
bool FromJson(const Json& json, ExecutionContextsCleared* event);
bool FromJson(const Json& json, BindingCalled* event);
bool FromJson(const Json& json, ConsoleApiCalled* event);
bool FromJson(const Json& json, ExceptionThrown* event);

}  // namespace runtime
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_RUNTIME_H_
