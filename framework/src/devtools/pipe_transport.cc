/*
 * Carries protocol messages over a stream socket in NUL framing. SendText frames and writes under
 * a mutex from any thread. ReadMessage, on the reader thread, takes messages from the splitter and
 * receives more bytes only when none is whole. Close half-closes the sending side, while Abort
 * cuts both directions and makes a waiting read give up through the aborted flag. Only the first
 * close reason recorded is kept.
 */
#include "devtools/pipe_transport.h"

#include <algorithm>

#include "devtools/socket_wait.h"

namespace devtools {

PipeTransport::PipeTransport(SOCKET socket,
                             const std::string& already_received,
                             size_t max_message_size)
    : socket_(socket), splitter_(max_message_size, kTooLargePrefix) {
  // Each transport takes its own Winsock reference, which the destructor releases with WSACleanup.
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  if (socket_ == INVALID_SOCKET)
    open_ = false;
  // Bytes read before the hand-over may already hold whole messages, and the first ReadMessage
  // returns them before any recv.
  splitter_.Append(already_received.data(), already_received.size());
}

PipeTransport::~PipeTransport() {
  if (socket_ != INVALID_SOCKET)
    closesocket(socket_);
  WSACleanup();
}

bool PipeTransport::SendText(const std::string& text) {
  std::string frame;
  if (!AppendNulFrame(text, &frame))
    return false;
  std::lock_guard<std::mutex> lock(send_mutex_);
  if (!open_ || write_closed_)
    return false;
  const char* data = frame.data();
  size_t size = frame.size();
  while (size > 0) {
    // send takes an int length, so frames go out in pieces of at most 1 MiB, and a partial send
    // resumes at the next unsent byte.
    int chunk = static_cast<int>(std::min<size_t>(size, 1 << 20));
    int n = send(socket_, data, chunk, 0);
    if (n <= 0)
      return false;
    data += n;
    size -= n;
  }
  return true;
}

int PipeTransport::RecvSome(char* out, size_t size) {
  return RecvUnlessAborted(socket_, aborted_, out, size);
}

Transport::ReadStatus PipeTransport::ReadMessage(std::string* message) {
  char chunk[64 * 1024];
  for (;;) {
    switch (splitter_.Next(message)) {
      case NulFrameSplitter::Result::kMessage:
        return ReadStatus::kMessage;
      case NulFrameSplitter::Result::kTooLarge:
        return ReadStatus::kTooLarge;
      case NulFrameSplitter::Result::kNeedMore:
        break;
    }
    // The splitter is asked before open_ is checked, so whole messages already buffered are still
    // returned after Abort or a failed read, and only then is kClosed reported.
    if (!open_)
      return ReadStatus::kClosed;
    int n = RecvSome(chunk, sizeof(chunk));
    if (n <= 0) {
      bool unfinished = splitter_.buffered() > 0;
      if (aborted_)
        SetCloseReason("the connection was cut");
      else if (n == 0)
        SetCloseReason(unfinished ? "the browser closed its pipe mid-message"
                                  : "the browser closed its pipe");
      else
        SetCloseReason("reading the browser's pipe failed (error " +
                       std::to_string(WSAGetLastError()) + ")");
      open_ = false;
      message->clear();
      return ReadStatus::kClosed;
    }
    splitter_.Append(chunk, static_cast<size_t>(n));
  }
}

void PipeTransport::Close() {
  std::lock_guard<std::mutex> lock(send_mutex_);
  if (write_closed_ || socket_ == INVALID_SOCKET)
    return;
  write_closed_ = true;
  shutdown(socket_, SD_SEND);
}

void PipeTransport::Abort() {
  SetCloseReason("the connection was cut");
  open_ = false;
  aborted_ = true;
  if (socket_ != INVALID_SOCKET)
    shutdown(socket_, SD_BOTH);
}

void PipeTransport::SetCloseReason(const std::string& reason) {
  std::lock_guard<std::mutex> lock(reason_mutex_);
  if (close_reason_.empty())
    close_reason_ = reason;
}

std::string PipeTransport::close_reason() const {
  std::lock_guard<std::mutex> lock(reason_mutex_);
  return close_reason_;
}

}  // namespace devtools
