// The server over real loopback sockets: requests answered, refusals,
// clients that vanish, WebSocket echo, the thread every callback runs on,
// and the order of the end.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devtools/websocket_frame.h"
#include "gtest/gtest.h"
#include "include/cef_server.h"

namespace {

// Records the server's callbacks and answers like a small test site:
// "/hello" with a page, "/stream" with a header and raw pieces, anything
// else 404; WebSocket messages come back reversed.
class TestHandler : public CefServerHandler {
 public:
  // SetUp and the start tests wait for the created event and then ask for server() and port(), so
  // both are stored under the lock before Record wakes any waiter.
  void OnServerCreated(CefRefPtr<CefServer> server) override {
    {
      // Known before the event is told: a test woken by it asks for both.
      std::lock_guard<std::mutex> lock(mutex_);
      server_ = server;
      address_ = server->GetAddress().ToString();
    }
    // The start tests expect "created failed" for an address or port that cannot be used.
    Record("created " + std::string(server->IsRunning() ? "running" : "failed"),
           server);
  }
  void OnServerDestroyed(CefRefPtr<CefServer> server) override {
    Record("destroyed", server);
  }
  void OnClientConnected(CefRefPtr<CefServer> server, int id) override {
    Record("connected", server);
  }
  void OnClientDisconnected(CefRefPtr<CefServer> server, int id) override {
    Record("disconnected", server);
  }
  void OnHttpRequest(CefRefPtr<CefServer> server,
                     int id,
                     const CefString& client_address,
                     CefRefPtr<CefRequest> request) override {
    // Post data arrives as a list of elements whose bytes are concatenated. A 3-byte body is
    // recorded as " abc"; a request without a body gets no trailing text.
    std::string body;
    if (CefRefPtr<CefPostData> post = request->GetPostData()) {
      CefPostData::ElementVector elements;
      post->GetElements(elements);
      for (auto& element : elements) {
        std::string bytes(element->GetBytesCount(), '\0');
        element->GetBytes(bytes.size(), &bytes[0]);
        body += bytes;
      }
    }
    Record("request " + request->GetMethod().ToString() + " " +
               request->GetURL().ToString() + " from " +
               client_address.ToString() + (body.empty() ? "" : " " + body),
           server);
    // The URL given to the handler is absolute, so routing matches by substring of the path.
    const std::string url = request->GetURL().ToString();
    if (url.find("/hello") != std::string::npos) {
      const std::string page = "<p>hello</p>";
      server->SendHttp200Response(id, "text/html", page.data(), page.size());
    } else if (url.find("/stream") != std::string::npos) {
      CefServer::HeaderMap extra;
      extra.insert(std::make_pair("X-Test", "1"));
      // The head announces 6 body bytes, and the two 3-byte raw sends fill that length exactly.
      // The keep-alive test checks the connection ends right after "abcdef".
      server->SendHttpResponse(id, 200, "text/plain", 6, extra);
      server->SendRawData(id, "abc", 3);
      server->SendRawData(id, "def", 3);
    } else {
      // Every other URL, including the POST to "/missing", gets a 404.
      server->SendHttp404Response(id);
    }
  }
  void OnWebSocketRequest(CefRefPtr<CefServer> server,
                          int id,
                          const CefString& client_address,
                          CefRefPtr<CefRequest> request,
                          CefRefPtr<CefCallback> callback) override {
    Record("upgrade " + request->GetURL().ToString(), server);
    // Answered from another thread, as a handler that asks elsewhere would.
    const bool accept =
        request->GetURL().ToString().find("/refused") == std::string::npos;
    // The detached thread holds its own reference to the callback after this method returns.
    // Continue or Cancel therefore arrives from a thread other than the server's.
    std::thread([callback, accept]() {
      if (accept)
        callback->Continue();
      else
        callback->Cancel();
    }).detach();
  }
  void OnWebSocketConnected(CefRefPtr<CefServer> server, int id) override {
    Record("ws connected", server);
  }
  void OnWebSocketMessage(CefRefPtr<CefServer> server,
                          int id,
                          const void* data,
                          size_t size) override {
    // The message bytes carry no terminator, so they are copied with the explicit size.
    std::string text(static_cast<const char*>(data), size);
    Record("ws message " + text, server);
    std::string reversed(text.rbegin(), text.rend());
    // The reply is sent from inside the callback on the server's thread, which the echo test reads
    // back as the reversed text.
    server->SendWebSocketMessage(id, reversed.data(), reversed.size());
  }

