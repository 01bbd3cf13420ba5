// select() watches every connection at once; Winsock's default set of 64
// sockets would cap the clients far below what a local tool may see.
#define FD_SETSIZE 1024

#include "server/server_impl.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <vector>

#include "include/base/cef_logging.h"
#include "resources/request_impl.h"

namespace cef_server {

namespace {

// When the limit is reached, the listening socket is left out of select, and new clients wait in
// the backlog.
const size_t kMaxClients = 900;  // below FD_SETSIZE, with room to spare
// How long a connection whose output is done waits for the client to close before it is dropped.
const int kDrainSeconds = 2;
// The largest amount read from one client in a single round of the loop.
const size_t kReadSize = 64 * 1024;

// Set only for the life of ThreadMain, so OnServerThread is true only on that thread.
thread_local ServerImpl* t_current_server = nullptr;

class FunctionTask : public CefTask {
 public:
  explicit FunctionTask(std::function<void()> work) : work_(std::move(work)) {}
  // Swapping the function out releases its captures once it has run, and a second Execute does
  // nothing.
  void Execute() override {
    std::function<void()> work;
    work.swap(work_);
    if (work)
      work();
  }

 private:
  std::function<void()> work_;
  IMPLEMENT_REFCOUNTING(FunctionTask);
};

class ServerTaskRunner : public CefTaskRunner {
 public:
  explicit ServerTaskRunner(CefRefPtr<ServerImpl> server) : server_(server) {}

  bool IsSame(CefRefPtr<CefTaskRunner> that) override {
    ServerTaskRunner* other = dynamic_cast<ServerTaskRunner*>(that.get());
    return other && other->server_ == server_;
  }
  bool BelongsToCurrentThread() override { return server_->OnServerThread(); }
  // The server's thread is none of CEF's named threads.
  bool BelongsToThread(CefThreadId) override { return false; }
  bool PostTask(CefRefPtr<CefTask> task) override {
    return server_->PostTask(task, 0);
  }
  bool PostDelayedTask(CefRefPtr<CefTask> task, int64 delay_ms) override {
    return server_->PostTask(task, delay_ms);
  }

 private:
  CefRefPtr<ServerImpl> server_;
  IMPLEMENT_REFCOUNTING(ServerTaskRunner);
};

class WebSocketAnswer : public CefCallback {
 public:
  WebSocketAnswer(CefRefPtr<ServerImpl> server, int connection_id)
      : server_(server), connection_id_(connection_id) {}

  void Continue() override { Answer(true); }
  void Cancel() override { Answer(false); }

 private:
  void Answer(bool accept) {
    // Only the first Continue or Cancel counts, whichever thread it comes from.
    if (answered_.exchange(true))
      return;
    CefRefPtr<ServerImpl> server = server_;
    const int id = connection_id_;
    // This is the case when the handler answers from inside OnWebSocketRequest, so the upgrade
    // completes before the request parser returns.
    if (server->OnServerThread()) {
      server->AnswerWebSocketRequest(id, accept);
      return;
    }
    server->PostTask(new FunctionTask([server, id, accept]() {
                       server->AnswerWebSocketRequest(id, accept);
                     }),
                     0);
  }

