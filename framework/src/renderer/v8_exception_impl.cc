/*
 * Builds exception, stack-frame and stack-trace values from plain strings and numbers;
 * FromStackText turns an Error's stack text into frames, one per "at" line.
 */
#include "renderer/v8_exception_impl.h"

#include <sstream>

namespace renderer {

V8ExceptionImpl::V8ExceptionImpl(const std::string& message,
                                 const std::string& resource,
                                 int line,
                                 int column)
    : message_(message), resource_(resource), line_(line), column_(column) {}

V8StackFrameImpl::V8StackFrameImpl(const std::string& function,
                                   const std::string& script,
                                   int line,
                                   int column)
    : function_(function), script_(script), line_(line), column_(column) {}

CefRefPtr<V8StackTraceImpl> V8StackTraceImpl::FromStackText(
    const std::string& stack,
    int limit) {
  CefRefPtr<V8StackTraceImpl> trace = new V8StackTraceImpl();
  std::istringstream lines(stack);
  std::string line;
  // Stops once |limit| frames are kept; a limit of 0 or less yields none.
  while (std::getline(lines, line) &&
         static_cast<int>(trace->frames_.size()) < limit) {
    size_t at = line.find("at ");
    // Only lines whose first non-space text is "at " count, so a heading such as "Error: boom" is
    // skipped.
    if (at == std::string::npos || line.find_first_not_of(' ') != at)
      continue;
    std::string rest = line.substr(at + 3);
    std::string function;
    std::string location = rest;
    size_t open = rest.rfind(" (");
    // "f (app.js:10:5)" splits into function "f" and location "app.js:10:5"; without the
    // parenthesised tail the whole rest is the location and the function stays empty.
    if (open != std::string::npos && !rest.empty() && rest.back() == ')') {
      function = rest.substr(0, open);
      location = rest.substr(open + 2, rest.size() - open - 3);
    }
    // url:line:column, where the url has colons of its own.
    int line_number = 0, column = 0;
    std::string script = location;
    size_t last = location.rfind(':');
    if (last != std::string::npos) {
      size_t before = location.rfind(':', last - 1);
      if (before != std::string::npos) {
        try {
          line_number = std::stoi(location.substr(before + 1, last - before - 1));
          column = std::stoi(location.substr(last + 1));
          script = location.substr(0, before);
        } catch (const std::exception&) {
        }
      }
    }
    trace->frames_.push_back(
        new V8StackFrameImpl(function, script, line_number, column));
  }
  return trace;
}

CefRefPtr<CefV8StackFrame> V8StackTraceImpl::GetFrame(int index) {
  // Out-of-range indexes give null.
  if (index < 0 || index >= GetFrameCount())
    return nullptr;
  return frames_[index];
}

}  // namespace renderer
