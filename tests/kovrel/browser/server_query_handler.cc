/*
 * Runs the test server page's queries on the UI thread. OnQuery checks the frame and the JSON
 * action, answers "query" at once, and keeps the callback of a "start" or "stop" in pending_ until
 * the server reports back. The nested Link receives the server's callbacks on the server thread.
 * It serves pages through ServerPageFor and reverses WebSocket messages there, and it posts
 * creation and destruction to the UI thread. The handler's destructor detaches Link, so posts that
 * arrive later find no owner and do nothing.
 */
#include "tests/kovrel/browser/server_query_handler.h"

#include <algorithm>

#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "include/cef_frame.h"
#include "include/cef_parser.h"
#include "include/cef_stream.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/query_request.h"
#include "tests/kovrel/browser/test_pages.h"
#include "tests/kovrel/browser/test_runner.h"

namespace client {

namespace {

// Queries from frames whose URL does not start with this are left to other handlers.
const char kTestUrl[] = "http://tests/server";
const char kAddress[] = "127.0.0.1";
const int kBacklog = 10;
// The port reported by "query" while no server runs.
const int kStoppedPort = 8099;
// A "start" port outside 8000..65535 is refused.
const int kMinPort = 8000;
const int kMaxPort = 65535;
// Response bodies go out in 8 KiB pieces.
const size_t kPiece = 8192;

// Reads until the stream gives nothing more; a null stream gives an empty string.
std::string ReadAll(CefRefPtr<CefStreamReader> stream) {
  std::string data;
  char buffer[4096];
  size_t read;
  while (stream && (read = stream->Read(buffer, 1, sizeof(buffer))) > 0)
    data.append(buffer, read);
  return data;
}

}  // namespace

// Joins the handler, which lives on the UI thread, and the server's thread:
// the server side only ever posts to the UI thread, where the handler may
// already be gone.
class ServerQueryHandler::Link : public CefServerHandler {
 public:
  explicit Link(ServerQueryHandler* owner) : owner_(owner) {}

  void Detach() { owner_ = nullptr; }  // UI thread

  // IsRunning is read here on the server thread and passed along. Binding the refcounted Link
  // keeps it alive until the posted task has run.
  void OnServerCreated(CefRefPtr<CefServer> server) override {
    const bool running = server->IsRunning();
    CefPostTask(TID_UI, base::Bind(&Link::CreatedOnUi, this, server, running));
  }
  void OnServerDestroyed(CefRefPtr<CefServer> server) override {
    CefPostTask(TID_UI, base::Bind(&Link::DestroyedOnUi, this));
  }
  void OnClientConnected(CefRefPtr<CefServer>, int) override {}
  void OnClientDisconnected(CefRefPtr<CefServer>, int) override {}

  void OnHttpRequest(CefRefPtr<CefServer> server,
                     int connection_id,
                     const CefString& client_address,
                     CefRefPtr<CefRequest> request) override {
    CefURLParts parts;
    std::string path;
    if (CefParseURL(request->GetURL(), parts))
      path = parts.path.ToString();
    std::string name, mime_type, data;
    CefResponse::HeaderMap headers;
    bool found = ServerPageFor(path, &name, &mime_type, &data);
    // The request dump is built from the live request, so it replaces whatever ServerPageFor found
    // and counts as found even when ServerPageFor returned false.
    if (name == "request.html") {
      data = ReadAll(test_runner::RequestDumpPage(request, headers));
      mime_type = "text/html";
      found = true;
    }
    if (!found) {
      server->SendHttp404Response(connection_id);
      return;
    }
    // The dump page's headers are copied into the server's header map type.
    CefServer::HeaderMap extra;
    for (const auto& header : headers)
      extra.insert(std::make_pair(header.first, header.second));
    server->SendHttpResponse(connection_id, 200, mime_type,
                             static_cast<int64>(data.size()), extra);
    // A 20000-byte body goes out as 8192, 8192 and 3616 bytes.
    for (size_t pos = 0; pos < data.size(); pos += kPiece) {
      server->SendRawData(connection_id, data.data() + pos,
                          std::min(kPiece, data.size() - pos));
    }
  }

  void OnWebSocketRequest(CefRefPtr<CefServer>,
                          int,
                          const CefString&,
                          CefRefPtr<CefRequest>,
                          CefRefPtr<CefCallback> callback) override {
    // Every WebSocket connection is accepted.
    callback->Continue();
  }
  void OnWebSocketConnected(CefRefPtr<CefServer>, int) override {}
  void OnWebSocketMessage(CefRefPtr<CefServer> server,
                          int connection_id,
                          const void* data,
                          size_t data_size) override {
    const char* bytes = static_cast<const char*>(data);
    std::string reversed(bytes, data_size);
    std::reverse(reversed.begin(), reversed.end());
    server->SendWebSocketMessage(connection_id, reversed.data(),
                                 reversed.size());
  }

