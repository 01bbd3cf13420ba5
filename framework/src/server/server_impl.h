// The server behind CefServer: a thread of its own that waits on its
// sockets and its task queue together, so that handler calls, sends from
// other threads and network events all happen there in one order.

#ifndef KOVREL_FRAMEWORK_SERVER_SERVER_IMPL_H_
#define KOVREL_FRAMEWORK_SERVER_SERVER_IMPL_H_

#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "core/task_queue.h"
#include "include/cef_server.h"
#include "server/server_connection.h"

namespace cef_server {

class ServerImpl : public CefServer, public ServerConnection::Delegate {
 public:
  ServerImpl(const std::string& address,
             uint16 port,
             int backlog,
             CefRefPtr<CefServerHandler> handler,
             const ServerLimits& limits = ServerLimits());
  ~ServerImpl() override;

  // Starts the server's thread; the handler hears the outcome there.
  void Start();

  // CefServer:
  CefRefPtr<CefTaskRunner> GetTaskRunner() override;
  void Shutdown() override;
  bool IsRunning() override;
  CefString GetAddress() override;
  bool HasConnection() override;
  bool IsValidConnection(int connection_id) override;
  void SendHttp200Response(int connection_id,
                           const CefString& content_type,
                           const void* data,
                           size_t data_size) override;
  void SendHttp404Response(int connection_id) override;
  void SendHttp500Response(int connection_id,
                           const CefString& error_message) override;
  void SendHttpResponse(int connection_id,
                        int response_code,
                        const CefString& content_type,
                        int64 content_length,
                        const HeaderMap& extra_headers) override;
  void SendRawData(int connection_id,
                   const void* data,
                   size_t data_size) override;
  void CloseConnection(int connection_id) override;
  void SendWebSocketMessage(int connection_id,
                            const void* data,
                            size_t data_size) override;

  // For the task runner: queue work on the server's thread.
  bool PostTask(CefRefPtr<CefTask> task, int64 delay_ms);
  bool OnServerThread() const;

  // Accepts or declines a pending upgrade; called on the server's thread.
  void AnswerWebSocketRequest(int connection_id, bool accept);

 private:
  struct Client {
    SOCKET socket = INVALID_SOCKET;
    std::unique_ptr<ServerConnection> connection;
    // After our last byte: wait a little for the client's own close, so
    // that unread input does not reset the connection under our answer.
    bool draining = false;
    std::chrono::steady_clock::time_point drain_deadline;
  };

  // ServerConnection::Delegate:
  void OnHttpRequest(ServerConnection* connection,
                     const HttpRequestMessage& request) override;
  void OnWebSocketRequest(ServerConnection* connection,
                          const HttpRequestMessage& request) override;
  void OnWebSocketConnected(ServerConnection* connection) override;
  void OnWebSocketMessage(ServerConnection* connection,
                          const std::string& message) override;

  void ThreadMain();
  bool Listen(std::string* error);
  bool OpenWakeSocket();
  void Wake();
  void RunLoop();
  void RunDueTasks();
  void AcceptClient();
  void ReadClient(Client* client);
  void WriteClient(Client* client);
  void DropClient(int id);
  void CloseAll();
  // Runs |work| on the server's thread with the connection, if it exists.
  void WithConnection(int connection_id,
                      std::function<void(ServerConnection*)> work);
  CefRefPtr<CefRequest> MakeRequest(const HttpRequestMessage& message);

  const std::string address_;
  const uint16 requested_port_;
  const int backlog_;
  const ServerLimits limits_;
  CefRefPtr<CefServerHandler> handler_;

  cef_core::TaskQueue queue_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::string bound_address_;  // set before running_ becomes true

  SOCKET listen_socket_ = INVALID_SOCKET;
  // Sent to from any thread, so kept atomic.
  std::atomic<SOCKET> wake_socket_{INVALID_SOCKET};
  std::map<int, Client> clients_;  // server thread only
  int next_connection_id_ = 1;

  // Read from any thread.
  mutable std::mutex ids_lock_;
  std::set<int> connection_ids_;

  IMPLEMENT_REFCOUNTING(ServerImpl);
};

}  // namespace cef_server

#endif  // KOVREL_FRAMEWORK_SERVER_SERVER_IMPL_H_