  // Waits until |event| has been recorded; false after the timeout.
  bool WaitFor(const std::string& event, int timeout_ms = 10000) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate scans the whole history, so an event recorded before the wait began still
    // counts. It is rechecked on every notify_all from Record.
    return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
      for (const std::string& e : events_) {
        if (e == event)
          return true;
      }
      return false;
    });
  }
  std::vector<std::string> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  // This counts callbacks that ran while the server's task runner existed but on some other
  // thread. TearDown requires zero for every fixture test.
  int off_thread_calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return off_thread_calls_;
  }
  CefRefPtr<CefServer> server() {
    std::lock_guard<std::mutex> lock(mutex_);
    return server_;
  }
  // The port is the text after the last ':' of the stored address. With port 0 passed to
  // CreateServer, this is the port the server reports it bound.
  uint16_t port() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<uint16_t>(
        std::stoi(address_.substr(address_.rfind(':') + 1)));
  }

 private:
  void Record(const std::string& event, CefRefPtr<CefServer> server) {
    // The runner is fetched before taking the lock. After the end it is null, which is why the
    // thread check below is skipped then.
    CefRefPtr<CefTaskRunner> runner = server->GetTaskRunner();
    std::lock_guard<std::mutex> lock(mutex_);
    // After the end the runner is gone; until then every call must come on
    // the server's own thread.
    if (runner && !runner->BelongsToCurrentThread())
      ++off_thread_calls_;
    events_.push_back(event);
    // notify_all wakes every WaitFor, each of which rechecks for its own event.
    cv_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> events_;
  int off_thread_calls_ = 0;
  CefRefPtr<CefServer> server_;
  std::string address_;
  IMPLEMENT_REFCOUNTING(TestHandler);
};

// A blocking loopback TCP client with a 10-second receive timeout, so every read loop ends on
// close, error or timeout instead of hanging.
class Client {
 public:
  explicit Client(uint16_t port) {
    WSADATA data;
    // Each client pairs WSAStartup with WSACleanup in its destructor. Winsock counts these calls,
    // so clients alive at the same time do not disturb each other.
    WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    DWORD timeout = 10000;
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO,
               reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&address),
                         sizeof(address)) == 0;
  }
  // Leaving a client's scope closes its socket. Tests use this to make a client disappear
  // mid-request.
  ~Client() {
    Close();
    WSACleanup();
  }
  bool connected() const { return connected_; }
  void Send(const std::string& bytes) {
    send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
  }
  // Everything until the server closes (or the timeout).
  std::string ReadToEnd() {
    std::string all;
    char buffer[4096];
    int n;
    // recv returns 0 on an orderly close and a negative value on error or timeout, and either ends
    // the loop.
    while ((n = recv(socket_, buffer, sizeof(buffer), 0)) > 0)
      all.append(buffer, n);
    return all;
  }
  // Reads until |text| has arrived.
  std::string ReadUntil(const std::string& text) {
    std::string all;
    char buffer[4096];
    // Stops as soon as text appears anywhere in what has arrived. The result may include bytes
    // past it that came in the same read.
    while (all.find(text) == std::string::npos) {
      const int n = recv(socket_, buffer, sizeof(buffer), 0);
      if (n <= 0)
        break;
      all.append(buffer, n);
    }
    return all;
  }
  // Never asks for more than remain, so a following frame is not pulled in. Returns short if the
  // peer closes or the timeout passes.
  std::string ReadExactly(size_t size) {
    std::string all;
    char buffer[4096];
    while (all.size() < size) {
      const int n = recv(
          socket_, buffer,
          static_cast<int>(std::min(sizeof(buffer), size - all.size())), 0);
      if (n <= 0)
        break;
      all.append(buffer, n);
    }
    return all;
  }
  // Resetting to INVALID_SOCKET makes a second Close, such as the destructor's after an explicit
  // one, do nothing.
  void Close() {
    if (socket_ != INVALID_SOCKET)
      closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  bool connected_ = false;
};

// Each test gets a fresh server on loopback port 0, so it uses whatever port the server reports
// binding.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handler_ = new TestHandler();
    CefServer::CreateServer("127.0.0.1", 0, 10, handler_);
    // CreateServer reports through the handler, so SetUp waits for the running event before any
    // test connects.
    ASSERT_TRUE(handler_->WaitFor("created running"));
  }
  void TearDown() override {
    // server() is null if creation never reported. Otherwise the test waits for destroyed and
    // requires that no callback, including those during shutdown, ran off the server's thread.
    if (CefRefPtr<CefServer> server = handler_->server())
      server->Shutdown();
    EXPECT_TRUE(handler_->WaitFor("destroyed"));
    EXPECT_EQ(0, handler_->off_thread_calls());
  }
  CefRefPtr<TestHandler> handler_;
};

