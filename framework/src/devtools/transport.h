// What a protocol connection runs over: whole text messages in both
// directions. The browser's WebSocket is one; a recorder and a transcript
// player are others, so the connection's contract holds for all of them.

#ifndef KOVREL_FRAMEWORK_DEVTOOLS_TRANSPORT_H_
#define KOVREL_FRAMEWORK_DEVTOOLS_TRANSPORT_H_

#include <cstddef>
#include <string>

namespace devtools {

class Transport {
 public:
  enum class ReadStatus {
    kMessage,   // a whole text or binary message
    kTooLarge,  // the message was skipped; |message| holds its first bytes
    kClosed,    // the peer closed the connection (cleanly or not)
    kError,     // protocol violation; the connection is closed
  };

  virtual ~Transport() = default;

  // Sends one text message. Safe from any thread; false when the transport
  // is gone.
  virtual bool SendText(const std::string& text) = 0;

  // Blocks until a whole message arrives. Call from one thread only.
  virtual ReadStatus ReadMessage(std::string* message) = 0;

  // Asks the peer to close; ReadMessage then reports kClosed once it has
  // (or the transport has gone).
  virtual void Close() = 0;

  // Cuts the transport at once; a blocked ReadMessage returns kClosed.
  virtual void Abort() = 0;

  virtual bool is_open() const = 0;
  // Why the transport closed, when it knows; empty otherwise.
  virtual std::string close_reason() const = 0;
};

}  // namespace devtools

#endif  // KOVREL_FRAMEWORK_DEVTOOLS_TRANSPORT_H_
