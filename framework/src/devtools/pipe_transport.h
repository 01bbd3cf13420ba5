// The protocol over the browser's own pipe: NUL-terminated messages on a
// stream socket whose far end the launcher gave the browser as its pipe. No
// endpoint exists that another process could open, so nothing but this
// connection can drive the browser.

#ifndef KOVREL_FRAMEWORK_DEVTOOLS_PIPE_TRANSPORT_H_
#define KOVREL_FRAMEWORK_DEVTOOLS_PIPE_TRANSPORT_H_

#include <winsock2.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "devtools/nul_framing.h"
#include "devtools/transport.h"

namespace devtools {

class PipeTransport : public Transport {
 public:
  // Messages longer than this are skipped rather than buffered.
  static constexpr size_t kDefaultMaxMessageSize = size_t(256) << 20;
  // How many leading bytes of a skipped message are kept for diagnosis.
  static constexpr size_t kTooLargePrefix = 256;

  // Owns |socket| from now on. |already_received| are bytes of the stream
  // read before the transport took it over.
  explicit PipeTransport(SOCKET socket,
                         const std::string& already_received = std::string(),
                         size_t max_message_size = kDefaultMaxMessageSize);
  ~PipeTransport() override;

  PipeTransport(const PipeTransport&) = delete;
  PipeTransport& operator=(const PipeTransport&) = delete;

  bool SendText(const std::string& text) override;
  ReadStatus ReadMessage(std::string* message) override;
  // The pipe has no closing handshake: this side stops writing, and the
  // browser, seeing the end of its input, closes its side.
  void Close() override;
  void Abort() override;

  bool is_open() const override { return open_; }
  std::string close_reason() const override;

 private:
  int RecvSome(char* out, size_t size);
  void SetCloseReason(const std::string& reason);

  SOCKET socket_;
  NulFrameSplitter splitter_;
  std::atomic<bool> open_{true};
  std::atomic<bool> aborted_{false};
  bool write_closed_ = false;  // guarded by |send_mutex_|
  std::mutex send_mutex_;
  mutable std::mutex reason_mutex_;
  std::string close_reason_;
};

}  // namespace devtools

#endif  // KOVREL_FRAMEWORK_DEVTOOLS_PIPE_TRANSPORT_H_
