// The page half of the query channel: the two window functions, the queries
// each script context is waiting on, and the answers that come back from
// the browser side. Message layout: include/wrapper/cef_message_router.h.
//
// The window functions run in the page (renderer/page_queries.h): a query
// returns its number at once and reaches this router without the page
// waiting, and answers go back to the page's callbacks the same way. The
// page numbers its queries; the router takes its numbers as the query ids
// and refuses one it already holds.

#include <map>
#include <set>
#include <string>

#include "include/base/cef_logging.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_process_message.h"
#include "include/cef_v8.h"
#include "include/wrapper/cef_message_router.h"
#include "renderer/page_queries.h"

namespace {

class RendererSideRouter : public CefMessageRouterRendererSide,
                           public renderer::PageQuerySink {
 public:
  explicit RendererSideRouter(const CefMessageRouterConfig& config)
      : config_(config),
        query_message_(config.js_query_function.ToString() + "Msg"),
        cancel_message_(config.js_cancel_function.ToString() + "Msg"),
        channel_(renderer::RegisterQuerySink(this)) {}

  ~RendererSideRouter() override { renderer::UnregisterQuerySink(channel_); }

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
    if (!context || ContextIdOf(context))
      return;
    const int attributes = V8_PROPERTY_ATTRIBUTE_READONLY |
                           V8_PROPERTY_ATTRIBUTE_DONTENUM |
                           V8_PROPERTY_ATTRIBUTE_DONTDELETE;
    if (!renderer::InstallPageQueryFunctions(
            context, channel_, config_.js_query_function.ToString(),
            config_.js_cancel_function.ToString(), attributes)) {
      LOG(WARNING) << "No query functions for a context that is not a page's";
      return;
    }
    const int id = ++next_context_id_;
    ContextState& state = contexts_[id];
    state.context = context;
    state.frame = frame;
  }

  void OnContextReleased(CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override {
    const int id = ContextIdOf(context);
    if (!id)
      return;
    ContextState& state = contexts_[id];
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
    const bool keep = success && query_it->second.persistent;
    const int request_id = query_it->first;
    if (!keep)
      state.pending.erase(query_it);
    bool delivered;
    if (success) {
      delivered =
          renderer::AnswerPageQuery(state.context, channel_, request_id, true,
                                    keep, 0, args->GetString(3).ToString());
    } else {
      delivered = renderer::AnswerPageQuery(
          state.context, channel_, request_id, false, false,
          args->GetType(3) == VTYPE_INT ? args->GetInt(3) : -1,
          args->GetSize() > 4 ? args->GetString(4).ToString() : std::string());
    }
    if (!delivered)
      LOG(WARNING) << "A query answer for a page that is gone dropped";
    return true;
  }

  // renderer::PageQuerySink methods.
  void OnPageQuery(CefRefPtr<CefV8Context> context,
                   int id,
                   const std::string& request,
                   bool persistent) override {
    const int context_id = ContextIdOf(context);
    if (!context_id)
      return;  // the page's channel is gone
    ContextState& state = contexts_[context_id];
    if (id <= 0 || state.pending.count(id)) {
      LOG(WARNING) << "A query whose number is taken refused";
      return;
    }
    if (state.cancelled_early.erase(id))
      return;
    state.pending[id] = Pending{persistent};
    CefRefPtr<CefProcessMessage> message =
        CefProcessMessage::Create(query_message_);
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    args->SetInt(0, context_id);
    args->SetInt(1, id);
    args->SetString(2, request);
    args->SetBool(3, persistent);
    state.frame->SendProcessMessage(PID_BROWSER, message);
  }

  void OnPageQueryCanceled(CefRefPtr<CefV8Context> context, int id) override {
    const int context_id = ContextIdOf(context);
    if (!context_id || id <= 0)
      return;
    ContextState& state = contexts_[context_id];
    if (!state.pending.erase(id)) {
      // The page sends its query and its cancellation without waiting, and
      // the two may overtake each other: a query cancelled before it came
      // is dropped when it comes.
      if (state.cancelled_early.size() < kMaxCancelledEarly)
        state.cancelled_early.insert(id);
      return;
    }
    CefRefPtr<CefProcessMessage> message =
        CefProcessMessage::Create(cancel_message_);
    message->GetArgumentList()->SetInt(0, context_id);
    message->GetArgumentList()->SetInt(1, id);
    state.frame->SendProcessMessage(PID_BROWSER, message);
  }

 private:
  // What the router keeps of a query: the page keeps its callbacks.
  struct Pending {
    bool persistent = false;
  };
  struct ContextState {
    CefRefPtr<CefV8Context> context;
    CefRefPtr<CefFrame> frame;
    std::map<int, Pending> pending;
    std::set<int> cancelled_early;
  };
  // A page that cancels numbers it never sent cannot grow the set without
  // end.
  static constexpr size_t kMaxCancelledEarly = 1024;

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
  const int channel_;
  std::map<int, ContextState> contexts_;
  int next_context_id_ = 0;
  IMPLEMENT_REFCOUNTING(RendererSideRouter);
};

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
