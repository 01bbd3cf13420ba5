/*
 * Runs the renderer side of the browser connection: Run opens the pipe named on the command line,
 * greets with the token and spins the renderer loop until the channel closes. The pipe callbacks
 * only push into inbox_ under mutex_, signal arrived_ and post PumpQueued, where DispatchNext
 * takes one message at a time and Dispatch routes it by variant type. A page request opens a Call
 * on calls_ that FinishCall answers; script run through Run while a call is open goes back as that
 * answer and waits, nested, for the page to continue it.
 */
#include "renderer/renderer_runtime.h"

#include <algorithm>
#include <utility>

#include "core/context.h"
#include "core/global_command_line.h"
#include "include/base/cef_logging.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "ipc/renderer_messages.h"
#include "renderer/dom_node_impl.h"
#include "renderer/page_queries.h"
#include "renderer/v8_exception_impl.h"
#include "renderer/v8_value_impl.h"

namespace renderer {

using ipc::kExceptionStackSwitch;
using ipc::kPipeSwitch;
using ipc::kTokenSwitch;

namespace {

// Both globals are set together in Run once the channel is open and cleared together before Run
// returns.
RendererRuntime* g_runtime = nullptr;
PageLink* g_link = nullptr;

// How long the page may keep us waiting for a result it owes us.
const DWORD kPageTimeoutMs = 30000;

}  // namespace

PageLink* PageLink::Get() {
  return g_link;
}

void PageLink::Set(PageLink* link) {
  g_link = link;
}

RendererRuntime::RendererRuntime(CefRefPtr<CefApp> app) : app_(app) {
  if (app_)
    handler_ = app_->GetRenderProcessHandler();
  // An auto-reset event: each SetEvent releases one wait and resets, so DispatchNext looks at the
  // inbox again after waking instead of trusting the signal.
  arrived_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

RendererRuntime::~RendererRuntime() {
  channel_.Close();
  if (arrived_)
    CloseHandle(arrived_);
}

RendererRuntime* RendererRuntime::Get() {
  return g_runtime;
}

int RendererRuntime::Run() {
  CefRefPtr<CefCommandLine> command_line =
      CefCommandLine::GetGlobalCommandLine();
  const std::wstring pipe =
      command_line->GetSwitchValue(kPipeSwitch).ToWString();
  const std::string token =
      command_line->GetSwitchValue(kTokenSwitch).ToString();
  try {
    // A missing or non-numeric value leaves exception_stack_size_ at 0, which turns off
    // OnUncaughtException reports in HandlePageRequest.
    if (command_line->HasSwitch(kExceptionStackSwitch)) {
      exception_stack_size_ = std::stoi(
          command_line->GetSwitchValue(kExceptionStackSwitch).ToString());
    }
  } catch (const std::exception&) {
  }
  // Both the pipe name and the token are required; without either the process exits with 1 before
  // the channel is touched.
  if (pipe.empty() || token.empty()) {
    LOG(ERROR) << "This renderer process was not started by a browser "
                  "process of this application";
    return 1;
  }
  std::string error;
  if (!channel_.Open(pipe, &error)) {
    LOG(ERROR) << "Renderer: " << error;
    return 1;
  }
  // Set before Start and OnWebKitInitialized, so code reached from the handler or from dispatched
  // messages can find the runtime through Get.
  g_runtime = this;
  PageLink::Set(this);
  channel_.Start(
      [this](ipc::ToRenderer message) { OnMessage(std::move(message)); },
      [this](const std::string& reason) { OnClosed(reason); });
  channel_.Send(ipc::Hi{token});

  if (handler_)
    handler_->OnWebKitInitialized();

  // Each return from the loop is checked: quit_ set by PumpQueued ends it, and so does a closed
  // channel with an empty inbox; any other return restarts the loop.
  while (!quit_) {
    cef_core::RunRendererLoop();
    if (!quit_) {
      // Only a closed channel ends the process; a stray quit does not.
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_ && inbox_.empty())
        break;
    }
  }

  // Every remaining context is marked gone and dropped here without an OnContextReleased call.
  for (auto& entry : contexts_)
    entry.second->MarkGone();
  contexts_.clear();
  PageLink::Set(nullptr);
  g_runtime = nullptr;
  channel_.Close();
  return 0;
}

// Runs on the pipe's reader thread: it only queues under the lock, wakes a DispatchNext blocked on
// arrived_, and posts PumpQueued to do the handling on the renderer thread.
void RendererRuntime::OnMessage(ipc::ToRenderer message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inbox_.push_back(std::move(message));
  }
  SetEvent(arrived_);
  CefPostTask(TID_RENDERER,
              base::Bind(&RendererRuntime::PumpQueued, base::Unretained(this)));
}