// Three pipelined requests on one connection must be answered in request order. The last says
// Connection: close, so ReadToEnd returns when the server closes after the 6-byte body.
TEST_F(ServerTest, AnswersRequestsOnOneKeptAliveConnection) {
  Client client(handler_->port());
  ASSERT_TRUE(client.connected());
  client.Send(
      "GET /hello HTTP/1.1\r\nHost: tests\r\n\r\n"
      "POST /missing HTTP/1.1\r\nHost: tests\r\nContent-Length: 3\r\n\r\nabc"
      "GET /stream HTTP/1.1\r\nHost: tests\r\nConnection: close\r\n\r\n");
  const std::string all = client.ReadToEnd();
  const size_t hello = all.find("HTTP/1.1 200 OK\r\n");
  const size_t missing = all.find("HTTP/1.1 404 Not Found\r\n");
  // The second 200 is searched from just past the first, so the two responses are told apart.
  const size_t stream = all.find("HTTP/1.1 200 OK\r\n", hello + 1);
  ASSERT_NE(std::string::npos, hello) << all;
  ASSERT_NE(std::string::npos, missing) << all;
  ASSERT_NE(std::string::npos, stream) << all;
  EXPECT_LT(hello, missing);
  EXPECT_LT(missing, stream);
  // 12 is the length of "<p>hello</p>".
  EXPECT_NE(std::string::npos, all.find("Content-Length: 12\r\n"));
  EXPECT_NE(std::string::npos, all.find("\r\n\r\n<p>hello</p>"));
  EXPECT_NE(std::string::npos, all.find("X-Test: 1\r\n"));
  // The connection ended right after the last announced body.
  EXPECT_EQ(all.size() - 6, all.rfind("abcdef"));

  // The handler sees URLs built from the server's own address and port, not from the Host header,
  // which here says "tests".
  const std::string origin =
      "http://127.0.0.1:" + std::to_string(handler_->port());
  std::vector<std::string> events = handler_->events();
  auto has = [&](const std::string& e) {
    return std::find(events.begin(), events.end(), e) != events.end();
  };
  EXPECT_TRUE(has("request GET " + origin + "/hello from 127.0.0.1"));
  EXPECT_TRUE(has("request POST " + origin + "/missing from 127.0.0.1 abc"));
}

// Three inputs, each on its own connection: a bad request line, a header line without a colon, and
// HTTP/1.1 without Host. Each must get a 400 first and a close, which is what lets ReadToEnd
// return.
TEST_F(ServerTest, MalformedRequestsAre400AndClosed) {
  const char* inputs[] = {
      "BROKEN\r\n\r\n",
      "GET / HTTP/1.1\r\nHost: x\r\nBad Header\r\n\r\n",
      "GET / HTTP/1.1\r\n\r\n",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    Client client(handler_->port());
    ASSERT_TRUE(client.connected());
    client.Send(input);
    const std::string all = client.ReadToEnd();
    EXPECT_EQ(0u, all.find("HTTP/1.1 400 Bad Request\r\n")) << all;
  }
  // No event starts with "request ", so none of these reached OnHttpRequest.
  for (const std::string& event : handler_->events())
    EXPECT_NE(0u, event.find("request ")) << event;
}

// A head over 70 KiB and a Content-Length of 99999999 must each be refused from the head alone.
// The body is never sent, so ReadToEnd returns only because the server closes after answering.
TEST_F(ServerTest, OversizedHeadAndBodyAreRefusedWithTheirStatus) {
  {
    Client client(handler_->port());
    client.Send("GET / HTTP/1.1\r\nHost: x\r\nX-Big: " +
                std::string(70 * 1024, 'a') + "\r\n\r\n");
    EXPECT_EQ(0u, client.ReadToEnd().find("HTTP/1.1 431 "));
  }
  {
    Client client(handler_->port());
    client.Send(
        "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999\r\n\r\n");
    EXPECT_EQ(0u, client.ReadToEnd().find("HTTP/1.1 413 "));
  }
}