  CefRefPtr<ServerImpl> server_;
  const int connection_id_;
  std::atomic<bool> answered_{false};
  IMPLEMENT_REFCOUNTING(WebSocketAnswer);
};

// Returns the address in numeric form, or an empty string if the conversion fails.
std::string NumericHost(const sockaddr* address, int length) {
  char host[NI_MAXHOST] = {0};
  if (getnameinfo(address, length, host, sizeof(host), nullptr, 0,
                  NI_NUMERICHOST) != 0) {
    return std::string();
  }
  return host;
}

// Every socket is made non-blocking, so that recv, send and accept give WSAEWOULDBLOCK instead of
// stalling the loop.
void SetNonBlocking(SOCKET socket) {
  u_long on = 1;
  ioctlsocket(socket, FIONBIO, &on);
}

}  // namespace

ServerImpl::ServerImpl(const std::string& address,
                       uint16 port,
                       int backlog,
                       CefRefPtr<CefServerHandler> handler,
                       const ServerLimits& limits)
    : address_(address),
      requested_port_(port),
      backlog_(backlog),
      limits_(limits),
      handler_(handler) {}

ServerImpl::~ServerImpl() = default;

void ServerImpl::Start() {
  // The thread holds this reference, which keeps the server alive until ThreadMain returns even
  // after callers drop theirs.
  CefRefPtr<ServerImpl> self(this);
  std::thread([self]() { self->ThreadMain(); }).detach();
}

bool ServerImpl::OnServerThread() const {
  return t_current_server == this;
}

// Wake makes select return so the loop recomputes its timeout and runs whatever is due.
bool ServerImpl::PostTask(CefRefPtr<CefTask> task, int64 delay_ms) {
  if (!task || !queue_.Push(task, delay_ms))
    return false;
  Wake();
  return true;
}

void ServerImpl::Wake() {
  // A datagram to ourselves ends the select() of the server's thread.
  const char byte = 0;
  // The socket is loaded once; before OpenWakeSocket and after ThreadMain closes it, this is
  // INVALID_SOCKET and nothing is sent.
  const SOCKET s = wake_socket_;
  if (s != INVALID_SOCKET)
    send(s, &byte, 1, 0);
}

CefRefPtr<CefTaskRunner> ServerImpl::GetTaskRunner() {
  // Once ThreadMain has closed the queue, no new runner is handed out.
  if (queue_.IsClosed())
    return nullptr;
  return new ServerTaskRunner(this);
}

void ServerImpl::Shutdown() {
  // RunLoop and RunDueTasks both check this flag; Wake cuts short a select that may have no
  // timeout.
  stopping_ = true;
  Wake();
}

bool ServerImpl::IsRunning() {
  return running_;
}

CefString ServerImpl::GetAddress() {
  // Empty whenever the server is not running.
  return running_ ? bound_address_ : std::string();
}

bool ServerImpl::HasConnection() {
  // A draining client still counts here until DropClient removes it.
  std::lock_guard<std::mutex> lock(ids_lock_);
  return !connection_ids_.empty();
}

bool ServerImpl::IsValidConnection(int connection_id) {
  std::lock_guard<std::mutex> lock(ids_lock_);
  return connection_ids_.count(connection_id) != 0;
}

void ServerImpl::WithConnection(int connection_id,
                                std::function<void(ServerConnection*)> work) {
  // Off the server's thread, the call posts itself to run there with the same arguments.
  if (!OnServerThread()) {
    CefRefPtr<ServerImpl> self(this);
    PostTask(new FunctionTask([self, connection_id, work]() {
               self->WithConnection(connection_id, work);
             }),
             0);
    return;
  }
  auto it = clients_.find(connection_id);
  // Unknown ids and draining clients are ignored without a word, since their output is already
  // complete.
  if (it == clients_.end() || it->second.draining)
    return;
  work(it->second.connection.get());
}

void ServerImpl::SendHttp200Response(int connection_id,
                                     const CefString& content_type,
                                     const void* data,
                                     size_t data_size) {
  const std::string type = content_type.ToString();
  // The bytes are copied here because the work may run later on the server's thread; null data
  // gives an empty body.
  const std::string body(static_cast<const char*>(data), data ? data_size : 0);
  WithConnection(connection_id, [type, body](ServerConnection* connection) {
    connection->SendHttpBody(200, type, body);
  });
}

void ServerImpl::SendHttp404Response(int connection_id) {
  WithConnection(connection_id, [](ServerConnection* connection) {
    connection->SendHttpBody(404, "text/plain", "Not Found\n");
  });
}

void ServerImpl::SendHttp500Response(int connection_id,
                                     const CefString& error_message) {
  const std::string message = error_message.ToString();
  WithConnection(connection_id, [message](ServerConnection* connection) {
    // The message becomes the body as it is, with nothing added after it.
    connection->SendHttpBody(500, "text/plain", message);
  });
}

void ServerImpl::SendHttpResponse(int connection_id,
                                  int response_code,
                                  const CefString& content_type,
                                  int64 content_length,
                                  const HeaderMap& extra_headers) {
  // Everything is converted to standard strings before the work is queued.
  std::multimap<std::string, std::string> extra;
  for (const auto& header : extra_headers)
    extra.emplace(header.first.ToString(), header.second.ToString());
  const std::string type = content_type.ToString();
  WithConnection(connection_id, [=](ServerConnection* connection) {
    connection->SendHttpResponse(response_code, type, content_length, extra);
  });
}

void ServerImpl::SendRawData(int connection_id,
                             const void* data,
                             size_t data_size) {
  if (!data || data_size == 0)
    return;
  const std::string bytes(static_cast<const char*>(data), data_size);
  WithConnection(connection_id, [bytes](ServerConnection* connection) {
    connection->SendRaw(bytes.data(), bytes.size());
  });
}

void ServerImpl::CloseConnection(int connection_id) {
  WithConnection(connection_id,
                 [](ServerConnection* connection) { connection->Close(); });
}

void ServerImpl::SendWebSocketMessage(int connection_id,
                                      const void* data,
                                      size_t data_size) {
  // Null data sends an empty text message.
  const std::string bytes(static_cast<const char*>(data), data ? data_size : 0);
  WithConnection(connection_id, [bytes](ServerConnection* connection) {
    connection->SendWebSocketMessage(bytes.data(), bytes.size());
  });
}

void ServerImpl::AnswerWebSocketRequest(int connection_id, bool accept) {
  // Both calls do nothing unless the connection is still waiting on an upgrade.
  WithConnection(connection_id, [accept](ServerConnection* connection) {
    if (accept)
      connection->AcceptWebSocket();
    else
      connection->DeclineWebSocket();
  });
}

CefRefPtr<CefRequest> ServerImpl::MakeRequest(
    const HttpRequestMessage& message) {
  CefRefPtr<CefRequestImpl> request = new CefRequestImpl();
  request->SetURL("http://" + bound_address_ + message.target);
  request->SetMethod(message.method);
  CefRequest::HeaderMap headers;
  for (const auto& header : message.headers)
    headers.insert(std::make_pair(header.first, header.second));
  request->SetHeaderMap(headers);
  // A body is attached as post data only when it has bytes.
  if (!message.body.empty()) {
    CefRefPtr<CefPostData> post_data = CefPostData::Create();
    CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
    element->SetToBytes(message.body.size(), message.body.data());
    post_data->AddElement(element);
    request->SetPostData(post_data);
  }
  request->SetReadOnly(true);
  return request.get();
}

void ServerImpl::OnHttpRequest(ServerConnection* connection,
                               const HttpRequestMessage& request) {
  handler_->OnHttpRequest(this, connection->id(), connection->client_address(),
                          MakeRequest(request));
}

void ServerImpl::OnWebSocketRequest(ServerConnection* connection,
                                    const HttpRequestMessage& request) {
  // The callback holds a reference to the server, so it can still be answered after this call
  // returns.
  handler_->OnWebSocketRequest(
      this, connection->id(), connection->client_address(),
      MakeRequest(request), new WebSocketAnswer(this, connection->id()));
}

void ServerImpl::OnWebSocketConnected(ServerConnection* connection) {
  handler_->OnWebSocketConnected(this, connection->id());
}

void ServerImpl::OnWebSocketMessage(ServerConnection* connection,
                                    const std::string& message) {
  handler_->OnWebSocketMessage(this, connection->id(), message.data(),
                               message.size());
}

void ServerImpl::ThreadMain() {
  t_current_server = this;
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  std::string error;
  // Listen is tried only if the wake socket opened; a failed wake socket leaves the error empty,
  // so nothing is logged.
  const bool listening = OpenWakeSocket() && Listen(&error);
  if (!listening && !error.empty())
    LOG(ERROR) << "Server on " << address_ << ":" << requested_port_
               << " did not start: " << error;
  running_ = listening;
  // Called whether or not listening succeeded; the handler learns the outcome from IsRunning.
  handler_->OnServerCreated(this);
  // A Shutdown made during OnServerCreated skips the loop entirely.
  if (running_ && !stopping_)
    RunLoop();
  // Each client still open gets its OnClientDisconnected before the server is destroyed.
  CloseAll();
  running_ = false;
  queue_.Close();
  if (listen_socket_ != INVALID_SOCKET)
    closesocket(listen_socket_);
  listen_socket_ = INVALID_SOCKET;
  // After the exchange, a Wake from another thread reads INVALID_SOCKET and sends nothing.
  const SOCKET wake = wake_socket_.exchange(INVALID_SOCKET);
  if (wake != INVALID_SOCKET)
    closesocket(wake);
  handler_->OnServerDestroyed(this);
  // The handler is released here, on its thread, not wherever the last
  // reference to the server happens to go.
  handler_ = nullptr;
  WSACleanup();
  t_current_server = nullptr;
}

bool ServerImpl::OpenWakeSocket() {
  // A UDP socket bound to a loopback port that the system picks, then connected to itself, so that
  // each send arrives on its own receive side.
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET)
    return false;
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(local);
  if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
      connect(s, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
    closesocket(s);
    return false;
  }
  // Non-blocking, so that the drain loop in RunLoop stops once the datagrams run out.
  SetNonBlocking(s);
  wake_socket_ = s;
  return true;
}

