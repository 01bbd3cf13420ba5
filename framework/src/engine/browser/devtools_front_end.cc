#include "engine/browser/devtools_front_end.h"

#include <windows.h>

#include <bcrypt.h>

#include <cctype>

#include "engine/browser/engine_channel.h"
#include "engine/ui_task.h"
#include "include/base/cef_logging.h"

namespace engine {

namespace {

const char kFrontEndPage[] = "devtools://devtools/bundled/inspector.html";

// A token no other local process can guess; empty when the system cannot
// give random bytes (then no socket is opened at all).
std::string MakeToken() {
  unsigned char raw[32];
  if (BCryptGenRandom(nullptr, raw, sizeof(raw),
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    return std::string();
  }
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char c : raw) {
    token += kHex[c >> 4];
    token += kHex[c & 15];
  }
  return token;
}

// Compares in time independent of where the texts differ.
bool SameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size())
    return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

const char DevToolsFrontEnd::kOrigin[] = "devtools://devtools";

DevToolsFrontEnd::DevToolsFrontEnd(Hooks hooks) : hooks_(std::move(hooks)) {}

DevToolsFrontEnd::~DevToolsFrontEnd() = default;

bool DevToolsFrontEnd::IsFrontEndRequest(const std::string& url,
                                         const CefRequest::HeaderMap& headers,
                                         const std::string& address,
                                         const std::string& token) {
  if (token.empty())
    return false;
  if (!SameSecret(url, "http://" + address + "/" + token))
    return false;
  // A web page can open a WebSocket to any port; only the front end's own
  // origin is let in, and a request naming two origins is not.
  int origins = 0;
  bool front_end = false;
  for (const auto& header : headers) {
    if (Lower(header.first.ToString()) != "origin")
      continue;
    ++origins;
    front_end = header.second.ToString() == kOrigin;
  }
  return origins == 1 && front_end;
}

bool DevToolsFrontEnd::Start() {
  std::string token = MakeToken();
  if (token.empty()) {
    LOG(ERROR) << "DevTools are not opened: no random token could be made "
                  "for their connection.";
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    token_ = token;
  }
  // Port 0: the system picks a free one; the front end learns it from its
  // address. A backlog of one: only one client is ever expected.
  CefServer::CreateServer("127.0.0.1", 0, 1, this);
  return true;
}

void DevToolsFrontEnd::OnServerCreated(CefRefPtr<CefServer> server) {
  bool shut = false, failed = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    server_ = server;
    failed = !server->IsRunning();
    shut = closing_ || failed;
  }
  if (failed)
    LOG(ERROR) << "DevTools are not opened: their connection cannot listen.";
  if (shut) {
    server->Shutdown();
    CefRefPtr<DevToolsFrontEnd> self(this);
    PostTo(TID_UI, [self] { self->Finish(); });
    return;
  }
  std::string address = server->GetAddress().ToString();
  CefRefPtr<DevToolsFrontEnd> self(this);
  PostTo(TID_UI, [self, address] { self->OpenBrowser(address); });
}

void DevToolsFrontEnd::OpenBrowser(const std::string& address) {
  decltype(hooks_.open) open;
  std::string token;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!closing_) {
      open = hooks_.open;
      token = token_;
    }
  }
  CefRefPtr<CefBrowser> browser;
  CefRefPtr<DevToolsFrontEnd> self(this);
  if (open) {
    browser = open(std::string(kFrontEndPage) + "?ws=" + address + "/" + token,
                   [self] { self->OnBrowserClosed(); });
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    browser_ = browser;
  }
  if (!browser)
    Finish();
}

void DevToolsFrontEnd::OnServerDestroyed(CefRefPtr<CefServer> server) {}

void DevToolsFrontEnd::OnClientDisconnected(CefRefPtr<CefServer> server,
                                            int connection_id) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection_id != connection_id_)
      return;
    // The front end reloaded, or went: a new connection from it may come
    // while the DevTools stay open.
    connection_id_ = closing_ ? -1 : 0;
  }
  EndRelay();
}

void DevToolsFrontEnd::OnHttpRequest(CefRefPtr<CefServer> server,
                                     int connection_id,
                                     const CefString& client_address,
                                     CefRefPtr<CefRequest> request) {
  // Only the front end's WebSocket is served; nothing is listed.
  server->SendHttp404Response(connection_id);
}

