#include "renderer/renderer_runtime.h"

#include <algorithm>

#include "core/context.h"
#include "core/global_command_line.h"
#include "devtools/json_fields.h"
#include "include/base/cef_logging.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "ipc/renderer_messages.h"
#include "renderer/dom_node_impl.h"
#include "renderer/v8_exception_impl.h"
#include "renderer/v8_value_impl.h"

namespace renderer {

using Json = nlohmann::json;
using ipc::kExceptionStackSwitch;
using ipc::kPipeSwitch;
using ipc::kTokenSwitch;

namespace {

RendererRuntime* g_runtime = nullptr;
PageLink* g_link = nullptr;

// How long the page may keep us waiting for a result it owes us.
const DWORD kPageTimeoutMs = 30000;

using devtools::StringField;

std::string ExceptionText(const Json& x) {
  if (x.is_object())
    return StringField(x, "m");
  return x.is_string() ? x.get<std::string>() : std::string("exception");
}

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
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine();
  const std::wstring pipe = command_line->GetSwitchValue(kPipeSwitch).ToWString();
  const std::string token = command_line->GetSwitchValue(kTokenSwitch).ToString();
  try {
    if (command_line->HasSwitch(kExceptionStackSwitch)) {
      exception_stack_size_ = std::stoi(
          command_line->GetSwitchValue(kExceptionStackSwitch).ToString());
    }
  } catch (const std::exception&) {
  }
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
  g_runtime = this;
  PageLink::Set(this);
  channel_.Start([this](Json message) { OnMessage(std::move(message)); },
                 [this](const std::string& reason) { OnClosed(reason); });
  channel_.Send(ipc::Encode(ipc::Hi{token}));

  if (handler_)
    handler_->OnWebKitInitialized();

  while (!quit_) {
    cef_core::RunRendererLoop();
    if (!quit_) {
      // Only a closed channel ends the process; a stray quit does not.
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_ && inbox_.empty())
        break;
    }
  }

  for (auto& entry : contexts_)
    entry.second->MarkGone();
  contexts_.clear();
  PageLink::Set(nullptr);
  g_runtime = nullptr;
  channel_.Close();
  return 0;
}

void RendererRuntime::OnMessage(Json message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inbox_.push_back(std::move(message));
  }
  SetEvent(arrived_);
  CefPostTask(TID_RENDERER,
              base::Bind(&RendererRuntime::PumpQueued, base::Unretained(this)));
}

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
bool TakenWhileWaiting(const Json& message) {
  const ipc::MessageKind kind = ipc::KindOf(message);
  return kind == ipc::MessageKind::kCall ||
         kind == ipc::MessageKind::kEvalResult;
}

}  // namespace

bool RendererRuntime::DispatchNext(DWORD wait_ms) {
  Json message;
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
  ++depth_;
  Dispatch(message);
  --depth_;
  if (depth_ == 0)
    FlushQueued();
  return true;
}

bool RendererRuntime::WaitFor(const std::function<bool()>& done,
                              DWORD timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  ++waiting_;
  bool arrived = true;
  while (!done()) {
    {
      // Nothing more can come once the channel is closed; what is held
      // back does not end this wait.
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_ && std::none_of(inbox_.begin(), inbox_.end(),
                                  TakenWhileWaiting)) {
        arrived = false;
        break;
      }
    }
    if (GetTickCount64() >= deadline) {
      arrived = false;
      break;
    }
    DispatchNext(50);
  }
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