// Also on the reader thread; it wakes the renderer the same way, so a blocked wait notices the
// close and PumpQueued can quit once the inbox is drained.
void RendererRuntime::OnClosed(const std::string& reason) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  SetEvent(arrived_);
  CefPostTask(TID_RENDERER,
              base::Bind(&RendererRuntime::PumpQueued, base::Unretained(this)));
}

void RendererRuntime::PumpQueued() {
  if (depth_ > 0 || waiting_ > 0)
    return;  // a nested wait is taking the messages itself
  // Drains without waiting; then, once the channel is closed and nothing is left,
  // OnBrowserDestroyed is reported and the loop stopped, with quit_ making that happen only once.
  while (DispatchNext(0)) {
  }
  bool done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done = closed_ && inbox_.empty();
  }
  if (done && !quit_) {
    quit_ = true;
    if (handler_ && browser_)
      handler_->OnBrowserDestroyed(browser_.get());
    cef_core::QuitRendererLoop();
  }
}

namespace {

// While the renderer waits for its page, only what the page needs answered
// (its calls) and what the wait is for (results) are taken. Process
// messages and frame news wait until the wait is over: a handler they
// reach would otherwise run nested inside the one that waits, and a page
// that keeps calling (each answer starting the next query) would nest
// without end.
bool TakenWhileWaiting(const ipc::ToRenderer& message) {
  return std::holds_alternative<ipc::Call>(message) ||
         std::holds_alternative<ipc::EvalResult>(message);
}

const char* NameOf(const ipc::ToRenderer& message) {
  // Indexed by the variant's alternative index; the static_assert catches a change in the number
  // of alternatives, but the names must still follow the variant's order.
  static const char* const kNames[] = {"greeting", "call", "result",
                                       "process message", "frame release"};
  static_assert(std::variant_size_v<ipc::ToRenderer> == 5,
                "a name for every message a renderer takes");
  return kNames[message.index()];
}

}  // namespace

// With no wait in progress the oldest message is taken; inside WaitFor only the oldest call or
// result is taken and the rest stay queued. If nothing fits, the channel is open and wait_ms is
// nonzero, it waits once on arrived_ and looks again; false means nothing was handled.
bool RendererRuntime::DispatchNext(DWORD wait_ms) {
  ipc::ToRenderer message;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    auto next = [this] {
      if (waiting_ == 0)
        return inbox_.begin();
      return std::find_if(inbox_.begin(), inbox_.end(), TakenWhileWaiting);
    };
    auto it = next();
    if (it == inbox_.end()) {
      if (closed_ || wait_ms == 0)
        return false;
      lock.unlock();
      WaitForSingleObject(arrived_, wait_ms);
      lock.lock();
      it = next();
      if (it == inbox_.end())
        return false;
    }
    message = std::move(*it);
    inbox_.erase(it);
  }
  // depth_ counts dispatches on the stack; queued document work is flushed only when the outermost
  // one returns.
  ++depth_;
  Dispatch(message);
  --depth_;
  if (depth_ == 0)
    FlushQueued();
  return true;
}