void DevToolsFrontEnd::OnWebSocketRequest(CefRefPtr<CefServer> server,
                                          int connection_id,
                                          const CefString& client_address,
                                          CefRefPtr<CefRequest> request,
                                          CefRefPtr<CefCallback> callback) {
  CefRequest::HeaderMap headers;
  request->GetHeaderMap(headers);
  bool accept = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    accept = !closing_ && connection_id_ == 0 &&
             IsFrontEndRequest(request->GetURL().ToString(), headers,
                               server->GetAddress().ToString(), token_);
    if (accept)
      connection_id_ = connection_id;
  }
  CefRefPtr<CefBrowser> closing_browser;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closing_)
      closing_browser = browser_;
  }
  if (closing_browser) {
    callback->Cancel();
    CefRefPtr<CefBrowser> browser = closing_browser;
    PostTo(TID_UI, [browser] { browser->GetHost()->CloseBrowser(false); });
    return;
  }
  if (!accept) {
    LOG(WARNING) << "A connection to the DevTools socket from "
                 << client_address.ToString() << " was refused.";
    callback->Cancel();
    return;
  }
  callback->Continue();
}

void DevToolsFrontEnd::OnWebSocketConnected(CefRefPtr<CefServer> server,
                                            int connection_id) {
  cdp::RawChannel* channel = EngineChannel();
  std::function<void(std::function<void(const std::string&)>)> attach;
  std::shared_ptr<cdp::FrontendRelay> relay;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection_id != connection_id_ || closing_ || !channel)
      return;
    relay = std::make_shared<cdp::FrontendRelay>(
        channel, [server, connection_id](const std::string& text) {
          server->SendWebSocketMessage(connection_id, text.data(), text.size());
        });
    relay_ = relay;
    attach = hooks_.attach;
  }
  CefRefPtr<DevToolsFrontEnd> self(this);
  attach([self, relay, server, connection_id](const std::string& session) {
    if (session.empty()) {
      LOG(ERROR) << "DevTools cannot reach their page: no session.";
      server->CloseConnection(connection_id);
      return;
    }
    bool current;
    std::function<void(const std::string&)> detach;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      current = self->relay_ == relay;
      detach = self->hooks_.detach;
    }
    if (!current) {
      // The front end went while its session was being made.
      if (detach)
        detach(session);
      return;
    }
    relay->Start(session);
  });
}

void DevToolsFrontEnd::OnWebSocketMessage(CefRefPtr<CefServer> server,
                                          int connection_id,
                                          const void* data,
                                          size_t data_size) {
  std::shared_ptr<cdp::FrontendRelay> relay;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection_id != connection_id_)
      return;
    relay = relay_;
  }
  if (relay)
    relay->FromFrontend(std::string(static_cast<const char*>(data), data_size));
}

void DevToolsFrontEnd::EndRelay() {
  std::shared_ptr<cdp::FrontendRelay> relay;
  std::function<void(const std::string&)> detach;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    relay.swap(relay_);
    detach = hooks_.detach;
  }
  if (!relay)
    return;
  const std::string session = relay->session_id();
  relay->Close();
  if (!session.empty() && detach)
    detach(session);
}

void DevToolsFrontEnd::Close() {
  CefRefPtr<CefBrowser> browser;
  CefRefPtr<CefServer> server;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closing_)
      return;
    closing_ = true;
    browser = browser_;
    server = server_;
  }
  EndRelay();
  // The closed hook follows once the browser is gone; a browser not made
  // yet never will be, and a socket not listening yet is shut down when
  // it does.
  if (!browser) {
    if (server)
      server->Shutdown();
    return;
  }
  // A browser whose page is still being made cannot close yet; the socket
  // stays until it is gone, and the front end's knock, once its page runs,
  // asks again.
  browser->GetHost()->CloseBrowser(false);
}

void DevToolsFrontEnd::OnBrowserClosed() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    browser_ = nullptr;
  }
  Finish();
}

CefRefPtr<CefBrowser> DevToolsFrontEnd::browser() {
  std::lock_guard<std::mutex> lock(mutex_);
  return browser_;
}

void DevToolsFrontEnd::Finish() {
  CefRefPtr<CefServer> server;
  Hooks hooks;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finished_)
      return;
    finished_ = true;
    closing_ = true;
    connection_id_ = -1;
    server = server_;
  }
  EndRelay();
  if (server)
    server->Shutdown();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hooks = std::move(hooks_);
    hooks_ = Hooks();
  }
  if (hooks.closed)
    hooks.closed();
}

}  // namespace engine
