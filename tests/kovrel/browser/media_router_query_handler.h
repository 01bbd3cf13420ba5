#ifndef KOVREL_BROWSER_MEDIA_ROUTER_QUERY_HANDLER_H_
#define KOVREL_BROWSER_MEDIA_ROUTER_QUERY_HANDLER_H_

#include <functional>
#include <map>

#include "include/cef_media_router.h"
#include "include/cef_values.h"
#include "include/wrapper/cef_message_router.h"

namespace client {

// The media router page: {"name": "subscribe"} (persistent) opens a
// subscription that carries the router's sinks, routes, route states and
// route messages as events {"name": event, "payload": object};
// "createRoute" (with "source_urn", "sink_id"), "terminateRoute" (with
// "route_id") and "sendMessage" (with "route_id", "message") act on what the
// subscription has heard of. One subscription per browser; it ends when its
// query is cancelled. UI thread.
class MediaRouterQueryHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  typedef std::function<CefRefPtr<CefMediaRouter>(CefRefPtr<CefBrowser>)>
      RouterFor;

  // The router of the browser's request context.
  MediaRouterQueryHandler();
  explicit MediaRouterQueryHandler(RouterFor router_for);
  ~MediaRouterQueryHandler() override;

  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64 query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override;
  void OnQueryCanceled(CefRefPtr<CefBrowser> browser,
                       CefRefPtr<CefFrame> frame,
                       int64 query_id) override;

 private:
  class Subscription;

  void Subscribe(CefRefPtr<CefBrowser> browser,
                 int64 query_id,
                 bool persistent,
                 CefRefPtr<Callback> callback);
  void CreateRoute(CefRefPtr<Subscription> subscription,
                   CefRefPtr<CefDictionaryValue> message,
                   CefRefPtr<Callback> callback);

  RouterFor router_for_;
  std::map<int, CefRefPtr<Subscription>> subscriptions_;  // by browser id
  DISALLOW_COPY_AND_ASSIGN(MediaRouterQueryHandler);
};

}  // namespace client

#endif  // KOVREL_BROWSER_MEDIA_ROUTER_QUERY_HANDLER_H_
