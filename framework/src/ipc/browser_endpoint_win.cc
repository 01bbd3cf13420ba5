/*
 * Wraps a PipeChannel so that the browser side deals in typed renderer messages. Create,
 * WaitForClient and Start pass through to the channel in that order. Each Send encodes one message
 * to JSON for the channel, and incoming JSON is decoded before it reaches the caller's callback.
 * Destruction closes the channel.
 */
#include "ipc/browser_endpoint_win.h"

#include <utility>

#include "include/base/cef_logging.h"
#include "ipc/pipe_channel_win.h"
#include "ipc/renderer_message_codec.h"

namespace ipc {

BrowserEndpoint::BrowserEndpoint()
    : channel_(std::make_unique<PipeChannel>()) {}

BrowserEndpoint::~BrowserEndpoint() {
  Close();
}

bool BrowserEndpoint::Create(const std::wstring& name, std::string* error) {
  return channel_->Create(name, error);
}

bool BrowserEndpoint::WaitForClient(DWORD timeout_ms, std::string* error) {
  return channel_->WaitForClient(timeout_ms, error);
}

void BrowserEndpoint::Start(MessageCallback on_message,
                            ClosedCallback on_closed) {
  channel_->Start(
      [on_message = std::move(on_message)](Json json) {
        FromRenderer message;
        // When a message does not decode, KindOf tells an unrecognized tag apart from a known kind
        // with bad fields. Either way on_message is not called.
        if (Decode(json, &message)) {
          on_message(std::move(message));
          return;
        }
        if (KindOf(json) == MessageKind::kUnknown) {
          LOG(WARNING) << "Unknown message from the renderer: " << TagOf(json);
        } else {
          LOG(WARNING) << "Malformed " << TagOf(json)
                       << " message from the renderer dropped";
        }
      },
      std::move(on_closed));
}

bool BrowserEndpoint::Send(const Hello& message) {
  return channel_->Send(Encode(message));
}

bool BrowserEndpoint::Send(const Call& message) {
  return channel_->Send(Encode(message));
}

bool BrowserEndpoint::Send(const EvalResult& message) {
  return channel_->Send(Encode(message));
}

bool BrowserEndpoint::Send(const ProcessMessage& message) {
  return channel_->Send(Encode(message));
}

bool BrowserEndpoint::Send(const Released& message) {
  return channel_->Send(Encode(message));
}

bool BrowserEndpoint::Send(const ToRenderer& message) {
  // Routes each alternative of the variant to its own Send overload above.
  return std::visit([this](const auto& m) { return Send(m); }, message);
}

void BrowserEndpoint::Close() {
  channel_->Close();
}

}  // namespace ipc