bool ServerImpl::Listen(std::string* error) {
  // Ports 1 to 1023 are refused; 0 lets the system choose, and bound_address_ then reports the
  // chosen port.
  if (requested_port_ != 0 && requested_port_ < 1024) {
    *error = "port " + std::to_string(requested_port_) + " is reserved";
    return false;
  }
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  // A literal only: a name would make the listening interface depend on
  // what a resolver answers.
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  addrinfo* found = nullptr;
  if (address_.empty() ||
      getaddrinfo(address_.c_str(), std::to_string(requested_port_).c_str(),
                  &hints, &found) != 0 ||
      !found) {
    *error = "\"" + address_ + "\" is not an IP address";
    return false;
  }
  // Only the first address that getaddrinfo returns is used.
  SOCKET s = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  if (s == INVALID_SOCKET) {
    freeaddrinfo(found);
    *error = "no socket (" + std::to_string(WSAGetLastError()) + ")";
    return false;
  }
  // No other program may take over the port while we listen on it.
  BOOL exclusive = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
             reinterpret_cast<const char*>(&exclusive), sizeof(exclusive));
  // The backlog is clamped: 0 becomes 1, and anything above SOMAXCONN becomes SOMAXCONN.
  const int backlog = std::max(1, std::min(backlog_, SOMAXCONN));
  if (bind(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0 ||
      listen(s, backlog) != 0) {
    *error = "cannot listen (" + std::to_string(WSAGetLastError()) + ")";
    freeaddrinfo(found);
    closesocket(s);
    return false;
  }
  freeaddrinfo(found);
  sockaddr_storage bound = {};
  int length = sizeof(bound);
  // Read back so that a port of 0 shows as the one actually bound.
  getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length);
  const std::string host =
      NumericHost(reinterpret_cast<sockaddr*>(&bound), length);
  const uint16 port =
      ntohs(bound.ss_family == AF_INET6
                ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  // IPv6 hosts are bracketed, as in "[::1]:9222", so the result can go straight into a URL.
  bound_address_ = (bound.ss_family == AF_INET6 ? "[" + host + "]" : host) +
                   ":" + std::to_string(port);
  SetNonBlocking(s);
  listen_socket_ = s;
  return true;
}

