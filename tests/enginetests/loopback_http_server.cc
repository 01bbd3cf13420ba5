#include "loopback_http_server.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace enginetest {

LoopbackHttpServer::LoopbackHttpServer(Handler handler)
    : handler_(std::move(handler)) {}

LoopbackHttpServer::~LoopbackHttpServer() {
  Stop();
}

bool LoopbackHttpServer::Start() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
    return false;
  listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener_ == INVALID_SOCKET)
    return false;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  int length = sizeof(address);
  // A nonzero return from bind, listen or getsockname counts as failure. The backlog is 16 pending
  // connections.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) ||
      listen(listener_, 16) ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length)) {
    closesocket(listener_);
    listener_ = INVALID_SOCKET;
    return false;
  }
  port_ = ntohs(address.sin_port);
  // The thread starts only after port_ is set, so Url is usable as soon as Start returns true.
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void LoopbackHttpServer::Stop() {
  // Makes Stop a no-op after a failed Start or an earlier Stop, so the destructor can always call
  // it.
  if (listener_ == INVALID_SOCKET)
    return;
  // Set before the wake connection, so Serve sees the flag after accepting that connection and
  // exits instead of starting a worker.
  stopping_ = true;
  // Closing the listener does not always wake an accept() waiting on it
  // under Wine; a connection of our own does, everywhere.
  SOCKET wake = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (wake != INVALID_SOCKET) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port_));
    connect(wake, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  }
  // The wake socket stays open until the accept thread has ended, so its connection is still there
  // for accept to return.
  if (thread_.joinable())
    thread_.join();
  if (wake != INVALID_SOCKET)
    closesocket(wake);
  closesocket(listener_);
  listener_ = INVALID_SOCKET;
  // Idle connections would otherwise keep their workers waiting.
  for (SOCKET client : clients_)
    shutdown(client, SD_BOTH);
  // Workers are joined before their sockets are closed, so no worker is still using a handle when
  // it is released. No lock is needed here because the accept thread, the only writer of these
  // vectors, has ended.
  for (std::thread& worker : workers_)
    worker.join();
  for (SOCKET client : clients_)
    closesocket(client);
  clients_.clear();
  workers_.clear();
  WSACleanup();
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<HttpRequest> LoopbackHttpServer::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy taken under the lock, so callers can iterate over it while workers keep
  // appending.
  return requests_;
}

void LoopbackHttpServer::Serve() {
  while (!stopping_) {
    SOCKET client = accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET)
      break;
    if (stopping_) {
      closesocket(client);
      break;
    }
    // Browsers open spare connections they may never use; each gets a
    // thread so that one idle socket cannot hold up the rest.
    std::lock_guard<std::mutex> lock(mutex_);
    clients_.push_back(client);
    workers_.emplace_back([this, client] { Answer(client); });
  }
}

void LoopbackHttpServer::Answer(SOCKET client) {
  // SO_RCVTIMEO takes a DWORD of milliseconds here, so each recv waits at most 5 s.
  DWORD timeout = 5000;
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO,
             reinterpret_cast<const char*>(&timeout), sizeof(timeout));
  std::string head;
  char buffer[4096];
  // Reads until the blank line that ends the head. The last read may also bring the first bytes of
  // the body.
  while (head.find("\r\n\r\n") == std::string::npos) {
    int n = recv(client, buffer, sizeof buffer, 0);
    if (n <= 0)
      return;
    head.append(buffer, n);
    // A head larger than 64 KiB is dropped without an answer.
    if (head.size() > 65536)
      return;
  }
  HttpRequest request;
  size_t line_end = head.find("\r\n");
  std::string first = head.substr(0, line_end);
  // For "POST /form HTTP/1.1", space1 is 4 and space2 is 10, so the method is "POST" and the path
  // is substr(5, 5), which is "/form".
  size_t space1 = first.find(' ');
  size_t space2 = first.find(' ', space1 + 1);
  if (space1 == std::string::npos || space2 == std::string::npos)
    return;
  request.method = first.substr(0, space1);
  request.path = first.substr(space1 + 1, space2 - space1 - 1);
  size_t pos = line_end + 2;
  while (true) {
    size_t end = head.find("\r\n", pos);
    // end == pos is the empty line that ends the headers.
    if (end == std::string::npos || end == pos)
      break;
    std::string line = head.substr(pos, end - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      // Only spaces after the colon are skipped. A repeated header name keeps the last value.
      size_t value = line.find_first_not_of(' ', colon + 1);
      request.headers[name] =
          value == std::string::npos ? std::string() : line.substr(value);
    }
    pos = end + 2;
  }
  auto length = request.headers.find("content-length");
  if (length != request.headers.end()) {
    // The length is capped at 1 << 20 bytes, which is 1 MiB. A value strtoul cannot parse gives 0,
    // which leaves an empty body.
    const size_t wanted = std::min<size_t>(
        std::strtoul(length->second.c_str(), nullptr, 10), 1 << 20);
    // The body starts with whatever bytes came after the blank line in the head reads.
    request.body = head.substr(head.find("\r\n\r\n") + 4);
    while (request.body.size() < wanted) {
      int n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0)
        break;
      request.body.append(buffer, n);
    }
    // Bytes beyond Content-Length are cut off, for example extra ones that arrived in the last
    // read.
    request.body.resize(std::min(request.body.size(), wanted));
  }
  {
    // Recorded before the handler runs, so WaitForRequest can see the request before the response
    // is sent.
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
  }
  HttpResponse response = handler_(request);
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                    response.reason + "\r\n";
  for (auto& header : response.headers)
    out += header.first + ": " + header.second + "\r\n";
  // Content-Length and Connection: close are always appended after the handler's own headers.
  out += "Content-Length: " + std::to_string(response.body.size()) +
         "\r\nConnection: close\r\n\r\n";
  out += response.body;
  size_t sent = 0;
  while (sent < out.size()) {
    int n =
        send(client, out.data() + sent,
             static_cast<int>(std::min<size_t>(out.size() - sent, 65536)), 0);
    if (n <= 0)
      return;
    sent += n;
  }
  // Half-closes the socket so the client sees the end of the response; the socket itself is closed
  // in Stop.
  shutdown(client, SD_SEND);
}

}  // namespace enginetest
