// The DevTools of one browser: Chromium's own front end (it ships one, at
// devtools://devtools/bundled/inspector.html) in a browser of its own.
//
// Chromium speaks to us only over its pipe and listens on no socket, so the
// front end reaches the inspected page through a WebSocket of ours that
// relays its messages to a session of that page. Nothing but that front end
// may drive the page through it: the socket listens on the loopback address
// only, at a path made of a random token that only the DevTools browser's
// address carries, takes one connection, from the front end's origin only,
// and goes away with the DevTools browser.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_DEVTOOLS_FRONT_END_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_DEVTOOLS_FRONT_END_H_

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "cdp/frontend_relay.h"
#include "include/cef_browser.h"
#include "include/cef_server.h"

namespace engine {

class DevToolsFrontEnd : public CefServerHandler {
 public:
  struct Hooks {
    // Makes the DevTools browser showing |url|, which calls |on_closed| on
    // the UI thread when it goes; UI thread.
    std::function<CefRefPtr<CefBrowser>(const std::string& url,
                                        std::function<void()> on_closed)>
        open;
    // Attaches a new session to the inspected page and hands its id (empty
    // on failure) to |done|, on any thread.
    std::function<void(std::function<void(const std::string&)> done)> attach;
    // Lets a session attach() made go.
    std::function<void(const std::string& session_id)> detach;
    // The DevTools are gone (their browser closed, or they never came);
    // UI thread.
    std::function<void()> closed;
  };

  // The front end's own address scheme and origin.
  static const char kOrigin[];

  explicit DevToolsFrontEnd(Hooks hooks);
  ~DevToolsFrontEnd() override;

  // Opens the socket; once it listens, the DevTools browser is made. False
  // when no unguessable token can be made.
  bool Start();
  // Closes the DevTools browser and the socket; the closed hook follows.
  void Close();
  // The DevTools browser went away (told by its owner); UI thread.
  void OnBrowserClosed();

  // The DevTools browser, once made; UI thread.
  CefRefPtr<CefBrowser> browser();

  // Whether |request| may become the front end's connection: the token's
  // path, the front end's origin. Exposed for tests.
  static bool IsFrontEndRequest(const std::string& url,
                                const CefRequest::HeaderMap& headers,
                                const std::string& address,
                                const std::string& token);

  // CefServerHandler, on the socket's thread:
  void OnServerCreated(CefRefPtr<CefServer> server) override;
  void OnServerDestroyed(CefRefPtr<CefServer> server) override;
  void OnClientConnected(CefRefPtr<CefServer> server,
                         int connection_id) override {}
  void OnClientDisconnected(CefRefPtr<CefServer> server,
                            int connection_id) override;
  void OnHttpRequest(CefRefPtr<CefServer> server,
                     int connection_id,
                     const CefString& client_address,
                     CefRefPtr<CefRequest> request) override;
  void OnWebSocketRequest(CefRefPtr<CefServer> server,
                          int connection_id,
                          const CefString& client_address,
                          CefRefPtr<CefRequest> request,
                          CefRefPtr<CefCallback> callback) override;
  void OnWebSocketConnected(CefRefPtr<CefServer> server,
                            int connection_id) override;
  void OnWebSocketMessage(CefRefPtr<CefServer> server,
                          int connection_id,
                          const void* data,
                          size_t data_size) override;

 private:
  // Opens the DevTools browser on the UI thread once the socket listens.
  void OpenBrowser(const std::string& address);
  // Ends the relay and lets its session go; any thread.
  void EndRelay();
  void Finish();

  std::mutex mutex_;  // guards everything below
  Hooks hooks_;       // cleared once closed, ending the cycle to the owner
  std::string token_;
  CefRefPtr<CefServer> server_;
  CefRefPtr<CefBrowser> browser_;
  bool closing_ = false;
  bool finished_ = false;
  // The front end's connection, once it asked for one (0: none yet; -1:
  // none may come any more).
  int connection_id_ = 0;
  std::shared_ptr<cdp::FrontendRelay> relay_;

  IMPLEMENT_REFCOUNTING(DevToolsFrontEnd);
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_DEVTOOLS_FRONT_END_H_