void ServerImpl::RunDueTasks() {
  // A task may call Shutdown, and the remaining due tasks then wait.
  while (!stopping_) {
    CefRefPtr<CefTask> task = queue_.PopDue(cef_core::TaskQueue::Clock::now());
    if (!task)
      return;
    task->Execute();
  }
}

void ServerImpl::RunLoop() {
  typedef std::chrono::steady_clock Clock;
  while (!stopping_) {
    RunDueTasks();
    if (stopping_)
      break;

    fd_set readable, writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    const SOCKET wake = wake_socket_;
    FD_SET(wake, &readable);
    // Without the listening socket in the set, no accept happens in this round.
    if (clients_.size() < kMaxClients)
      FD_SET(listen_socket_, &readable);
    // This is the maximum when no task is waiting; drain deadlines can only bring the wake-up
    // earlier.
    Clock::time_point wake_at = queue_.NextRunTime();
    for (auto& entry : clients_) {
      Client& client = entry.second;
      FD_SET(client.socket, &readable);
      if (!client.connection->output().empty())
        FD_SET(client.socket, &writable);
      if (client.draining)
        wake_at = std::min<Clock::time_point>(wake_at, client.drain_deadline);
    }
    timeval timeout = {};
    timeval* wait = nullptr;
    // With no deadline, select gets a null timeout and waits until a socket or Wake stirs it. For
    // example, 1500 ms left gives tv_sec 1 and tv_usec 500000.
    if (wake_at != Clock::time_point::max()) {
      const auto ms = std::max<int64_t>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(wake_at -
                                                                   Clock::now())
                 .count());
      timeout.tv_sec = static_cast<long>(ms / 1000);
      timeout.tv_usec = static_cast<long>((ms % 1000) * 1000);
      wait = &timeout;
    }
    // Winsock ignores the first argument of select, so 0 is enough.
    if (select(0, &readable, &writable, nullptr, wait) == SOCKET_ERROR) {
      LOG(ERROR) << "Server select failed: " << WSAGetLastError();
      break;
    }

    // Every queued datagram is read, so that the wake socket does not stay readable and spin the
    // loop.
    if (FD_ISSET(wake, &readable)) {
      char drain[256];
      while (recv(wake, drain, sizeof(drain), 0) > 0) {
      }
    }
    if (FD_ISSET(listen_socket_, &readable))
      AcceptClient();

    // The ids are copied first because reading or writing can drop a client and erase it from the
    // map.
    std::vector<int> ids;
    for (auto& entry : clients_)
      ids.push_back(entry.first);
    const Clock::time_point now = Clock::now();
    for (int id : ids) {
      auto it = clients_.find(id);
      if (it == clients_.end())
        continue;
      Client& client = it->second;
      if (FD_ISSET(client.socket, &readable))
        ReadClient(&client);
      // Checked again because ReadClient may have dropped the client, which leaves the reference
      // dangling.
      if (clients_.count(id) && !client.connection->output().empty())
        WriteClient(&client);
      if (!clients_.count(id))
        continue;
      // A client that has not closed by the deadline is dropped.
      if (client.draining && now >= client.drain_deadline) {
        DropClient(id);
      } else if (!client.draining && client.connection->Finished()) {
        // Our side is done; the client may still be sending.
        shutdown(client.socket, SD_SEND);
        client.draining = true;
        client.drain_deadline = now + std::chrono::seconds(kDrainSeconds);
      }
    }
  }
}