void RendererRuntime::Dispatch(const Json& message) {
  const ipc::MessageKind kind = ipc::KindOf(message);
  if (!browser_ && kind != ipc::MessageKind::kHello) {
    LOG(WARNING) << "Renderer: " << ipc::TagOf(message)
                 << " before the greeting dropped";
    return;
  }
  switch (kind) {
    case ipc::MessageKind::kCall: {
      ipc::Call call;
      if (ipc::Decode(message, &call)) {
        HandlePageRequest(call);
        return;
      }
      break;
    }
    case ipc::MessageKind::kEvalResult: {
      ipc::EvalResult result;
      if (ipc::Decode(message, &result)) {
        eval_results_[result.id] = std::move(result.result);
        return;
      }
      break;
    }
    case ipc::MessageKind::kProcessMessage: {
      ipc::ProcessMessage process_message;
      if (!ipc::Decode(message, &process_message)) {
        LOG(WARNING) << "Renderer: malformed process message dropped";
        return;
      }
      CefRefPtr<CefFrame> frame = browser_->GetFrame(process_message.frame_id);
      if (!frame)
        frame = browser_->GetMainFrame();
      bool handled = false;
      if (handler_) {
        handled = handler_->OnProcessMessageReceived(
            browser_.get(), frame, PID_BROWSER, process_message.message);
      }
      if (!handled) {
        VLOG(1) << "Renderer: nobody took the process message "
                << process_message.message->GetName().ToString();
      }
      return;
    }
    case ipc::MessageKind::kHello: {
      ipc::Hello hello;
      // The browser this process serves is named only now: the process may
      // have been started before the browser existed.
      if (!ipc::Decode(message, &hello) || browser_ || hello.browser_id <= 0) {
        LOG(ERROR) << "Renderer: unexpected greeting from the browser process";
        return;
      }
      browser_ = new RendererBrowser(hello.browser_id, hello.popup);
      if (handler_)
        handler_->OnBrowserCreated(browser_.get(), hello.extra);
      return;
    }
    case ipc::MessageKind::kReleased: {
      ipc::Released released;
      if (ipc::Decode(message, &released)) {
        std::vector<CefRefPtr<V8ContextImpl>> gone;
        for (auto& entry : contexts_) {
          if (entry.second->frame_id() == released.frame_id)
            gone.push_back(entry.second);
        }
        for (auto& context : gone)
          ReleaseContext(context);
        browser_->RemoveFrame(released.frame_id);
        return;
      }
      break;
    }
    default:
      LOG(WARNING) << "Renderer: unknown message " << ipc::TagOf(message);
      return;
  }
  LOG(WARNING) << "Renderer: malformed " << ipc::TagOf(message)
               << " message dropped";
}

void RendererRuntime::Reply(const std::string& request, Json body) {
  channel_.Send(ipc::Encode(ipc::Reply{request, std::move(body)}));
}

void RendererRuntime::HandlePageRequest(const ipc::Call& message) {
  const std::string& request = message.request_id;
  const ipc::CallFrame& frame = message.frame;
  const Json& body = message.body;
  const std::string kind = StringField(body, "k");
  const std::string key = StringField(body, "c");
  const int64 frame_id = frame.id;

  if (kind == "cont") {
    const int token = body.value("of", 0);
    for (auto& call : calls_) {
      if (call->awaiting == token && token != 0 &&
          call->context->key() == key) {
        call->awaiting = 0;
        call->continued = true;
        call->next_request = request;
        call->result = body.value("r", Json::object());
        return;
      }
    }
    Reply(request, {{"gone", true}});
    return;
  }

  if (kind == "ctx") {
    CreateContext(request, frame, body);
    return;
  }

  auto it = contexts_.find(key);
  // A document may only use its own context.
  if (it == contexts_.end() || it->second->frame_id() != frame_id) {
    Reply(request, {{"gone", true}});
    return;
  }
  CefRefPtr<V8ContextImpl> context = it->second;
  CefRefPtr<CefFrame> cef_frame = context->GetFrame();

  Call* call = BeginCall(context, request);
  if (kind == "fn") {
    FinishCall(CallFunction(call, body));
    return;
  }
  if (kind == "focus" && handler_) {
    handler_->OnFocusedNodeChanged(browser_.get(), cef_frame,
                                   DOMNodeImpl::FromPage(body.value("n", Json())));
  } else if (kind == "error" && handler_ && exception_stack_size_ > 0) {
    CefRefPtr<CefV8Exception> exception = new V8ExceptionImpl(
        StringField(body, "m"), StringField(body, "u"), body.value("l", 0),
        body.value("col", 0));
    handler_->OnUncaughtException(
        browser_.get(), cef_frame, context.get(), exception,
        V8StackTraceImpl::FromStackText(StringField(body, "st"),
                                        exception_stack_size_)
            .get());
  }
  FinishCall(Json::object());
}

RendererRuntime::Call* RendererRuntime::BeginCall(
    CefRefPtr<V8ContextImpl> context,
    const std::string& request) {
  calls_.push_back(std::make_unique<Call>());
  Call* call = calls_.back().get();
  call->context = context;
  call->request = request;
  return call;
}

void RendererRuntime::FinishCall(Json answer) {
  Call* call = calls_.back().get();
  // Work queued for the page runs before the page sees the answer.
  Json ops = call->context->TakeQueued();
  if (!ops.empty())
    answer["ops"] = ops;
  Reply(call->request, std::move(answer));
  calls_.pop_back();
  ++epoch_;
}