 private:
  // If the handler is gone, a server that did start is shut down, since no page could stop it any
  // more.
  void CreatedOnUi(CefRefPtr<CefServer> server, bool running) {
    if (owner_)
      owner_->OnServerCreated(server, running);
    else if (running)
      server->Shutdown();
  }
  void DestroyedOnUi() {
    if (owner_)
      owner_->OnServerDestroyed();
  }

  ServerQueryHandler* owner_;
  IMPLEMENT_REFCOUNTING(Link);
};

// "/" gives "websocket.html". "/foo" gives "foo.html" as text/html. A dot before the last slash
// does not count, so "/a.b/c" becomes "a.b/c.html". "/x.png" takes its MIME type from the
// extension, and an unknown extension falls back to application/octet-stream.
bool ServerPageFor(const std::string& path,
                   std::string* name,
                   std::string* mime_type,
                   std::string* data) {
  *name = path.empty() || path[0] != '/' ? path : path.substr(1);
  if (name->empty())
    *name = "websocket.html";
  const size_t slash = name->rfind('/');
  const size_t dot = name->rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    *name += ".html";
    *mime_type = "text/html";
  } else {
    *mime_type = CefGetMimeType(name->substr(dot + 1));
    if (mime_type->empty())
      *mime_type = "application/octet-stream";
  }
  return test_pages::GetTestPage(*name, data);
}

ServerQueryHandler::ServerQueryHandler()
    : ServerQueryHandler(&CefServer::CreateServer) {}

// The factory can be swapped so the start path can run without a real server.
ServerQueryHandler::ServerQueryHandler(ServerFactory factory)
    : factory_(factory) {}

// Detach comes first, so server-thread posts that arrive after this never reach a destroyed
// handler.
ServerQueryHandler::~ServerQueryHandler() {
  if (link_)
    link_->Detach();
  // A server outlives no page that could stop it.
  if (server_)
    server_->Shutdown();
}

bool ServerQueryHandler::OnQuery(CefRefPtr<CefBrowser> browser,
                                 CefRefPtr<CefFrame> frame,
                                 int64 query_id,
                                 const CefString& request,
                                 bool persistent,
                                 CefRefPtr<Callback> callback) {
  const std::string url = frame->GetURL();
  if (url.compare(0, sizeof(kTestUrl) - 1, kTestUrl) != 0)
    return false;
  CefRefPtr<CefDictionaryValue> message =
      query_request::ParseJsonObject(request, callback);
  if (!message ||
      !query_request::RequireKey(message, "action", VTYPE_STRING, callback)) {
    return true;
  }
  const std::string action = message->GetString("action");
  // A start still waiting for its report counts as running, so a second start is refused.
  const bool running = server_ || starting_;
  if (action == "query") {
    CefRefPtr<CefDictionaryValue> answer = CefDictionaryValue::Create();
    answer->SetString("result", "success");
    answer->SetInt("port", server_ ? port_ : kStoppedPort);
    answer->SetString("status", server_ ? "running" : "stopped");
    callback->Success(query_request::WriteJson(answer));
  } else if (action == "start") {
    if (!query_request::RequireKey(message, "port", VTYPE_INT, callback))
      return true;
    const int port = message->GetInt("port");
    if (running) {
      callback->Failure(1, "Server is currently running");
    } else if (port < kMinPort || port > kMaxPort) {
      callback->Failure(1, "Invalid port number specified");
    } else {
      // The answer to this start comes in OnServerCreated, which clears starting_ and answers
      // pending_.
      starting_ = true;
      port_ = port;
      pending_ = callback;
      // One Link serves every start for the handler's lifetime.
      if (!link_)
        link_ = new Link(this);
      factory_(kAddress, static_cast<uint16>(port), kBacklog, link_.get());
    }
  } else if (action == "stop") {
    // Refused while no server runs or while a start or stop is still waiting for its answer.
    if (!server_ || pending_) {
      callback->Failure(1, "Server is not currently running");
    } else {
      pending_ = callback;
      server_->Shutdown();
    }
  } else {
    callback->Failure(1, "Unrecognized action: " + action);
  }
  return true;
}

void ServerQueryHandler::OnServerCreated(CefRefPtr<CefServer> server,
                                         bool running) {
  // The server has reported, so a new start may be tried even if this one failed.
  starting_ = false;
  CefRefPtr<CefDictionaryValue> answer = CefDictionaryValue::Create();
  if (running) {
    server_ = server;
    answer->SetString("result", "success");
  } else {
    LOG(WARNING) << "The test server did not start on port " << port_;
    answer->SetString("result", "failure");
    answer->SetString("message", "Server failed to start.");
  }
  if (pending_) {
    pending_->Success(query_request::WriteJson(answer));
    pending_ = nullptr;
  }
}

// Answers a pending stop once the server is gone.
void ServerQueryHandler::OnServerDestroyed() {
  // A server that failed to start was answered when it was created.
  if (!server_)
    return;
  server_ = nullptr;
  if (pending_) {
    CefRefPtr<CefDictionaryValue> answer = CefDictionaryValue::Create();
    answer->SetString("result", "success");
    pending_->Success(query_request::WriteJson(answer));
    pending_ = nullptr;
  }
}

}  // namespace client
