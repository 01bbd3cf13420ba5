/*
 * Browser side of page queries. The renderer sends query and cancel messages, named after the
 * configured page functions. The router offers each query to its handlers in order until one takes
 * it, keeps it as pending under a new query id, and sends success or failure messages back to the
 * frame. Every router method runs on the single thread that ThreadHooks describes (the UI thread
 * when made through Create), and answers given on other threads are posted there. A query ends on
 * a non-persistent success, a failure, a cancel from the page, or when its browser, frame or
 * handler goes away. Each ending detaches its callback, so later answers are dropped.
 */
#include "wrapper/message_router_browser_side.h"

#include <mutex>

#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_process_message.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"

namespace message_router {

// Sent to the page both when a query is cancelled and when no handler takes it.
const int kCanceledErrorCode = -1;
const char kCanceledErrorMessage[] = "The query has been canceled";
const char kUnhandledErrorMessage[] = "Unhandled request";

// static
ThreadHooks ThreadHooks::UiThread() {
  ThreadHooks hooks;
  // The router thread is the CEF UI thread.
  hooks.runs_on_router_thread = [] { return CefCurrentlyOn(TID_UI); };
  hooks.post_to_router_thread = [](const base::Closure& closure) {
    CefPostTask(TID_UI, closure);
  };
  return hooks;
}

// Handed to the handler that took a query. It may be answered from any
// thread and kept after the query ended; the router decides on its own
// thread whether an answer still has a query to go to.
class QueryCallback : public CefMessageRouterBrowserSide::Callback {
 public:
  // The strong reference keeps the router alive while a handler holds this callback, until Detach
  // drops it.
  QueryCallback(CefRefPtr<BrowserSideRouter> router, int64 query_id)
      : router_(router), query_id_(query_id) {}

  void Success(const CefString& response) override {
    CefRefPtr<BrowserSideRouter> router = GetRouter();
    if (!router)
      return;
    // Off the router thread, the call reposts itself with the same arguments. The bound reference
    // keeps this callback alive until the task runs, and the router is looked up again then,
    // because the query may have ended in between.
    if (!router->hooks().runs_on_router_thread()) {
      router->hooks().post_to_router_thread(
          base::Bind(&QueryCallback::Success, this, response));
      return;
    }
    // An id that is no longer pending makes this a no-op, so answers to ended queries go nowhere.
    router->OnCallbackSuccess(query_id_, response);
  }

  void Failure(int error_code, const CefString& error_message) override {
    CefRefPtr<BrowserSideRouter> router = GetRouter();
    if (!router)
      return;
    if (!router->hooks().runs_on_router_thread()) {
      router->hooks().post_to_router_thread(
          base::Bind(&QueryCallback::Failure, this, error_code, error_message));
      return;
    }
    router->OnCallbackFailure(query_id_, error_code, error_message);
  }

  // The query ended: answers are dropped from now on, and the router is no
  // longer kept alive by a handler that holds on to this callback.
  void Detach() {
    std::lock_guard<std::mutex> lock(lock_);
    router_ = nullptr;
  }

 private:
  CefRefPtr<BrowserSideRouter> GetRouter() {
    // The lock is needed because Detach runs on the router thread while answers may arrive on any
    // thread.
    std::lock_guard<std::mutex> lock(lock_);
    return router_;
  }

  std::mutex lock_;
  CefRefPtr<BrowserSideRouter> router_;
  const int64 query_id_;

  IMPLEMENT_REFCOUNTING(QueryCallback);
  DISALLOW_COPY_AND_ASSIGN(QueryCallback);
};

// Each message name is the page function's name with "Msg" appended. For example, a query function
// named q gives messages named qMsg.
BrowserSideRouter::BrowserSideRouter(const CefMessageRouterConfig& config,
                                     ThreadHooks hooks)
    : query_message_name_(config.js_query_function.ToString() + "Msg"),
      cancel_message_name_(config.js_cancel_function.ToString() + "Msg"),
      hooks_(std::move(hooks)) {}

BrowserSideRouter::~BrowserSideRouter() {
  // Every query holds a reference to the router through its callback until
  // it ends, so none can be left here.
  DCHECK(pending_.empty());
}

// Null and duplicate handlers are refused. With first set, the handler goes to the front and is
// offered queries before all the others.
bool BrowserSideRouter::AddHandler(Handler* handler, bool first) {
  DCHECK(hooks_.runs_on_router_thread());
  if (!handler)
    return false;
  for (Handler* existing : handlers_) {
    if (existing == handler)
      return false;
  }
  if (first)
    handlers_.insert(handlers_.begin(), handler);
  else
    handlers_.push_back(handler);
  return true;
}

bool BrowserSideRouter::RemoveHandler(Handler* handler) {
  DCHECK(hooks_.runs_on_router_thread());
  for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
    if (*it == handler) {
      handlers_.erase(it);
      // The page is still there and must not wait for answers that will
      // never come.
      CancelWhere([handler](const Query& q) { return q.handler == handler; },
                  true);
      return true;
    }
  }
  return false;
}

