// Script exceptions and stack traces as the renderer process reports them.

#ifndef KOVREL_FRAMEWORK_RENDERER_V8_EXCEPTION_IMPL_H_
#define KOVREL_FRAMEWORK_RENDERER_V8_EXCEPTION_IMPL_H_

#include <string>
#include <vector>

#include "include/cef_v8.h"

namespace renderer {

// Carries a message and optionally a resource name, line and column.
class V8ExceptionImpl : public CefV8Exception {
 public:
  V8ExceptionImpl(const std::string& message,
                  const std::string& resource = std::string(),
                  int line = 0,
                  int column = 0);

  CefString GetMessage() override { return message_; }
  // The source line is always empty and both character positions always 0.
  CefString GetSourceLine() override { return CefString(); }
  CefString GetScriptResourceName() override { return resource_; }
  int GetLineNumber() override { return line_; }
  int GetStartPosition() override { return 0; }
  int GetEndPosition() override { return 0; }
  // Start and end column are the same single column.
  int GetStartColumn() override { return column_; }
  int GetEndColumn() override { return column_; }

 private:
  std::string message_;
  std::string resource_;
  int line_;
  int column_;
  IMPLEMENT_REFCOUNTING(V8ExceptionImpl);
};

// One parsed frame: function name, script and position.
class V8StackFrameImpl : public CefV8StackFrame {
 public:
  V8StackFrameImpl(const std::string& function,
                   const std::string& script,
                   int line,
                   int column);
  // Frames never become invalid.
  bool IsValid() override { return true; }
  CefString GetScriptName() override { return script_; }
  // Both name getters return the same script text, taken from the stack line's location.
  CefString GetScriptNameOrSourceURL() override { return script_; }
  CefString GetFunctionName() override { return function_; }
  int GetLineNumber() override { return line_; }
  int GetColumn() override { return column_; }
  // Always false, whatever the frame was.
  bool IsEval() override { return false; }
  bool IsConstructor() override { return false; }

 private:
  std::string function_;
  std::string script_;
  int line_;
  int column_;
  IMPLEMENT_REFCOUNTING(V8StackFrameImpl);
};

// Holds frames in the order their lines appeared in the stack text.
class V8StackTraceImpl : public CefV8StackTrace {
 public:
  // From an Error's stack text ("    at f (url:line:column)" lines), at
  // most |limit| frames.
  static CefRefPtr<V8StackTraceImpl> FromStackText(const std::string& stack,
                                                   int limit);

  bool IsValid() override { return true; }
  int GetFrameCount() override { return static_cast<int>(frames_.size()); }
  CefRefPtr<CefV8StackFrame> GetFrame(int index) override;

 private:
  std::vector<CefRefPtr<CefV8StackFrame>> frames_;
  IMPLEMENT_REFCOUNTING(V8StackTraceImpl);
};

}  // namespace renderer

#endif  // KOVREL_FRAMEWORK_RENDERER_V8_EXCEPTION_IMPL_H_