void RendererRuntime::CreateContext(const std::string& request,
                                    const ipc::CallFrame& frame,
                                    const Json& body) {
  const std::string key = StringField(body, "c");
  const int64 frame_id = frame.id;
  if (key.size() != 32 || contexts_.count(key) || frame_id == 0) {
    Reply(request, {{"gone", true}});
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

  CefRefPtr<RendererFrame> cef_frame = browser_->FrameFor(frame_id, frame.main);
  cef_frame->Update(frame.url, frame.name);
  CefRefPtr<V8ContextImpl> context =
      new V8ContextImpl(key, browser_.get(), cef_frame.get());
  contexts_[key] = context;

  BeginCall(context, request);
  if (handler_)
    handler_->OnContextCreated(browser_.get(), cef_frame.get(), context.get());
  FinishCall(Json::object());
}

void RendererRuntime::ReleaseContext(CefRefPtr<V8ContextImpl> context) {
  contexts_.erase(context->key());
  if (handler_) {
    handler_->OnContextReleased(browser_.get(), context->GetFrame(),
                                context.get());
  }
  context->MarkGone();
}

Json RendererRuntime::CallFunction(Call* call, const Json& body) {
  CefRefPtr<V8ContextImpl> context = call->context;
  CefRefPtr<V8ValueImpl> function = context->FindFunction(body.value("f", 0));
  if (!function || !function->GetFunctionHandler())
    return {{"x", "The native function is no longer available"}};
  CefRefPtr<CefV8Value> self =
      V8ValueImpl::FromPage(context.get(), body.value("t", Json())).get();
  CefV8ValueList arguments;
  const Json args = body.value("a", Json::array());
  if (args.is_array()) {
    for (const Json& argument : args)
      arguments.push_back(V8ValueImpl::FromPage(context.get(), argument).get());
  }
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  const bool handled = function->GetFunctionHandler()->Execute(
      function->GetFunctionName(), self, arguments, retval, exception);
  if (!exception.empty())
    return {{"x", exception.ToString()}};
  if (!handled)
    return {{"x", "Unhandled function"}};
  if (!retval)
    return Json::object();
  return {{"v", V8ValueImpl::ToPage(context.get(), retval)}};
}

void RendererRuntime::FlushQueued() {
  for (auto& entry : contexts_) {
    V8ContextImpl* context = entry.second.get();
    if (!context->has_queued())
      continue;
    bool blocked = false;
    for (auto& call : calls_)
      blocked |= call->context.get() == context;
    if (blocked)
      continue;  // goes with that call's answer
    channel_.Send(ipc::Encode(ipc::Eval{0, context->frame_id(), context->key(),
                                        context->TakeQueued()}));
  }
}

bool RendererRuntime::Run(V8ContextImpl* context,
                          const Json& ops,
                          Json* result,
                          std::string* exception) {
  if (!context || !context->IsValid()) {
    *exception = "The document is gone";
    return false;
  }
  Json outcome;
  if (!calls_.empty()) {
    Call* call = calls_.back().get();
    if (call->context.get() != context) {
      *exception =
          "Another document's script cannot run while this page waits for a "
          "native function";
      return false;
    }
    const int token = ++next_token_;
    Json answer = {{"need", ops}, {"token", token}};
    Json queued = context->TakeQueued();
    if (!queued.empty())
      answer["ops"] = queued;
    call->awaiting = token;
    call->continued = false;
    Reply(call->request, std::move(answer));
    const bool arrived = WaitFor([call] { return call->continued; },
                                 kPageTimeoutMs);
    ++epoch_;
    if (!arrived) {
      call->awaiting = 0;
      *exception = "The page did not answer";
      return false;
    }
    call->request = call->next_request;
    call->continued = false;
    outcome = call->result;
  } else {
    const int id = ++next_eval_;
    Json all = context->TakeQueued();
    for (const Json& op : ops)
      all.push_back(op);
    if (!channel_.Send(ipc::Encode(
            ipc::Eval{id, context->frame_id(), context->key(), all}))) {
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
    outcome = eval_results_[id];
    eval_results_.erase(id);
  }
  if (!outcome.is_object() || outcome.value("gone", false)) {
    *exception = "The document is gone";
    return false;
  }
  if (outcome.contains("x")) {
    *exception = ExceptionText(outcome["x"]);
    return false;
  }
  *result = outcome.value("v", Json::array({"u"}));
  return true;
}

CefRefPtr<V8ContextImpl> RendererRuntime::CurrentContext() {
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
  if (entered_.empty() || entered_.back().get() != context) {
    LOG(ERROR) << "Exit called for a context that is not the last entered";
    return false;
  }
  entered_.pop_back();
  return true;
}

CefRefPtr<V8ContextImpl> RendererRuntime::ContextOfFrame(int64 frame_id) {
  for (auto& entry : contexts_) {
    if (entry.second->frame_id() == frame_id)
      return entry.second;
  }
  return nullptr;
}

void RendererRuntime::SendProcessMessage(int64 frame_id,
                                         CefRefPtr<CefProcessMessage> message) {
  channel_.Send(ipc::Encode(ipc::ProcessMessage{frame_id, message}));
}

}  // namespace renderer
