// Clients for tests and benchmarks that use the query channel: a client
// that carries a message router as an application's does, one whose router
// answers every query with an echo, and an opener that takes every new
// window its page asks for as a popup with such a client of its own.

#ifndef KOVREL_TESTS_ENGINETESTS_QUERY_CLIENTS_H_
#define KOVREL_TESTS_ENGINETESTS_QUERY_CLIENTS_H_

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine_session.h"
#include "include/wrapper/cef_message_router.h"

namespace enginetest {

// What a QueryClient answers a query with.
enum class Echo {
  kRequest,          // the request itself
  kRequestAndFrame,  // "echo <request> from <the asking frame's URL>"
};

// A recording client with a browser-side message router whose one handler
// is a |Handler| of its own. The router is told of every message from a
// renderer, every navigation (which ends the navigating frame's queries)
// and every closing browser, as an application's client tells it.
template <class Handler>
class RouterClient : public RecordingClient {
 public:
  // |handler_args| go to the Handler's constructor.
  template <class... HandlerArgs>
  explicit RouterClient(const CefMessageRouterConfig& config,
                        HandlerArgs&&... handler_args)
      : handler_(std::forward<HandlerArgs>(handler_args)...),
        router_(CefMessageRouterBrowserSide::Create(config)) {
    router_->AddHandler(&handler_, false);
  }
  ~RouterClient() override { router_->RemoveHandler(&handler_); }

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override {
    return router_->OnProcessMessageReceived(browser, frame, source_process,
                                             message);
  }
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser,
                      CefRefPtr<CefFrame> frame,
                      CefRefPtr<CefRequest> request,
                      bool user_gesture,
                      bool is_redirect) override {
    router_->OnBeforeBrowse(browser, frame);
    return RecordingClient::OnBeforeBrowse(browser, frame, request,
                                           user_gesture, is_redirect);
  }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
    router_->OnBeforeClose(browser);
    RecordingClient::OnBeforeClose(browser);
  }

  Handler& handler() { return handler_; }
  CefRefPtr<CefMessageRouterBrowserSide> router() { return router_; }

 private:
  Handler handler_;
  CefRefPtr<CefMessageRouterBrowserSide> router_;
};

// Answers every query at once, as |echo| says.
class EchoQueryHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  explicit EchoQueryHandler(Echo echo) : echo_(echo) {}
  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64 query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override;

 private:
  const Echo echo_;
};

class QueryClient : public RouterClient<EchoQueryHandler> {
 public:
  explicit QueryClient(Echo echo = Echo::kRequest)
      : RouterClient(CefMessageRouterConfig(), echo) {}
};

// Takes every new window (popups and new tabs alike) as a popup browser
// with a QueryClient of its own, and remembers what it was offered.
class PopupOpenerClient : public QueryClient {
 public:
  explicit PopupOpenerClient(Echo popups_echo = Echo::kRequest)
      : popups_echo_(popups_echo) {}

  bool OnBeforePopup(CefRefPtr<CefBrowser> browser,
                     CefRefPtr<CefFrame> frame,
                     const CefString& target_url,
                     const CefString& target_frame_name,
                     cef_window_open_disposition_t disposition,
                     bool user_gesture,
                     const CefPopupFeatures& features,
                     CefWindowInfo& window_info,
                     CefRefPtr<CefClient>& client,
                     CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue>& extra_info,
                     bool* no_javascript_access) override;
  bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefFrame> frame,
                        const CefString& target_url,
                        cef_window_open_disposition_t disposition,
                        bool user_gesture) override;

  // The client of the |n|th window offered, once it is offered; null when
  // none is offered in time.
  CefRefPtr<QueryClient> Popup(size_t n, int timeout_ms = 20000);
  std::string Offered(size_t n);
  std::vector<CefRefPtr<QueryClient>> Popups();

 private:
  const Echo popups_echo_;
  std::mutex mutex_;
  std::vector<CefRefPtr<QueryClient>> popups_;
  std::vector<std::string> offered_;
};

}  // namespace enginetest

#endif  // KOVREL_TESTS_ENGINETESTS_QUERY_CLIENTS_H_