bool RendererRuntime::WaitFor(const std::function<bool()>& done,
                              DWORD timeout_ms) {
  // Handles messages in 50 ms slices until done is true, the deadline passes, or the channel is
  // closed with no call or result left; only the first case returns true. Example: a 30000 ms
  // timeout starting at tick 1000 gives deadline 31000, and a check at 31000 or later gives up.
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  ++waiting_;
  bool arrived = true;
  while (!done()) {
    {
      // Nothing more can come once the channel is closed; what is held
      // back does not end this wait.
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_ &&
          std::none_of(inbox_.begin(), inbox_.end(), TakenWhileWaiting)) {
        arrived = false;
        break;
      }
    }
    if (GetTickCount64() >= deadline) {
      arrived = false;
      break;
    }
    // The result is ignored: false only means nothing fitting arrived in the slice, and the loop
    // checks done, closure and the deadline again.
    DispatchNext(50);
  }
  // While waiting_ is above zero PumpQueued returns early and DispatchNext filters what it takes.
  --waiting_;
  if (waiting_ == 0) {
    // What was held back is handled once the stack has unwound.
    bool held;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held = !inbox_.empty();
    }
    if (held) {
      CefPostTask(TID_RENDERER, base::Bind(&RendererRuntime::PumpQueued,
                                           base::Unretained(this)));
    }
  }
  return arrived;
}

void RendererRuntime::Dispatch(const ipc::ToRenderer& message) {
  const ipc::Hello* hello = std::get_if<ipc::Hello>(&message);
  // Until a greeting has made browser_, every other message is dropped with a warning.
  if (!browser_ && !hello) {
    LOG(WARNING) << "Renderer: " << NameOf(message)
                 << " before the greeting dropped";
    return;
  }
  if (hello) {
    // The browser this process serves is named only now: the process may
    // have been started before the browser existed.
    if (browser_ || hello->browser_id <= 0) {
      LOG(ERROR) << "Renderer: unexpected greeting from the browser process";
      return;
    }
    browser_ = new RendererBrowser(hello->browser_id, hello->popup);
    if (handler_)
      handler_->OnBrowserCreated(browser_.get(), hello->extra);
    return;
  }
  if (const ipc::Call* call = std::get_if<ipc::Call>(&message)) {
    HandlePageRequest(*call);
    return;
  }
  if (const ipc::EvalResult* result = std::get_if<ipc::EvalResult>(&message)) {
    // Stored by eval id for the WaitFor in Run to pick up; a second result with the same id
    // overwrites the first.
    eval_results_[result->id] = result->result;
    return;
  }
  if (const ipc::ProcessMessage* process_message =
          std::get_if<ipc::ProcessMessage>(&message)) {
    CefRefPtr<CefFrame> frame = browser_->GetFrame(process_message->frame_id);
    // A message for an unknown frame id goes to the main frame, which is null if none has been
    // made yet.
    if (!frame)
      frame = browser_->GetMainFrame();
    bool handled = false;
    if (handler_) {
      handled = handler_->OnProcessMessageReceived(
          browser_.get(), frame, PID_BROWSER, process_message->message);
    }
    if (!handled) {
      VLOG(1) << "Renderer: nobody took the process message "
              << process_message->message->GetName().ToString();
    }
    return;
  }
  if (const ipc::Released* released = std::get_if<ipc::Released>(&message)) {
    // Matches are collected first because ReleaseContext erases from contexts_, which would
    // invalidate the loop's iterators.
    std::vector<CefRefPtr<V8ContextImpl>> gone;
    for (auto& entry : contexts_) {
      if (entry.second->frame_id() == released->frame_id)
        gone.push_back(entry.second);
    }
    for (auto& context : gone)
      ReleaseContext(context);
    // RemoveFrame leaves the main frame in place even when it is the one released.
    browser_->RemoveFrame(released->frame_id);
  }
}

void RendererRuntime::Reply(const std::string& request, ipc::PageAnswer body) {
  channel_.Send(ipc::Reply{request, std::move(body)});
}

