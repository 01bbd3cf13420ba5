// The page half of the query channel: the two window functions, the queries
// each script context is waiting on, and the answers that come back from
// the browser side. Message layout: include/wrapper/cef_message_router.h.

#include <map>
#include <string>

#include "include/base/cef_logging.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_process_message.h"
#include "include/cef_v8.h"
#include "include/wrapper/cef_message_router.h"

namespace {

// Longest request text a page may send; longer ones fail at once.
constexpr size_t kMaxRequestLength = 16u << 20;

class RendererSideRouter;

// The page functions of one context.
class RouterFunctions : public CefV8Handler {
 public:
  explicit RouterFunctions(RendererSideRouter* router) : router_(router) {}

  bool Execute(const CefString& name,
               CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval,
               CefString& exception) override;

  void Detach() { router_ = nullptr; }

 private:
  RendererSideRouter* router_;
  IMPLEMENT_REFCOUNTING(RouterFunctions);
};

class RendererSideRouter : public CefMessageRouterRendererSide {
 public:
  explicit RendererSideRouter(const CefMessageRouterConfig& config)
      : config_(config),
        query_message_(config.js_query_function.ToString() + "Msg"),
        cancel_message_(config.js_cancel_function.ToString() + "Msg") {}

  ~RendererSideRouter() override {
    for (auto& entry : contexts_)
      entry.second.functions->Detach();
  }

  int GetPendingCount(CefRefPtr<CefBrowser> browser,
                      CefRefPtr<CefV8Context> context) override {
    int count = 0;
    for (auto& entry : contexts_) {
      ContextState& state = entry.second;
      if (browser && !state.context->GetBrowser()->IsSame(browser))
        continue;
      if (context && !state.context->IsSame(context))
        continue;
      count += static_cast<int>(state.pending.size());
    }
    return count;
  }

