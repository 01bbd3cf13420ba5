/*
 * Implements the CEF script-context calls for a renderer that reaches each document's script
 * through a PageLink, which the static lookups ask for the current and entered contexts. A
 * V8ContextImpl keeps the document's key, the native functions handed to the page by id, and a
 * queue of page operations that need no answer; MarkGone empties both and stops further queuing.
 * Eval sends one evaluation op through the link and wraps either the answer or the error.
 */
#include "renderer/v8_context_impl.h"

#include "include/base/cef_logging.h"
#include "renderer/page_link.h"
#include "renderer/v8_exception_impl.h"
#include "renderer/v8_value_impl.h"

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  renderer::PageLink* link = renderer::PageLink::Get();
  // Without a PageLink there is no context, so InContext then returns false.
  return link ? link->CurrentContext().get() : nullptr;
}

CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
  renderer::PageLink* link = renderer::PageLink::Get();
  return link ? link->EnteredContext().get() : nullptr;
}

bool CefV8Context::InContext() {
  return GetCurrentContext() != nullptr;
}

// An empty stack text yields no lines, so this trace always has a frame count of 0.
CefRefPtr<CefV8StackTrace> CefV8StackTrace::GetCurrent(int frame_limit) {
  // The page's stack is not visible from here while it waits for us.
  return renderer::V8StackTraceImpl::FromStackText(std::string(), frame_limit)
      .get();
}

namespace renderer {

V8ContextImpl::V8ContextImpl(const std::string& key,
                             CefRefPtr<CefBrowser> browser,
                             CefRefPtr<CefFrame> frame)
    : key_(key),
      browser_(browser),
      frame_(frame),
      frame_id_(frame ? frame->GetIdentifier() : 0) {}

V8ContextImpl::~V8ContextImpl() = default;

void V8ContextImpl::MarkGone() {
  valid_ = false;
  // Dropping the function map releases the references that kept native functions alive for the
  // page; Queue ignores ops from now on.
  functions_.clear();
  queued_.clear();
}

int V8ContextImpl::AddFunction(CefRefPtr<V8ValueImpl> function) {
  PageLink* link = PageLink::Get();
  static int local_ids = 0;
  // Ids come from the link when one exists, else from a counter shared by all contexts that starts
  // at 1.
  const int id = link ? link->NextFunctionId() : ++local_ids;
  functions_[id] = function;
  return id;
}

CefRefPtr<V8ValueImpl> V8ContextImpl::FindFunction(int id) const {
  auto it = functions_.find(id);
  return it == functions_.end() ? nullptr : it->second;
}

void V8ContextImpl::Queue(ipc::PageOp op) {
  if (valid_)
    queued_.push_back(std::move(op));
}

ipc::PageOps V8ContextImpl::TakeQueued() {
  ipc::PageOps ops;
  // Swapping leaves the queue empty, so each op is taken once.
  ops.swap(queued_);
  return ops;
}

CefRefPtr<CefV8Value> V8ContextImpl::GetGlobal() {
  // The window is the page's object 0; nothing of it is known here.
  ipc::PageValue window = ipc::PageValue::Reference(0);
  window.from_page = true;
  // Each call builds a fresh proxy for page object 0, so compare globals with IsSame rather than
  // by pointer.
  CefRefPtr<V8ValueImpl> global = V8ValueImpl::FromPage(this, window);
  return global.get();
}

bool V8ContextImpl::Enter() {
  PageLink* link = PageLink::Get();
  if (!link || !valid_)
    return false;
  link->Enter(this);
  return true;
}

bool V8ContextImpl::Exit() {
  PageLink* link = PageLink::Get();
  return link && link->Exit(this);
}

bool V8ContextImpl::IsSame(CefRefPtr<CefV8Context> that) {
  // Contexts count as the same when their keys match, even as distinct objects.
  return that && static_cast<V8ContextImpl*>(that.get())->key_ == key_;
}

bool V8ContextImpl::Eval(const CefString& code,
                         const CefString& script_url,
                         int start_line,
                         CefRefPtr<CefV8Value>& retval,
                         CefRefPtr<CefV8Exception>& exception) {
  PageLink* link = PageLink::Get();
  if (!link || !valid_) {
    exception = new V8ExceptionImpl("The document is gone");
    return false;
  }
  std::string text = code.ToString();
  // E.g. code "1+1" with url "a.js" becomes "1+1\n//# sourceURL=a.js"; start_line is not sent and
  // only labels a failure.
  if (!script_url.empty())
    text += "\n//# sourceURL=" + script_url.ToString();
  ipc::PageOp op;
  op.verb = ipc::PageOp::Verb::kEval;
  op.code = text;
  ipc::PageValue result;
  std::string error;
  if (!link->Run(this, {op}, &result, &error)) {
    exception = new V8ExceptionImpl(error, script_url.ToString(), start_line);
    return false;
  }
  retval = V8ValueImpl::FromPage(this, result).get();
  return true;
}

}  // namespace renderer