// Routes a page request by kind: a continuation resumes a waiting Call, a context request makes a
// document's context, queries go to their sink with no reply, and function, focus and error
// requests run inside a Call that FinishCall answers.
void RendererRuntime::HandlePageRequest(const ipc::Call& message) {
  using Kind = ipc::PageRequest::Kind;
  const std::string& request = message.request_id;
  const ipc::CallFrame& frame = message.frame;
  const ipc::PageRequest& body = message.body;
  const std::string& key = body.key;
  const int64 frame_id = frame.id;

  if (body.kind == Kind::kContinue) {
    const int token = body.token;
    for (auto& call : calls_) {
      // Token and context key must both match; token 0 never matches, since a Call that is not
      // waiting holds 0. The call is only marked here; the WaitFor in Run sees continued and takes
      // the outcome.
      if (call->awaiting == token && token != 0 &&
          call->context->key() == key) {
        call->awaiting = 0;
        call->continued = true;
        call->next_request = request;
        call->result = body.outcome;
        return;
      }
    }
    // A continuation that matches no waiting call is answered Gone.
    Reply(request, ipc::PageAnswer::Gone());
    return;
  }

  if (body.kind == Kind::kContext) {
    CreateContext(request, frame, body);
    return;
  }

  const bool query =
      body.kind == Kind::kQuery || body.kind == Kind::kCancelQuery;
  auto it = contexts_.find(key);
  // A document may only use its own context.
  if (it == contexts_.end() || it->second->frame_id() != frame_id) {
    if (query) {
      // The browser has answered the page already: nothing goes back.
      LOG(WARNING) << "Renderer: refused a query of frame " << frame_id
                   << " for a document it does not hold";
      return;
    }
    Reply(request, ipc::PageAnswer::Gone());
    return;
  }
  CefRefPtr<V8ContextImpl> context = it->second;
  if (query) {
    HandlePageQuery(context, body);
    return;
  }
  CefRefPtr<CefFrame> cef_frame = context->GetFrame();

  // The Call is open while the handler runs, so script the handler runs in this context goes
  // through Run's need path and CurrentContext reports this context.
  Call* call = BeginCall(context, request);
  if (body.kind == Kind::kFunction) {
    FinishCall(CallFunction(call, body));
    return;
  }
  // Focus and error requests get an empty answer even with no handler, or for errors when
  // exception_stack_size_ is 0.
  if (body.kind == Kind::kFocus && handler_) {
    handler_->OnFocusedNodeChanged(
        browser_.get(), cef_frame,
        body.has_node ? DOMNodeImpl::FromPage(body.node) : nullptr);
  } else if (body.kind == Kind::kError && handler_ &&
             exception_stack_size_ > 0) {
    CefRefPtr<CefV8Exception> exception =
        new V8ExceptionImpl(body.message, body.url, body.line, body.column);
    handler_->OnUncaughtException(
        browser_.get(), cef_frame, context.get(), exception,
        V8StackTraceImpl::FromStackText(body.stack, exception_stack_size_)
            .get());
  }
  FinishCall(ipc::PageAnswer());
}

void RendererRuntime::HandlePageQuery(CefRefPtr<V8ContextImpl> context,
                                      const ipc::PageRequest& body) {
  PageQuerySink* sink = QuerySinkOf(body.channel);
  if (!sink) {
    LOG(WARNING) << "Renderer: a query for channel " << body.channel
                 << ", which nobody holds, dropped";
    return;
  }
  if (body.kind == ipc::PageRequest::Kind::kQuery) {
    sink->OnPageQuery(context.get(), body.query_id, body.message,
                      body.persistent);
  } else {
    sink->OnPageQueryCanceled(context.get(), body.query_id);
  }
}

RendererRuntime::Call* RendererRuntime::BeginCall(
    CefRefPtr<V8ContextImpl> context,
    const std::string& request) {
  // Each Call sits in a unique_ptr, so the pointer returned stays valid while calls_ grows with
  // nested calls.
  calls_.push_back(std::make_unique<Call>());
  Call* call = calls_.back().get();
  call->context = context;
  call->request = request;
  return call;
}

void RendererRuntime::FinishCall(ipc::PageAnswer answer) {
  // Always answers the last Call on calls_, so each BeginCall must be paired with one FinishCall
  // in nesting order; epoch_ is bumped after every answer.
  Call* call = calls_.back().get();
  // Work queued for the page runs before the page sees the answer.
  answer.ops = call->context->TakeQueued();
  Reply(call->request, std::move(answer));
  calls_.pop_back();
  ++epoch_;
}

