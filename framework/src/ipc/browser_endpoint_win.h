// The browser process's end of a renderer's pipe, in typed messages: the
// counterpart of renderer_endpoint_win.h. What arrives is decoded on the
// pipe's reader thread; a message that is malformed, or not one the
// browser takes, is logged and dropped there.

#ifndef KOVREL_FRAMEWORK_IPC_BROWSER_ENDPOINT_WIN_H_
#define KOVREL_FRAMEWORK_IPC_BROWSER_ENDPOINT_WIN_H_

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ipc/renderer_messages.h"

namespace ipc {

class PipeChannel;

class BrowserEndpoint {
 public:
  using MessageCallback = std::function<void(FromRenderer message)>;
  using ClosedCallback = std::function<void(const std::string& reason)>;

  BrowserEndpoint();
  ~BrowserEndpoint();

  BrowserEndpoint(const BrowserEndpoint&) = delete;
  BrowserEndpoint& operator=(const BrowserEndpoint&) = delete;

  // Creates the pipe |name| for the renderer to open (only this user's
  // local processes can, and only once).
  bool Create(const std::wstring& name, std::string* error);
  // Waits until the renderer has opened the pipe, at most |timeout_ms|.
  bool WaitForClient(DWORD timeout_ms, std::string* error);
  // Starts reading; the callbacks run on the reader thread.
  void Start(MessageCallback on_message, ClosedCallback on_closed);

  // Any thread. False once the pipe is closed.
  bool Send(const Hello& message);
  bool Send(const Call& message);
  bool Send(const EvalResult& message);
  bool Send(const ProcessMessage& message);
  bool Send(const Released& message);
  // Any message a renderer takes.
  bool Send(const ToRenderer& message);

  // Ends the pipe and joins the reader; the closed callback is not run.
  void Close();

 private:
  std::unique_ptr<PipeChannel> channel_;
};

}  // namespace ipc

#endif  // KOVREL_FRAMEWORK_IPC_BROWSER_ENDPOINT_WIN_H_
