// The renderer process's end of its pipe, in typed messages. What arrives
// is decoded on the pipe's reader thread; a message that is malformed, or
// not one a renderer takes, is logged and dropped there.

#ifndef KOVREL_FRAMEWORK_IPC_RENDERER_ENDPOINT_WIN_H_
#define KOVREL_FRAMEWORK_IPC_RENDERER_ENDPOINT_WIN_H_

#include <functional>
#include <memory>
#include <string>

#include "ipc/renderer_messages.h"

namespace ipc {

class PipeChannel;

class RendererEndpoint {
 public:
  using MessageCallback = std::function<void(ToRenderer message)>;
  using ClosedCallback = std::function<void(const std::string& reason)>;

  RendererEndpoint();
  ~RendererEndpoint();

  RendererEndpoint(const RendererEndpoint&) = delete;
  RendererEndpoint& operator=(const RendererEndpoint&) = delete;

  // Opens the pipe the browser process created.
  bool Open(const std::wstring& name, std::string* error);
  // Starts reading; the callbacks run on the reader thread.
  void Start(MessageCallback on_message, ClosedCallback on_closed);

  // Any thread. False once the pipe is closed.
  bool Send(const Hi& message);
  bool Send(const Reply& message);
  bool Send(const Eval& message);
  bool Send(const ProcessMessage& message);

  // Ends the pipe and joins the reader; the closed callback is not run.
  void Close();

 private:
  std::unique_ptr<PipeChannel> channel_;
};

}  // namespace ipc

#endif  // KOVREL_FRAMEWORK_IPC_RENDERER_ENDPOINT_WIN_H_