void BrowserSideRouter::CancelPending(CefRefPtr<CefBrowser> browser,
                                      Handler* handler) {
  DCHECK(hooks_.runs_on_router_thread());
  // A null browser becomes id 0, which matches queries of every browser. A null handler matches
  // every handler. The page is sent a cancel failure for each match.
  const int browser_id = browser ? browser->GetIdentifier() : 0;
  CancelWhere(
      [browser_id, handler](const Query& q) {
        return (browser_id == 0 || q.browser_id == browser_id) &&
               (!handler || q.handler == handler);
      },
      true);
}

int BrowserSideRouter::GetPendingCount(CefRefPtr<CefBrowser> browser,
                                       Handler* handler) {
  DCHECK(hooks_.runs_on_router_thread());
  const int browser_id = browser ? browser->GetIdentifier() : 0;
  // Uses the same filters as CancelPending, but only counts.
  int count = 0;
  for (const auto& entry : pending_) {
    const Query& q = entry.second;
    if ((browser_id == 0 || q.browser_id == browser_id) &&
        (!handler || q.handler == handler)) {
      ++count;
    }
  }
  return count;
}

void BrowserSideRouter::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  DCHECK(hooks_.runs_on_router_thread());
  const int browser_id = browser->GetIdentifier();
  // The browser is closing, so the page gets no message, but the handlers are still told of the
  // cancel.
  CancelWhere(
      [browser_id](const Query& q) { return q.browser_id == browser_id; },
      false);
}

void BrowserSideRouter::OnRenderProcessTerminated(
    CefRefPtr<CefBrowser> browser) {
  DCHECK(hooks_.runs_on_router_thread());
  const int browser_id = browser->GetIdentifier();
  CancelWhere(
      [browser_id](const Query& q) { return q.browser_id == browser_id; },
      false);
}

void BrowserSideRouter::OnBeforeBrowse(CefRefPtr<CefBrowser> browser,
                                       CefRefPtr<CefFrame> frame) {
  DCHECK(hooks_.runs_on_router_thread());
  const int browser_id = browser->GetIdentifier();
  // A navigation in the main frame, or with no frame given, drops every query of the browser,
  // subframes included. A subframe navigation drops only that frame's queries.
  if (!frame || frame->IsMain()) {
    CancelWhere(
        [browser_id](const Query& q) { return q.browser_id == browser_id; },
        false);
    return;
  }
  const int64 frame_id = frame->GetIdentifier();
  CancelWhere(
      [browser_id, frame_id](const Query& q) {
        return q.browser_id == browser_id && q.frame_id == frame_id;
      },
      false);
}

bool BrowserSideRouter::OnProcessMessageReceived(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    cef_process_id_t source_process,
    CefRefPtr<CefProcessMessage> message) {
  DCHECK(hooks_.runs_on_router_thread());
  // Only messages from a renderer with one of the two names are taken. Others return false, so
  // other code may handle them.
  if (!message || source_process != PID_RENDERER)
    return false;
  const std::string name = message->GetName().ToString();
  if (name == query_message_name_)
    return OnQueryMessage(browser, frame, message);
  if (name == cancel_message_name_)
    return OnCancelMessage(browser, message);
  return false;
}

bool BrowserSideRouter::OnQueryMessage(CefRefPtr<CefBrowser> browser,
                                       CefRefPtr<CefFrame> frame,
                                       CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  // A malformed message still returns true, because its name marked it as this router's.
  if (!browser || !frame || !args || args->GetSize() != 4 ||
      args->GetType(0) != VTYPE_INT || args->GetType(1) != VTYPE_INT ||
      args->GetType(2) != VTYPE_STRING || args->GetType(3) != VTYPE_BOOL) {
    LOG(WARNING) << "Malformed page query message ignored.";
    return true;
  }
  const int context_id = args->GetInt(0);
  const int request_id = args->GetInt(1);
  const CefString request = args->GetString(2);
  const bool persistent = args->GetBool(3);

  // One id per query message. It is reused for each handler tried, and each refused attempt erases
  // it before the next handler is offered the query.
  const int64 query_id = next_query_id_++;
  // A copy, so that a handler may add or remove handlers while it runs.
  const std::vector<Handler*> handlers = handlers_;
  for (Handler* handler : handlers) {
    // Still there? An earlier handler may have removed it.
    bool present = false;
    // Each handler is checked against the live list, not the copy.
    for (Handler* h : handlers_)
      present = present || h == handler;
    if (!present)
      continue;

    Query query;
    query.browser = browser;
    query.browser_id = browser->GetIdentifier();
    query.frame = frame;
    query.frame_id = frame->GetIdentifier();
    query.context_id = context_id;
    query.request_id = request_id;
    query.persistent = persistent;
    query.handler = handler;
    // The callback holds the router, and the pending record holds the callback.
    query.callback = new QueryCallback(this, query_id);
    CefRefPtr<QueryCallback> callback = query.callback;
    // Registered before the handler runs: it may answer at once.
    pending_[query_id] = query;

    // True means the handler took the query. It stays pending until it is answered or cancelled.
    if (handler->OnQuery(browser, frame, query_id, request, persistent,
                         callback.get())) {
      return true;
    }
    // Not taken: whatever the handler did with the callback goes nowhere.
    callback->Detach();
    pending_.erase(query_id);
  }

  // No handler took it, so the page gets the cancel code with the unhandled message.
  SendFailureTo(frame, context_id, request_id, kCanceledErrorCode,
                kUnhandledErrorMessage);
  return true;
}

