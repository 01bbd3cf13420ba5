// A small HTTP/1.1 and WebSocket server for local tools and tests. Each server
// runs on a thread of its own; every handler callback arrives there.

#ifndef CEF_INCLUDE_CEF_SERVER_H_
#define CEF_INCLUDE_CEF_SERVER_H_

#include <map>

#include "include/cef_base.h"
#include "include/cef_callback.h"
#include "include/cef_request.h"
#include "include/cef_task.h"

class CefServerHandler;

// A running (or starting, or stopped) server. All methods may be called from
// any thread; work is carried out on the server's thread in call order.
// Connection ids are unique for the life of one server.
//
// Limits: a request's line and headers may take at most 64 KiB and its body
// at most 16 MiB; a WebSocket message at most 16 MiB. A request above a limit
// is answered with 431 or 413, a malformed one with 400, and the connection
// is closed either way.
class CefServer : public virtual CefBaseRefCounted {
 public:
  typedef std::multimap<CefString, CefString> HeaderMap;

  // Starts a server on |address| (an IPv4 or IPv6 literal; "127.0.0.1" and
  // "::1" listen on the loopback interface only) and |port| (1024 to 65535),
  // with |backlog| pending connections. The result comes to
  // |handler|->OnServerCreated on the new server's thread: IsRunning tells
  // whether listening succeeded. A server that failed to start is then
  // destroyed (OnServerDestroyed) without further calls.
  static void CreateServer(const CefString& address,
                           uint16 port,
                           int backlog,
                           CefRefPtr<CefServerHandler> handler);

  // Runs tasks on the server's thread; null once the server has stopped.
  virtual CefRefPtr<CefTaskRunner> GetTaskRunner() = 0;

  // Closes every connection and stops listening; OnClientDisconnected for
  // each connection and then OnServerDestroyed follow.
  virtual void Shutdown() = 0;

  virtual bool IsRunning() = 0;
  // "address:port" the server listens on (the port chosen, if 0 was asked).
  virtual CefString GetAddress() = 0;
  virtual bool HasConnection() = 0;
  virtual bool IsValidConnection(int connection_id) = 0;

  // Complete responses to an HTTP request; the connection stays open for the
  // client's next request unless it asked to close.
  virtual void SendHttp200Response(int connection_id,
                                   const CefString& content_type,
                                   const void* data,
                                   size_t data_size) = 0;
  virtual void SendHttp404Response(int connection_id) = 0;
  virtual void SendHttp500Response(int connection_id,
                                   const CefString& error_message) = 0;

  // Sends only the status line and headers; the body follows with
  // SendRawData. With |content_length| < 0 the length is unknown and the
  // connection closes after the body, once CloseConnection is called.
  virtual void SendHttpResponse(int connection_id,
                                int response_code,
                                const CefString& content_type,
                                int64 content_length,
                                const HeaderMap& extra_headers) = 0;
  virtual void SendRawData(int connection_id,
                           const void* data,
                           size_t data_size) = 0;

  // Closes after everything queued for the connection has been written.
  virtual void CloseConnection(int connection_id) = 0;

  // One text message on an accepted WebSocket connection.
  virtual void SendWebSocketMessage(int connection_id,
                                    const void* data,
                                    size_t data_size) = 0;
};

// Told about a server's life and its clients, always on the server's thread.
class CefServerHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnServerCreated(CefRefPtr<CefServer> server) = 0;
  virtual void OnServerDestroyed(CefRefPtr<CefServer> server) = 0;
  virtual void OnClientConnected(CefRefPtr<CefServer> server,
                                 int connection_id) = 0;
  virtual void OnClientDisconnected(CefRefPtr<CefServer> server,
                                    int connection_id) = 0;

  // A complete request; its body, if any, is the request's post data (one
  // bytes element). Answer with one of the Send methods.
  virtual void OnHttpRequest(CefRefPtr<CefServer> server,
                             int connection_id,
                             const CefString& client_address,
                             CefRefPtr<CefRequest> request) = 0;

  // A client asks to upgrade to WebSocket: |callback|->Continue accepts,
  // Cancel declines (the client gets 403 and the connection closes). Either
  // may come later, from any thread.
  virtual void OnWebSocketRequest(CefRefPtr<CefServer> server,
                                  int connection_id,
                                  const CefString& client_address,
                                  CefRefPtr<CefRequest> request,
                                  CefRefPtr<CefCallback> callback) = 0;
  virtual void OnWebSocketConnected(CefRefPtr<CefServer> server,
                                    int connection_id) = 0;
  // One whole message (fragments joined), text or binary.
  virtual void OnWebSocketMessage(CefRefPtr<CefServer> server,
                                  int connection_id,
                                  const void* data,
                                  size_t data_size) = 0;
};

#endif  // CEF_INCLUDE_CEF_SERVER_H_
