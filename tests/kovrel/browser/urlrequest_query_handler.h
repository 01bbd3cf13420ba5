#ifndef KOVREL_BROWSER_URLREQUEST_QUERY_HANDLER_H_
#define KOVREL_BROWSER_URLREQUEST_QUERY_HANDLER_H_

#include <string>

#include "include/cef_urlrequest.h"
#include "include/wrapper/cef_message_router.h"

namespace client {

// The URL-request page: "URLRequestTest", a separator and a URL fetches
// that URL with a GET made on the asking frame's behalf and answers with
// the body, or Failure(network error code, its name). One request at a
// time: a new one cancels the one still running, whose query is answered
// as aborted. Lives and answers on the UI thread.
class UrlRequestQueryHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  UrlRequestQueryHandler();
  ~UrlRequestQueryHandler() override;

  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64 query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override;

  // The running request ended; |body| is what arrived of it.
  void OnRequestComplete(CefRefPtr<CefURLRequest> request,
                         const std::string& body);

 private:
  class RequestClient;

  // Stops the running request without its answer reaching the handler.
  void Forget();

  CefRefPtr<RequestClient> client_;
  CefRefPtr<CefURLRequest> request_;
  CefRefPtr<Callback> callback_;  // of the running request
  DISALLOW_COPY_AND_ASSIGN(UrlRequestQueryHandler);
};

}  // namespace client

#endif  // KOVREL_BROWSER_URLREQUEST_QUERY_HANDLER_H_
