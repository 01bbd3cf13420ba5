// The framing of the browser's pipe: each message is the JSON text followed
// by one NUL byte. Kept free of I/O so that the wire format can be checked on
// its own and the pipe transport only moves bytes.

#ifndef KOVREL_FRAMEWORK_DEVTOOLS_NUL_FRAMING_H_
#define KOVREL_FRAMEWORK_DEVTOOLS_NUL_FRAMING_H_

#include <cstddef>
#include <string>

namespace devtools {

// Appends the framed form of |text| to |*out|. False (and nothing appended)
// when |text| holds a NUL itself: the peer would read it as two messages.
bool AppendNulFrame(const std::string& text, std::string* out);

// Cuts a byte stream into messages. Bytes arrive in pieces of any size; a
// message longer than the limit is skipped to its terminator rather than
// buffered, and only its first bytes are kept for diagnosis.
class NulFrameSplitter {
 public:
  enum class Result {
    kNeedMore,  // no whole message buffered yet
    kMessage,   // |*message| is the next message
    kTooLarge,  // the next message was skipped; |*message| holds its start
  };

  NulFrameSplitter(size_t max_message_size, size_t too_large_prefix);

  void Append(const char* data, size_t size);

  // Takes the next message out of what has been appended.
  Result Next(std::string* message);

  // Bytes of an unfinished message held (none while skipping one).
  size_t buffered() const { return buffer_.size() - start_; }

 private:
  const size_t max_message_size_;
  const size_t too_large_prefix_;
  std::string buffer_;     // received bytes; those before |start_| are used
  size_t start_ = 0;       // where the next message begins in |buffer_|
  size_t searched_ = 0;    // |buffer_| up to here holds no terminator
  bool skipping_ = false;  // inside a message that is too large
  std::string skipped_prefix_;
};

}  // namespace devtools

#endif  // KOVREL_FRAMEWORK_DEVTOOLS_NUL_FRAMING_H_