// A failed accept, including WSAEWOULDBLOCK, is ignored until the next round.
void ServerImpl::AcceptClient() {
  sockaddr_storage peer = {};
  int length = sizeof(peer);
  SOCKET s =
      accept(listen_socket_, reinterpret_cast<sockaddr*>(&peer), &length);
  if (s == INVALID_SOCKET)
    return;
  SetNonBlocking(s);
  // Each connection gets the next id in order.
  const int id = next_connection_id_++;
  Client& client = clients_[id];
  client.socket = s;
  client.connection.reset(new ServerConnection(
      id, NumericHost(reinterpret_cast<sockaddr*>(&peer), length), limits_,
      this));
  {
    // The id is recorded before the handler call, so IsValidConnection is already true inside
    // OnClientConnected.
    std::lock_guard<std::mutex> lock(ids_lock_);
    connection_ids_.insert(id);
  }
  handler_->OnClientConnected(this, id);
}

void ServerImpl::ReadClient(Client* client) {
  const int id = client->connection->id();
  std::vector<char> buffer(kReadSize);
  const int received =
      recv(client->socket, buffer.data(), static_cast<int>(buffer.size()), 0);
  // A return of 0 is the client's orderly close; any error other than WSAEWOULDBLOCK counts the
  // same way.
  if (received == 0 || (received < 0 && WSAGetLastError() != WSAEWOULDBLOCK)) {
    // The client went away, possibly in the middle of a request: what it
    // sent so far is dropped with the connection.
    DropClient(id);
    return;
  }
  // While draining, whatever the client still sends is read and thrown away.
  if (received < 0 || client->draining)
    return;
  client->connection->OnInput(buffer.data(), received);
}

void ServerImpl::WriteClient(Client* client) {
  const std::string& output = client->connection->output();
  const int sent =
      send(client->socket, output.data(),
           static_cast<int>(std::min<size_t>(output.size(), 1 << 20)), 0);
  if (sent > 0) {
    client->connection->ConsumeOutput(sent);
  } else if (WSAGetLastError() != WSAEWOULDBLOCK) {
    DropClient(client->connection->id());
  }
}

void ServerImpl::DropClient(int id) {
  auto it = clients_.find(id);
  // An id that is already gone is ignored, so dropping twice is harmless.
  if (it == clients_.end())
    return;
  closesocket(it->second.socket);
  clients_.erase(it);
  {
    std::lock_guard<std::mutex> lock(ids_lock_);
    connection_ids_.erase(id);
  }
  // The handler hears of the disconnect last, when the socket is closed and IsValidConnection is
  // already false.
  handler_->OnClientDisconnected(this, id);
}

void ServerImpl::CloseAll() {
  while (!clients_.empty())
    DropClient(clients_.begin()->first);
}

}  // namespace cef_server

void CefServer::CreateServer(const CefString& address,
                             uint16 port,
                             int backlog,
                             CefRefPtr<CefServerHandler> handler) {
  // Without a handler no server is made and no callback comes.
  if (!handler)
    return;
  CefRefPtr<cef_server::ServerImpl> server =
      new cef_server::ServerImpl(address.ToString(), port, backlog, handler);
  // The local reference can go; the thread started here keeps the server alive.
  server->Start();
}