void RendererRuntime::CreateContext(const std::string& request,
                                    const ipc::CallFrame& frame,
                                    const ipc::PageRequest& body) {
  const std::string& key = body.key;
  const int64 frame_id = frame.id;
  // A key whose length is not 32, a key already in use, or frame id 0 is refused with Gone.
  if (key.size() != 32 || contexts_.count(key) || frame_id == 0) {
    Reply(request, ipc::PageAnswer::Gone());
    return;
  }
  // A new document in a frame replaces the one before it.
  std::vector<CefRefPtr<V8ContextImpl>> replaced;
  for (auto& entry : contexts_) {
    if (entry.second->frame_id() == frame_id)
      replaced.push_back(entry.second);
  }
  for (auto& context : replaced)
    ReleaseContext(context);

  // The frame object is reused if the frame was seen before; Update refreshes its URL and name for
  // the new document.
  CefRefPtr<RendererFrame> cef_frame = browser_->FrameFor(frame_id, frame.main);
  cef_frame->Update(frame.url, frame.name);
  CefRefPtr<V8ContextImpl> context =
      new V8ContextImpl(key, browser_.get(), cef_frame.get());
  contexts_[key] = context;

  // A Call is open while OnContextCreated runs, so work the handler queues for the new context
  // travels in the reply to this request.
  BeginCall(context, request);
  if (handler_)
    handler_->OnContextCreated(browser_.get(), cef_frame.get(), context.get());
  FinishCall(ipc::PageAnswer());
}

void RendererRuntime::ReleaseContext(CefRefPtr<V8ContextImpl> context) {
  // The context leaves the map before OnContextReleased, so ContextOfFrame no longer finds it from
  // inside the handler; it is marked gone only after the handler returns.
  contexts_.erase(context->key());
  if (handler_) {
    handler_->OnContextReleased(browser_.get(), context->GetFrame(),
                                context.get());
  }
  context->MarkGone();
}

ipc::PageAnswer RendererRuntime::CallFunction(Call* call,
                                              const ipc::PageRequest& body) {
  CefRefPtr<V8ContextImpl> context = call->context;
  CefRefPtr<V8ValueImpl> function = context->FindFunction(body.function_id);
  // A function no longer found, or one without a handler, becomes a Threw answer.
  if (!function || !function->GetFunctionHandler())
    return ipc::PageAnswer::Threw("The native function is no longer available");
  CefRefPtr<CefV8Value> self =
      V8ValueImpl::FromPage(context.get(), body.self).get();
  CefV8ValueList arguments;
  for (const ipc::PageValue& argument : body.arguments)
    arguments.push_back(V8ValueImpl::FromPage(context.get(), argument).get());
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  const bool handled = function->GetFunctionHandler()->Execute(
      function->GetFunctionName(), self, arguments, retval, exception);
  // A non-empty exception string wins over the handled flag; a handled call that sets no return
  // value gives an empty answer.
  if (!exception.empty())
    return ipc::PageAnswer::Threw(exception.ToString());
  if (!handled)
    return ipc::PageAnswer::Threw("Unhandled function");
  if (!retval)
    return ipc::PageAnswer();
  return ipc::PageAnswer::Value(V8ValueImpl::ToPage(context.get(), retval));
}

void RendererRuntime::FlushQueued() {
  // Contexts with an open Call are skipped, since FinishCall sends their work with the answer; the
  // rest go out as an Eval with id 0, which no wait in Run looks for because eval ids start at 1.
  for (auto& entry : contexts_) {
    V8ContextImpl* context = entry.second.get();
    if (!context->has_queued())
      continue;
    bool blocked = false;
    for (auto& call : calls_)
      blocked |= call->context.get() == context;
    if (blocked)
      continue;  // goes with that call's answer
    channel_.Send(ipc::Eval{0, context->frame_id(), context->key(),
                            context->TakeQueued()});
  }
}

