// A small HTTP/1.1 server on the loopback address for tests: one request per
// connection, answered by a function the test gives.

#ifndef KOVREL_TESTS_ENGINETESTS_LOOPBACK_HTTP_SERVER_H_
#define KOVREL_TESTS_ENGINETESTS_LOOPBACK_HTTP_SERVER_H_

#include <winsock2.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace enginetest {

struct HttpRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;  // as long as its Content-Length says
};

struct HttpResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

class LoopbackHttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  explicit LoopbackHttpServer(Handler handler);
  ~LoopbackHttpServer();  // Stop()s

  // Listens on 127.0.0.1 at a free port; false when it cannot.
  bool Start();
  void Stop();

  int port() const { return port_; }
  std::string Url(const std::string& path) const;
  std::vector<HttpRequest> Requests();

 private:
  void Serve();
  void Answer(SOCKET client);

  Handler handler_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  std::vector<SOCKET> clients_;       // closed once their workers end
  std::vector<std::thread> workers_;  // one per connection
};

}  // namespace enginetest

#endif  // KOVREL_TESTS_ENGINETESTS_LOOPBACK_HTTP_SERVER_H_
