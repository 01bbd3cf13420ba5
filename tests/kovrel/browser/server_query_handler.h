#ifndef KOVREL_BROWSER_SERVER_QUERY_HANDLER_H_
#define KOVREL_BROWSER_SERVER_QUERY_HANDLER_H_

#include <string>

#include "include/cef_server.h"
#include "include/wrapper/cef_message_router.h"

namespace client {

// The server page: {"action": "query" | "start" (with "port") | "stop"}
// controls one local HTTP and WebSocket server on 127.0.0.1 that serves the
// test origin's pages, the request dump and a WebSocket that answers each
// message reversed. Lives and answers on the UI thread; the server's own
// callbacks run on its thread.
class ServerQueryHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  // Where the pages come from and how a server is started; the defaults
  // are the test origin's pages and the framework.
  typedef void (*ServerFactory)(const CefString& address,
                                uint16 port,
                                int backlog,
                                CefRefPtr<CefServerHandler> handler);

  ServerQueryHandler();
  explicit ServerQueryHandler(ServerFactory factory);
  ~ServerQueryHandler() override;

  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64 query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override;

  // The server's reports, on the UI thread. Public for the server side.
  void OnServerCreated(CefRefPtr<CefServer> server, bool running);
  void OnServerDestroyed();

 private:
  class Link;

  ServerFactory factory_;
  CefRefPtr<Link> link_;
  CefRefPtr<CefServer> server_;
  bool starting_ = false;
  int port_ = 0;
  CefRefPtr<Callback> pending_;  // of the start or stop not yet answered
  DISALLOW_COPY_AND_ASSIGN(ServerQueryHandler);
};

// How the server answers one HTTP request for |path| (the URL's path):
// fills |mime_type| and |data| and returns true, or false for a 404.
// "request.html" is left to the caller, which has the request.
bool ServerPageFor(const std::string& path,
                   std::string* name,
                   std::string* mime_type,
                   std::string* data);

}  // namespace client

#endif  // KOVREL_BROWSER_SERVER_QUERY_HANDLER_H_