bool RendererRuntime::Run(V8ContextImpl* context,
                          const ipc::PageOps& ops,
                          ipc::PageValue* result,
                          std::string* exception) {
  // Two paths: with a Call open for this same context, the ops go back as that call's answer with
  // a fresh token and Run waits for the matching continuation; with no Call open, queued work plus
  // ops go out as an Eval with a fresh id and Run waits for its result.
  if (!context || !context->IsValid()) {
    *exception = "The document is gone";
    return false;
  }
  ipc::PageOutcome outcome;
  if (!calls_.empty()) {
    Call* call = calls_.back().get();
    // Only the innermost call's context may run script while calls are open.
    if (call->context.get() != context) {
      *exception =
          "Another document's script cannot run while this page waits for a "
          "native function";
      return false;
    }
    const int token = ++next_token_;
    ipc::PageAnswer answer;
    answer.has_need = true;
    answer.need = ops;
    answer.token = token;
    answer.ops = context->TakeQueued();
    call->awaiting = token;
    call->continued = false;
    Reply(call->request, std::move(answer));
    const bool arrived =
        WaitFor([call] { return call->continued; }, kPageTimeoutMs);
    ++epoch_;
    if (!arrived) {
      // With awaiting cleared, a late continuation carrying this token matches nothing and is
      // answered Gone.
      call->awaiting = 0;
      *exception = "The page did not answer";
      return false;
    }
    // The continuation is itself a request the page waits on, so the call's next answer goes to
    // it.
    call->request = call->next_request;
    call->continued = false;
    outcome = std::move(call->result);
  } else {
    const int id = ++next_eval_;
    ipc::PageOps all = context->TakeQueued();
    all.insert(all.end(), ops.begin(), ops.end());
    if (!channel_.Send(ipc::Eval{id, context->frame_id(), context->key(),
                                 std::move(all)})) {
      *exception = "The browser process is gone";
      return false;
    }
    const bool arrived = WaitFor(
        [this, id] { return eval_results_.count(id) > 0; }, kPageTimeoutMs);
    ++epoch_;
    if (!arrived) {
      *exception = "The page did not answer";
      return false;
    }
    outcome = std::move(eval_results_[id]);
    eval_results_.erase(id);
  }
  // Only kValue yields a result; kGone and kThrew become exception text and false.
  switch (outcome.state) {
    case ipc::PageOutcome::State::kGone:
      *exception = "The document is gone";
      return false;
    case ipc::PageOutcome::State::kThrew:
      *exception = outcome.exception;
      return false;
    case ipc::PageOutcome::State::kValue:
      break;
  }
  *result = std::move(outcome.value);
  return true;
}

CefRefPtr<V8ContextImpl> RendererRuntime::CurrentContext() {
  // The innermost entered context wins over the innermost open call; EnteredContext looks the
  // other way, preferring the outermost call, then the first entered context.
  if (!entered_.empty())
    return entered_.back();
  if (!calls_.empty())
    return calls_.back()->context;
  return nullptr;
}

CefRefPtr<V8ContextImpl> RendererRuntime::EnteredContext() {
  if (!calls_.empty())
    return calls_.front()->context;
  if (!entered_.empty())
    return entered_.front();
  return nullptr;
}

void RendererRuntime::Enter(CefRefPtr<V8ContextImpl> context) {
  entered_.push_back(context);
}

bool RendererRuntime::Exit(V8ContextImpl* context) {
  // Exit must match the last Enter; a mismatch is logged and the stack is left as it is.
  if (entered_.empty() || entered_.back().get() != context) {
    LOG(ERROR) << "Exit called for a context that is not the last entered";
    return false;
  }
  entered_.pop_back();
  return true;
}

void RendererRuntime::FlushSoon() {
  // Inside a dispatch the flush is left to DispatchNext, which flushes when the outermost dispatch
  // returns.
  if (depth_ == 0)
    FlushQueued();
}

CefRefPtr<V8ContextImpl> RendererRuntime::ContextOfFrame(int64 frame_id) {
  // Returns the first context in key order that holds this frame id, or null.
  for (auto& entry : contexts_) {
    if (entry.second->frame_id() == frame_id)
      return entry.second;
  }
  return nullptr;
}

void RendererRuntime::SendProcessMessage(int64 frame_id,
                                         CefRefPtr<CefProcessMessage> message) {
  channel_.Send(ipc::ProcessMessage{frame_id, message});
}

}  // namespace renderer