// The client sends a head and 15 of 1000 announced bytes, then its destructor closes the socket at
// the end of the block.
TEST_F(ServerTest, ClientVanishingMidBodyIsSurvived) {
  {
    Client client(handler_->port());
    client.Send(
        "POST /hello HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n"
        "only part of it");
    // Waiting here makes sure the server saw the connection before the client closes it.
    ASSERT_TRUE(handler_->WaitFor("connected"));
  }
  ASSERT_TRUE(handler_->WaitFor("disconnected"));
  // Nothing of the cut request reached the handler; the server still works.
  Client next(handler_->port());
  next.Send("GET /hello HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_NE(std::string::npos, next.ReadToEnd().find("<p>hello</p>"));
  int requests = 0;
  for (const std::string& event : handler_->events())
    requests += event.find("request ") == 0;
  // Only the request from next may have been dispatched, not the cut one.
  EXPECT_EQ(1, requests);
}

std::string Upgrade(const std::string& path) {
  return "GET " + path +
         " HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
         "Connection: Upgrade\r\nSec-WebSocket-Key: "
         "dGhlIHNhbXBsZSBub25jZQ==\r\n"
         "Sec-WebSocket-Version: 13\r\n\r\n";
}

// After the 101, a masked "hello" must come back as an unmasked "olleh". The client's close frame
// must come back unmasked with the same payload, followed by the end of the TCP connection.
TEST_F(ServerTest, WebSocketEchoAndCloseHandshake) {
  Client client(handler_->port());
  client.Send(Upgrade("/echo"));
  const std::string head = client.ReadUntil("\r\n\r\n");
  ASSERT_EQ(0u, head.find("HTTP/1.1 101 Switching Protocols\r\n")) << head;
  EXPECT_NE(std::string::npos,
            head.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
  const uint8_t mask[4] = {1, 2, 3, 4};
  client.Send(devtools::EncodeFrame(devtools::kOpText, "hello", true, mask));
  // 7 bytes is a 2-byte frame header (short payload, no mask) plus the 5 payload bytes.
  const std::string echo = client.ReadExactly(7);
  EXPECT_EQ(devtools::EncodeFrame(devtools::kOpText, "olleh", true, nullptr),
            echo);
  client.Send(devtools::EncodeFrame(devtools::kOpClose,
                                    std::string("\x03\xe8", 2), true, mask));
  EXPECT_EQ(devtools::EncodeFrame(devtools::kOpClose,
                                  std::string("\x03\xe8", 2), true, nullptr),
            client.ReadToEnd());
  // The handler records the message before sending its reply, so this wait only confirms the event
  // was logged.
  EXPECT_TRUE(handler_->WaitFor("ws message hello"));
}

// The handler cancels from another thread. The server must still answer 403 and close, and no
// WebSocket connection may be reported.
TEST_F(ServerTest, DeclinedUpgradeIs403) {
  Client client(handler_->port());
  client.Send(Upgrade("/refused"));
  EXPECT_EQ(0u, client.ReadToEnd().find("HTTP/1.1 403 Forbidden\r\n"));
  for (const std::string& event : handler_->events())
    EXPECT_NE("ws connected", event);
}

// With a client still open, Shutdown must report that client's disconnect just before destroyed.
// Afterward the server reports not running and no task runner, and the client reads nothing before
// the close.
TEST_F(ServerTest, ShutdownDisconnectsClientsBeforeTheServerIsDestroyed) {
  Client client(handler_->port());
  ASSERT_TRUE(handler_->WaitFor("connected"));
  handler_->server()->Shutdown();
  ASSERT_TRUE(handler_->WaitFor("destroyed"));
  const std::vector<std::string> events = handler_->events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ("disconnected", events[events.size() - 2]);
  EXPECT_EQ("destroyed", events.back());
  EXPECT_FALSE(handler_->server()->IsRunning());
  EXPECT_FALSE(handler_->server()->GetTaskRunner());
  EXPECT_EQ("", client.ReadToEnd());
}

// Each unusable address or port must yield exactly "created failed" and then "destroyed", with no
// other callbacks.
TEST(ServerStartTest, UnusableAddressOrPortReportsFailureThenTheEnd) {
  const struct {
    const char* address;
    uint16 port;
  } cases[] = {{"127.0.0.1", 80}, {"not-an-address", 8000}, {"", 8000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    CefRefPtr<TestHandler> handler = new TestHandler();
    CefServer::CreateServer(c.address, c.port, 10, handler);
    ASSERT_TRUE(handler->WaitFor("destroyed"));
    EXPECT_EQ((std::vector<std::string>{"created failed", "destroyed"}),
              handler->events());
  }
}

TEST(ServerStartTest, PortInUseIsReported) {
  CefRefPtr<TestHandler> first = new TestHandler();
  CefServer::CreateServer("127.0.0.1", 0, 10, first);
  ASSERT_TRUE(first->WaitFor("created running"));
  CefRefPtr<TestHandler> second = new TestHandler();
  // Asking for the port the first server holds is expected to fail with the same
  // created-then-destroyed pair.
  CefServer::CreateServer("127.0.0.1", first->port(), 10, second);
  EXPECT_TRUE(second->WaitFor("created failed"));
  EXPECT_TRUE(second->WaitFor("destroyed"));
  // These handlers are not fixture-managed, so the test shuts the first server down and waits for
  // its end itself.
  first->server()->Shutdown();
  EXPECT_TRUE(first->WaitFor("destroyed"));
}

}  // namespace
