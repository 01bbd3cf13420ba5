// One end of the private pipe between the browser process and a renderer
// process: JSON messages, each sent as a 4-byte little-endian length and
// the UTF-8 text. A reader thread hands every message that arrives to a
// callback; a broken or malformed stream ends the channel once, through the
// closed callback.

#ifndef KOVREL_FRAMEWORK_IPC_PIPE_CHANNEL_WIN_H_
#define KOVREL_FRAMEWORK_IPC_PIPE_CHANNEL_WIN_H_

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace ipc {

using Json = nlohmann::json;

class PipeChannel {
 public:
  // Larger messages are refused and end the channel.
  static constexpr size_t kMaxMessageSize = 256u << 20;

  using MessageCallback = std::function<void(Json message)>;
  using ClosedCallback = std::function<void(const std::string& reason)>;

  PipeChannel();
  ~PipeChannel();

  // Browser side: creates the pipe |name| (only this user's local
  // processes can open it, and only once).
  bool Create(const std::wstring& name, std::string* error);
  // Waits until the renderer has opened the pipe, at most |timeout_ms|.
  bool WaitForClient(DWORD timeout_ms, std::string* error);
  // Renderer side.
  bool Open(const std::wstring& name, std::string* error);

  // Starts the reader thread.
  void Start(MessageCallback on_message, ClosedCallback on_closed);
  // Any thread. False once the channel is closed.
  bool Send(const Json& message);
  // Ends the channel and joins the reader; the closed callback is not run.
  void Close();

  bool is_open() const { return open_; }

 private:
  void ReadLoop();
  bool ReadExact(void* buffer, DWORD size);
  void Fail(const std::string& reason);

  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  HANDLE connect_event_ = nullptr;
  HANDLE read_event_ = nullptr;   // the reader thread's
  HANDLE write_event_ = nullptr;  // under write_mutex_
  std::string read_buffer_;
  size_t read_pos_ = 0;
  std::atomic<bool> open_{false};
  std::atomic<bool> closing_{false};
  std::mutex write_mutex_;
  std::thread reader_;
  MessageCallback on_message_;
  ClosedCallback on_closed_;
};

// A name no other process can guess.
std::wstring NewPipeName();
// A random hexadecimal token of 32 characters.
std::string NewToken();

}  // namespace ipc

#endif  // KOVREL_FRAMEWORK_IPC_PIPE_CHANNEL_WIN_H_