bool BrowserSideRouter::OnCancelMessage(CefRefPtr<CefBrowser> browser,
                                        CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  if (!browser || !args || args->GetSize() != 2 ||
      args->GetType(0) != VTYPE_INT || args->GetType(1) != VTYPE_INT) {
    LOG(WARNING) << "Malformed page query cancel message ignored.";
    return true;
  }
  const int browser_id = browser->GetIdentifier();
  const int context_id = args->GetInt(0);
  const int request_id = args->GetInt(1);
  // The page cancelled it; it expects no answer.
  CancelWhere(
      [browser_id, context_id, request_id](const Query& q) {
        // A request id of -1 cancels every query of that context.
        return q.browser_id == browser_id && q.context_id == context_id &&
               (request_id == -1 || q.request_id == request_id);
      },
      false);
  return true;
}

void BrowserSideRouter::OnCallbackSuccess(int64 query_id,
                                          const CefString& response) {
  auto it = pending_.find(query_id);
  if (it == pending_.end())
    return;
  SendSuccess(it->second, response);
  // A persistent query stays pending after success, so each further Success sends another
  // response.
  if (!it->second.persistent) {
    it->second.callback->Detach();
    pending_.erase(it);
  }
}

void BrowserSideRouter::OnCallbackFailure(int64 query_id,
                                          int error_code,
                                          const CefString& error_message) {
  auto it = pending_.find(query_id);
  if (it == pending_.end())
    return;
  // A copy is kept because the record is erased first, so the answer cannot be sent twice if
  // Failure runs again.
  Query query = it->second;
  pending_.erase(it);
  query.callback->Detach();
  SendFailure(query, error_code, error_message);
}

void BrowserSideRouter::CancelWhere(
    const std::function<bool(const Query&)>& match,
    bool notify_renderer) {
  // Taken out first: handlers told of the cancel may start or end other
  // queries.
  std::vector<std::pair<int64, Query>> canceled;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (match(it->second)) {
      canceled.push_back(*it);
      // erase returns the next position, so the loop does not step over entries it removes.
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& entry : canceled) {
    Query& query = entry.second;
    query.callback->Detach();
    if (notify_renderer) {
      SendFailure(query, kCanceledErrorCode, kCanceledErrorMessage);
    }
    // The handler is told only after the query has left pending_, so answers it gives now are
    // dropped.
    query.handler->OnQueryCanceled(query.browser, query.frame, entry.first);
  }
}

void BrowserSideRouter::SendSuccess(const Query& query,
                                    const CefString& response) {
  // When the frame is gone or no longer valid, the answer is dropped without notice.
  if (!query.frame || !query.frame->IsValid())
    return;
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create(query_message_name_);
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  args->SetInt(0, query.context_id);
  args->SetInt(1, query.request_id);
  // The renderer tells a success (true at index 2, response at 3) from a failure (false, code at
  // 3, message at 4) by this flag.
  args->SetBool(2, true);
  args->SetString(3, response);
  query.frame->SendProcessMessage(PID_RENDERER, message);
}

void BrowserSideRouter::SendFailure(const Query& query,
                                    int error_code,
                                    const CefString& error_message) {
  SendFailureTo(query.frame, query.context_id, query.request_id, error_code,
                error_message);
}

void BrowserSideRouter::SendFailureTo(CefRefPtr<CefFrame> frame,
                                      int context_id,
                                      int request_id,
                                      int error_code,
                                      const CefString& error_message) {
  if (!frame || !frame->IsValid())
    return;
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create(query_message_name_);
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  args->SetInt(0, context_id);
  args->SetInt(1, request_id);
  args->SetBool(2, false);
  args->SetInt(3, error_code);
  args->SetString(4, error_message);
  frame->SendProcessMessage(PID_RENDERER, message);
}

}  // namespace message_router

// static
CefRefPtr<CefMessageRouterBrowserSide> CefMessageRouterBrowserSide::Create(
    const CefMessageRouterConfig& config) {
  // Both message names come from these function names, so empty or equal names would give messages
  // the router could not tell apart.
  if (config.js_query_function.empty() || config.js_cancel_function.empty() ||
      config.js_query_function == config.js_cancel_function) {
    LOG(ERROR) << "Page query functions need two distinct names.";
    return nullptr;
  }
  return new message_router::BrowserSideRouter(
      config, message_router::ThreadHooks::UiThread());
}
