#ifndef FRAMEWORK_SRC_WRAPPER_MESSAGE_ROUTER_BROWSER_SIDE_H_
#define FRAMEWORK_SRC_WRAPPER_MESSAGE_ROUTER_BROWSER_SIDE_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "include/base/cef_callback.h"
#include "include/wrapper/cef_message_router.h"

namespace message_router {

// Error code and texts of the failures the router itself sends.
extern const int kCanceledErrorCode;
extern const char kCanceledErrorMessage[];
extern const char kUnhandledErrorMessage[];

// Where the router runs: the UI thread in the application. Tests give their
// own thread so that the router can be driven without the framework.
struct ThreadHooks {
  std::function<bool()> runs_on_router_thread;
  std::function<void(const base::Closure&)> post_to_router_thread;

  // The framework's UI thread.
  static ThreadHooks UiThread();
};

class QueryCallback;

class BrowserSideRouter : public CefMessageRouterBrowserSide {
 public:
  BrowserSideRouter(const CefMessageRouterConfig& config, ThreadHooks hooks);

  bool AddHandler(Handler* handler, bool first) override;
  bool RemoveHandler(Handler* handler) override;
  void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) override;
  int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeBrowse(CefRefPtr<CefBrowser> browser,
                      CefRefPtr<CefFrame> frame) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                cef_process_id_t source_process,
                                CefRefPtr<CefProcessMessage> message) override;

  // Called by QueryCallback on the router's thread.
  void OnCallbackSuccess(int64 query_id, const CefString& response);
  void OnCallbackFailure(int64 query_id,
                         int error_code,
                         const CefString& error_message);

  const ThreadHooks& hooks() const { return hooks_; }

 private:
  ~BrowserSideRouter() override;

  struct Query {
    CefRefPtr<CefBrowser> browser;
    int browser_id = 0;
    CefRefPtr<CefFrame> frame;
    int64 frame_id = 0;
    int context_id = 0;
    int request_id = 0;
    bool persistent = false;
    Handler* handler = nullptr;
    CefRefPtr<QueryCallback> callback;
  };

  bool OnQueryMessage(CefRefPtr<CefBrowser> browser,
                      CefRefPtr<CefFrame> frame,
                      CefRefPtr<CefProcessMessage> message);
  bool OnCancelMessage(CefRefPtr<CefBrowser> browser,
                       CefRefPtr<CefProcessMessage> message);

  // Ends every pending query that |match| selects: each handler hears
  // OnQueryCanceled and, with |notify_renderer|, the page gets a failure.
  void CancelWhere(const std::function<bool(const Query&)>& match,
                   bool notify_renderer);

  void SendSuccess(const Query& query, const CefString& response);
  void SendFailure(const Query& query,
                   int error_code,
                   const CefString& error_message);
  void SendFailureTo(CefRefPtr<CefFrame> frame,
                     int context_id,
                     int request_id,
                     int error_code,
                     const CefString& error_message);

  const std::string query_message_name_;
  const std::string cancel_message_name_;
  const ThreadHooks hooks_;

  std::vector<Handler*> handlers_;
  std::map<int64, Query> pending_;
  int64 next_query_id_ = 1;

  IMPLEMENT_REFCOUNTING(BrowserSideRouter);
  DISALLOW_COPY_AND_ASSIGN(BrowserSideRouter);
};

}  // namespace message_router

#endif  // FRAMEWORK_SRC_WRAPPER_MESSAGE_ROUTER_BROWSER_SIDE_H_