  void OnContextCreated(CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override {
    const int id = ++next_context_id_;
    ContextState& state = contexts_[id];
    state.context = context;
    state.frame = frame;
    state.functions = new RouterFunctions(this);
    CefRefPtr<CefV8Value> window = context->GetGlobal();
    const CefV8Value::PropertyAttribute attributes =
        static_cast<CefV8Value::PropertyAttribute>(
            V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTENUM |
            V8_PROPERTY_ATTRIBUTE_DONTDELETE);
    window->SetValue(config_.js_query_function,
                     CefV8Value::CreateFunction(config_.js_query_function,
                                                state.functions),
                     attributes);
    window->SetValue(config_.js_cancel_function,
                     CefV8Value::CreateFunction(config_.js_cancel_function,
                                                state.functions),
                     attributes);
  }

  void OnContextReleased(CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override {
    const int id = ContextIdOf(context);
    if (!id)
      return;
    ContextState& state = contexts_[id];
    state.functions->Detach();
    if (!state.pending.empty()) {
      CefRefPtr<CefProcessMessage> message =
          CefProcessMessage::Create(cancel_message_);
      message->GetArgumentList()->SetInt(0, id);
      message->GetArgumentList()->SetInt(1, -1);
      frame->SendProcessMessage(PID_BROWSER, message);
    }
    contexts_.erase(id);
  }

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                cef_process_id_t source_process,
                                CefRefPtr<CefProcessMessage> message) override {
    if (!message || message->GetName().ToString() != query_message_)
      return false;
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    if (args->GetSize() < 4 || args->GetType(0) != VTYPE_INT ||
        args->GetType(1) != VTYPE_INT || args->GetType(2) != VTYPE_BOOL) {
      LOG(WARNING) << "Malformed query answer dropped";
      return true;
    }
    auto context_it = contexts_.find(args->GetInt(0));
    if (context_it == contexts_.end())
      return true;  // the page is gone; so is the query
    ContextState& state = context_it->second;
    auto query_it = state.pending.find(args->GetInt(1));
    if (query_it == state.pending.end())
      return true;
    const bool success = args->GetBool(2);
    Pending query = query_it->second;
    if (!success || !query.persistent)
      state.pending.erase(query_it);

    CefRefPtr<CefV8Context> context = state.context;
    CefV8ValueList arguments;
    CefRefPtr<CefV8Value> callback;
    if (success) {
      callback = query.on_success;
      arguments.push_back(CefV8Value::CreateString(args->GetString(3)));
    } else {
      callback = query.on_failure;
      arguments.push_back(CefV8Value::CreateInt(
          args->GetType(3) == VTYPE_INT ? args->GetInt(3) : -1));
      arguments.push_back(CefV8Value::CreateString(
          args->GetSize() > 4 ? args->GetString(4) : CefString()));
    }
    if (callback && callback->IsFunction())
      callback->ExecuteFunctionWithContext(context, nullptr, arguments);
    return true;
  }

  // From the page.
  bool Query(CefRefPtr<CefV8Value> query,
             CefRefPtr<CefV8Value>& retval,
             CefString& exception) {
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    const int context_id = ContextIdOf(context);
    if (!context_id) {
      exception = "The page's query channel is gone";
      return true;
    }
    if (!query || !query->IsObject() || query->IsArray() ||
        query->IsFunction()) {
      exception = "Invalid arguments; expecting a single object";
      return true;
    }
    CefRefPtr<CefV8Value> request = query->GetValue("request");
    if (!request || !request->IsString()) {
      exception =
          "Invalid arguments; object member \"request\" is required and must "
          "have type string";
      return true;
    }
    Pending pending;
    for (const char* name : {"onSuccess", "onFailure"}) {
      CefRefPtr<CefV8Value> callback = query->GetValue(name);
      if (callback && !callback->IsUndefined() && !callback->IsNull() &&
          !callback->IsFunction()) {
        exception = std::string("Invalid arguments; object member \"") + name +
                    "\" must have type function";
        return true;
      }
      if (callback && callback->IsFunction())
        (name[2] == 'S' ? pending.on_success : pending.on_failure) = callback;
    }
    CefRefPtr<CefV8Value> persistent = query->GetValue("persistent");
    pending.persistent = persistent && persistent->IsBool() &&
                         persistent->GetBoolValue();

    ContextState& state = contexts_[context_id];
    const int request_id = ++state.next_request_id;
    retval = CefV8Value::CreateInt(request_id);
    const CefString text = request->GetStringValue();
    if (text.length() > kMaxRequestLength) {
      if (pending.on_failure) {
        CefV8ValueList arguments = {CefV8Value::CreateInt(-1),
                                    CefV8Value::CreateString(
                                        "Request too large")};
        pending.on_failure->ExecuteFunctionWithContext(context, nullptr,
                                                       arguments);
      }
      return true;
    }
    state.pending[request_id] = pending;
    CefRefPtr<CefProcessMessage> message =
        CefProcessMessage::Create(query_message_);
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    args->SetInt(0, context_id);
    args->SetInt(1, request_id);
    args->SetString(2, text);
    args->SetBool(3, pending.persistent);
    state.frame->SendProcessMessage(PID_BROWSER, message);
    return true;
  }

  bool Cancel(CefRefPtr<CefV8Value> id,
              CefRefPtr<CefV8Value>& retval,
              CefString& exception) {
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    const int context_id = ContextIdOf(context);
    if (!id || !id->IsInt()) {
      exception = "Invalid arguments; expecting a single integer";
      return true;
    }
    bool cancelled = false;
    if (context_id) {
      ContextState& state = contexts_[context_id];
      if (state.pending.erase(id->GetIntValue())) {
        cancelled = true;
        CefRefPtr<CefProcessMessage> message =
            CefProcessMessage::Create(cancel_message_);
        message->GetArgumentList()->SetInt(0, context_id);
        message->GetArgumentList()->SetInt(1, id->GetIntValue());
        state.frame->SendProcessMessage(PID_BROWSER, message);
      }
    }
    retval = CefV8Value::CreateBool(cancelled);
    return true;
  }

  const CefMessageRouterConfig& config() const { return config_; }

 private:
  struct Pending {
    CefRefPtr<CefV8Value> on_success;
    CefRefPtr<CefV8Value> on_failure;
    bool persistent = false;
  };
  struct ContextState {
    CefRefPtr<CefV8Context> context;
    CefRefPtr<CefFrame> frame;
    CefRefPtr<RouterFunctions> functions;
    std::map<int, Pending> pending;
    int next_request_id = 0;
  };

  int ContextIdOf(CefRefPtr<CefV8Context> context) {
    if (!context)
      return 0;
    for (auto& entry : contexts_) {
      if (entry.second.context->IsSame(context))
        return entry.first;
    }
    return 0;
  }

  CefMessageRouterConfig config_;
  const std::string query_message_;
  const std::string cancel_message_;
  std::map<int, ContextState> contexts_;
  int next_context_id_ = 0;
  IMPLEMENT_REFCOUNTING(RendererSideRouter);
};

bool RouterFunctions::Execute(const CefString& name,
                              CefRefPtr<CefV8Value> object,
                              const CefV8ValueList& arguments,
                              CefRefPtr<CefV8Value>& retval,
                              CefString& exception) {
  if (!router_) {
    exception = "The page's query channel is gone";
    return true;
  }
  if (name == router_->config().js_query_function) {
    if (arguments.size() != 1) {
      exception = "Invalid arguments; expecting a single object";
      return true;
    }
    return router_->Query(arguments[0], retval, exception);
  }
  if (name == router_->config().js_cancel_function) {
    if (arguments.size() != 1) {
      exception = "Invalid arguments; expecting a single integer";
      return true;
    }
    return router_->Cancel(arguments[0], retval, exception);
  }
  return false;
}

}  // namespace

CefRefPtr<CefMessageRouterRendererSide> CefMessageRouterRendererSide::Create(
    const CefMessageRouterConfig& config) {
  if (config.js_query_function.empty() || config.js_cancel_function.empty() ||
      config.js_query_function == config.js_cancel_function) {
    LOG(ERROR) << "A query channel needs two different function names";
    return nullptr;
  }
  return new RendererSideRouter(config);
}
