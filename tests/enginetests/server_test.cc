// The framework's server against a real browser: a page loaded from it
// fetches with a body and talks WebSocket to it; while it does, a broken
// client is refused and a vanished one forgotten.

#include <winsock2.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_server.h"

namespace enginetest {
namespace {

// The page POSTs "ping" to /data and opens a WebSocket to /ws on the same host, sending "abc" once
// open; each reply goes to the console, where the test waits for it.
const char kPage[] =
    "<html><body><script>\n"
    "fetch('/data', {method: 'POST', body: 'ping'})\n"
    "  .then(r => r.text()).then(t => console.log('FETCHED=' + t));\n"
    "const ws = new WebSocket('ws://' + location.host + '/ws');\n"
    "ws.onopen = () => ws.send('abc');\n"
    "ws.onmessage = e => console.log('WS=' + e.data);\n"
    "</script></body></html>";

class PageServer : public CefServerHandler {
 public:
  // Stores the server and wakes WaitCreated, both under the mutex.
  void OnServerCreated(CefRefPtr<CefServer> server) override {
    std::lock_guard<std::mutex> lock(mutex_);
    server_ = server;
    created_ = true;
    cv_.notify_all();
  }
  void OnServerDestroyed(CefRefPtr<CefServer> server) override {
    std::lock_guard<std::mutex> lock(mutex_);
    destroyed_ = true;
    cv_.notify_all();
  }
  void OnClientConnected(CefRefPtr<CefServer>, int) override {}
  void OnClientDisconnected(CefRefPtr<CefServer>, int) override {}
  void OnHttpRequest(CefRefPtr<CefServer> server,
                     int id,
                     const CefString&,
                     CefRefPtr<CefRequest> request) override {
    const std::string url = request->GetURL();
    if (url.find("/page") != std::string::npos) {
      // sizeof minus one leaves out the array's terminating NUL.
      server->SendHttp200Response(id, "text/html", kPage, sizeof(kPage) - 1);
    } else if (url.find("/data") != std::string::npos &&
               request->GetPostData()) {
      CefPostData::ElementVector elements;
      request->GetPostData()->GetElements(elements);
      // Only the first post element is read; the page sends one, "ping", giving the answer
      // "POST:ping".
      std::string body(elements[0]->GetBytesCount(), '\0');
      elements[0]->GetBytes(body.size(), &body[0]);
      const std::string answer = request->GetMethod().ToString() + ":" + body;
      server->SendHttp200Response(id, "text/plain", answer.data(),
                                  answer.size());
    } else {
      server->SendHttp404Response(id);
    }
  }
  void OnWebSocketRequest(CefRefPtr<CefServer>,
                          int,
                          const CefString&,
                          CefRefPtr<CefRequest>,
                          CefRefPtr<CefCallback> callback) override {
    // Every WebSocket upgrade is accepted.
    callback->Continue();
  }
  void OnWebSocketConnected(CefRefPtr<CefServer>, int) override {}
  void OnWebSocketMessage(CefRefPtr<CefServer> server,
                          int id,
                          const void* data,
                          size_t size) override {
    std::string text(static_cast<const char*>(data), size);
    // Reverses the text, so "abc" comes back as "cba", which shows the reply came from the server.
    text.assign(text.rbegin(), text.rend());
    server->SendWebSocketMessage(id, text.data(), text.size());
  }

  bool WaitCreated() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns false if 30 seconds pass without OnServerCreated.
    return cv_.wait_for(lock, std::chrono::seconds(30),
                        [this] { return created_; });
  }
  bool WaitDestroyed() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(30),
                        [this] { return destroyed_; });
  }
  CefRefPtr<CefServer> server() {
    std::lock_guard<std::mutex> lock(mutex_);
    return server_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  CefRefPtr<CefServer> server_;
  bool created_ = false;
  bool destroyed_ = false;
  IMPLEMENT_REFCOUNTING(PageServer);
};

// A raw client that sends |bytes| and reads until the server closes; with
// |hang_up| it leaves after sending without reading.
std::string RawExchange(const std::string& address,
                        const std::string& bytes,
                        bool hang_up) {
  WSADATA data;
  // Each call starts and ends its own Winsock session, keeping the two calls paired.
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  DWORD timeout = 10000;
  // Each recv gives up after 10000 ms, which ends the read loop if the server never closes.
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO,
             reinterpret_cast<const char*>(&timeout), sizeof(timeout));
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(
      static_cast<u_short>(std::stoi(address.substr(address.rfind(':') + 1))));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0) {
    send(s, bytes.data(), static_cast<int>(bytes.size()), 0);
    char buffer[4096];
    int n;
    // With hang_up the loop never runs and the socket closes right after sending.
    while (!hang_up && (n = recv(s, buffer, sizeof(buffer), 0)) > 0)
      answer.append(buffer, n);
  }
  closesocket(s);
  WSACleanup();
  return answer;
}

TEST(ServerEngineTest, PageFromTheServerFetchesAndEchoesOverWebSocket) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  CefRefPtr<PageServer> handler = new PageServer();
  // Port 0 leaves the port to the system, so the real address is read back after creation, which
  // the handler reports.
  CefServer::CreateServer("127.0.0.1", 0, 10, handler);
  ASSERT_TRUE(handler->WaitCreated());
  CefRefPtr<CefServer> server = handler->server();
  ASSERT_TRUE(server->IsRunning());
  const std::string address = server->GetAddress();

  // A client cut off in the middle of its body, and one that sends garbage.
  RawExchange(address,
              "POST /data HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nab",
              true);
  // Both raw clients run before the browser; the garbage must get a 400 status line at the very
  // start of the reply, and the server must still serve the page afterwards.
  EXPECT_EQ(0u, RawExchange(address, "NONSENSE\r\n\r\n", false)
                    .find("HTTP/1.1 400 Bad Request\r\n"));

  CefRefPtr<RecordingClient> client = new RecordingClient();
  ASSERT_TRUE(CreateTestBrowser(client, "http://" + address + "/page"));
  // 60000 ms allows for browser start; on timeout the recorded lines are printed.
  EXPECT_NE("", client->WaitFor("OnConsoleMessage 2 FETCHED=POST:ping", 60000))
      << ::testing::PrintToString(client->Lines());
  EXPECT_NE("", client->WaitFor("OnConsoleMessage 2 WS=cba", 60000))
      << ::testing::PrintToString(client->Lines());
  CloseTestBrowser(client);

  // The end of the server is confirmed through OnServerDestroyed, and IsRunning is checked only
  // after that.
  server->Shutdown();
  EXPECT_TRUE(handler->WaitDestroyed());
  EXPECT_FALSE(server->IsRunning());
}

}  // namespace
}  // namespace enginetest
