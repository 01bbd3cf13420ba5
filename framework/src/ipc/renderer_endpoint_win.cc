/*
 * Wraps a PipeChannel for the renderer side. Outgoing typed messages are turned into JSON with
 * Encode, and incoming JSON is decoded into ToRenderer before it is handed on.
 */
#include "ipc/renderer_endpoint_win.h"

#include <utility>

#include "include/base/cef_logging.h"
#include "ipc/pipe_channel_win.h"
#include "ipc/renderer_message_codec.h"

namespace ipc {

RendererEndpoint::RendererEndpoint()
    : channel_(std::make_unique<PipeChannel>()) {}

RendererEndpoint::~RendererEndpoint() {
  Close();
}

bool RendererEndpoint::Open(const std::wstring& name, std::string* error) {
  return channel_->Open(name, error);
}

void RendererEndpoint::Start(MessageCallback on_message,
                             ClosedCallback on_closed) {
  // Decoding runs on the reader thread; a message that fails is logged by tag and skipped, so one
  // bad message does not close the pipe.
  channel_->Start(
      [on_message = std::move(on_message)](Json json) {
        ToRenderer message;
        if (Decode(json, &message)) {
          on_message(std::move(message));
          return;
        }
        if (KindOf(json) == MessageKind::kUnknown) {
          LOG(WARNING) << "Renderer: unknown message " << TagOf(json);
        } else {
          LOG(WARNING) << "Renderer: malformed " << TagOf(json)
                       << " message dropped";
        }
      },
      std::move(on_closed));
}

// Each Send returns false when the channel is closed, the message is too large, or the write
// fails.
bool RendererEndpoint::Send(const Hi& message) {
  return channel_->Send(Encode(message));
}

bool RendererEndpoint::Send(const Reply& message) {
  return channel_->Send(Encode(message));
}

bool RendererEndpoint::Send(const Eval& message) {
  return channel_->Send(Encode(message));
}

bool RendererEndpoint::Send(const ProcessMessage& message) {
  return channel_->Send(Encode(message));
}

void RendererEndpoint::Close() {
  channel_->Close();
}

}  // namespace ipc
