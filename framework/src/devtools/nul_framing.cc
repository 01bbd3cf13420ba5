/*
 * Frames outgoing text with a trailing NUL and cuts an incoming byte stream at each NUL. The
 * splitter keeps one buffer with a start offset and a search offset, so each byte is scanned for a
 * terminator once. A message over the limit puts it into a skipping state: bytes are thrown away
 * until the next NUL, which then yields the saved prefix as kTooLarge.
 */
#include "devtools/nul_framing.h"

namespace devtools {

bool AppendNulFrame(const std::string& text, std::string* out) {
  if (text.find('\0') != std::string::npos)
    return false;
  out->append(text);
  out->push_back('\0');
  return true;
}

NulFrameSplitter::NulFrameSplitter(size_t max_message_size,
                                   size_t too_large_prefix)
    : max_message_size_(max_message_size),
      too_large_prefix_(too_large_prefix) {}

void NulFrameSplitter::Append(const char* data, size_t size) {
  // Used bytes are dropped in bulk, so that many small messages in one read
  // do not each move the rest of the buffer.
  if (start_ > 0 && start_ * 2 >= buffer_.size()) {
    buffer_.erase(0, start_);
    searched_ -= start_;
    start_ = 0;
  }
  buffer_.append(data, size);
}

NulFrameSplitter::Result NulFrameSplitter::Next(std::string* message) {
  size_t end = buffer_.find('\0', searched_);
  if (end == std::string::npos) {
    // No NUL lies before the end, so the next search covers only bytes appended later.
    searched_ = buffer_.size();
    if (skipping_) {
      buffer_.clear();
      start_ = searched_ = 0;
    } else if (buffer_.size() - start_ > max_message_size_) {
      skipping_ = true;
      skipped_prefix_ = buffer_.substr(start_, too_large_prefix_);
      buffer_.clear();
      start_ = searched_ = 0;
    }
    return Result::kNeedMore;
  }
  Result result;
  if (skipping_) {
    *message = std::move(skipped_prefix_);
    skipped_prefix_.clear();
    skipping_ = false;
    result = Result::kTooLarge;
  } else if (end - start_ > max_message_size_) {
    *message = buffer_.substr(start_, too_large_prefix_);
    result = Result::kTooLarge;
  } else {
    message->assign(buffer_, start_, end - start_);
    result = Result::kMessage;
  }
  // Searching resumes just past the terminator.
  start_ = searched_ = end + 1;
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = searched_ = 0;
  }
  return result;
}

}  // namespace devtools
