// The page query channel: page script calls
//   window.cefQuery({request: 'text', persistent: false,
//                    onSuccess: function(response) {},
//                    onFailure: function(error_code, error_message) {}})
// which returns a request id, and window.cefQueryCancel(request_id). The
// renderer side installs those two functions in every script context and
// relays queries to the browser side, which offers each query to its
// handlers in order until one takes it and later answers it.
//
// Process messages between the two sides (names derive from the configured
// function names; with the defaults):
//
//   renderer -> browser  "cefQueryMsg"
//       0: int    context id (renderer-chosen, unique per script context)
//       1: int    request id (renderer-chosen, unique per context)
//       2: string request text
//       3: bool   persistent
//   renderer -> browser  "cefQueryCancelMsg"
//       0: int    context id
//       1: int    request id, or -1 for every query of that context (sent
//                 when the context is released)
//   browser -> renderer  "cefQueryMsg", sent to the frame the query came from
//       0: int    context id
//       1: int    request id
//       2: bool   true for success, false for failure
//       3: string response (success), or int error code (failure)
//       4: string error message (failure only)
//     A failure always ends the query. A success ends it unless it was
//     persistent; a persistent query stays open for further successes until
//     it fails or is cancelled.
//
// Queries that no handler takes fail with error code -1 and the message
// "Unhandled request". A query that is cancelled by the page, by the frame
// navigating, by the browser closing or by its renderer ending is offered
// to its handler's OnQueryCanceled and gets no further answer.

#ifndef CEF_INCLUDE_WRAPPER_CEF_MESSAGE_ROUTER_H_
#define CEF_INCLUDE_WRAPPER_CEF_MESSAGE_ROUTER_H_

#include "include/cef_base.h"

class CefBrowser;
class CefFrame;
class CefProcessMessage;
class CefV8Context;

// Both sides must be created with the same configuration.
struct CefMessageRouterConfig {
  CefMessageRouterConfig()
      : js_query_function("cefQuery"), js_cancel_function("cefQueryCancel") {}

  // Names of the functions installed on the window object.
  CefString js_query_function;
  CefString js_cancel_function;
};

// Lives in the browser process; all of it runs on the UI thread.
class CefMessageRouterBrowserSide : public virtual CefBaseRefCounted {
 public:
  // Answers one query. Usable from any thread (answers hop to the UI
  // thread) and for as long as it is held; answers after the query ended
  // are dropped.
  class Callback : public virtual CefBaseRefCounted {
   public:
    virtual void Success(const CefString& response) = 0;
    virtual void Failure(int error_code, const CefString& error_message) = 0;
  };

  // Takes queries. Not owned by the router: remove a handler before
  // deleting it.
  class Handler {
   public:
    typedef CefMessageRouterBrowserSide::Callback Callback;

    // Return true to take the query and answer it through |callback|, now
    // or later; false to let the next handler see it. |query_id| is unique
    // within the router.
    virtual bool OnQuery(CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefFrame> frame,
                         int64 query_id,
                         const CefString& request,
                         bool persistent,
                         CefRefPtr<Callback> callback) {
      return false;
    }

    // A query this handler took ended without an answer; its callback now
    // does nothing.
    virtual void OnQueryCanceled(CefRefPtr<CefBrowser> browser,
                                 CefRefPtr<CefFrame> frame,
                                 int64 query_id) {}

    virtual ~Handler() {}
  };

  static CefRefPtr<CefMessageRouterBrowserSide> Create(
      const CefMessageRouterConfig& config);

  // With |first| the handler is offered queries before the others, else
  // after them. False when |handler| is null or already added.
  virtual bool AddHandler(Handler* handler, bool first) = 0;

  // Cancels the handler's pending queries first. False when it was not
  // added.
  virtual bool RemoveHandler(Handler* handler) = 0;

  // Cancels pending queries: of |browser| (null: of every browser) taken by
  // |handler| (null: by any handler). The renderer is told, so the page's
  // callbacks are not kept waiting.
  virtual void CancelPending(CefRefPtr<CefBrowser> browser,
                             Handler* handler) = 0;

  // Pending queries, with the same filters as CancelPending.
  virtual int GetPendingCount(CefRefPtr<CefBrowser> browser,
                              Handler* handler) = 0;

  // Call from the client's matching callbacks.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) = 0;
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) = 0;
  // A navigation of |frame| ends its queries; one of the main frame ends
  // every query of the browser.
  virtual void OnBeforeBrowse(CefRefPtr<CefBrowser> browser,
                              CefRefPtr<CefFrame> frame) = 0;
  // True when |message| was one of the router's.
  virtual bool OnProcessMessageReceived(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      cef_process_id_t source_process,
      CefRefPtr<CefProcessMessage> message) = 0;
};

// Lives in each renderer process; runs on the renderer main thread.
class CefMessageRouterRendererSide : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefMessageRouterRendererSide> Create(
      const CefMessageRouterConfig& config);

  // Queries of |browser| (null: all) from |context| (null: all) still
  // waiting for an answer.
  virtual int GetPendingCount(CefRefPtr<CefBrowser> browser,
                              CefRefPtr<CefV8Context> context) = 0;

  // Installs the two page functions in the context.
  virtual void OnContextCreated(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) = 0;

  // Drops the context's queries and tells the browser side to cancel them.
  virtual void OnContextReleased(CefRefPtr<CefBrowser> browser,
                                 CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context) = 0;

  // True when |message| was one of the router's.
  virtual bool OnProcessMessageReceived(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      cef_process_id_t source_process,
      CefRefPtr<CefProcessMessage> message) = 0;
};

#endif  // CEF_INCLUDE_WRAPPER_CEF_MESSAGE_ROUTER_H_
