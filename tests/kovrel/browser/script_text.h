#ifndef KOVREL_BROWSER_SCRIPT_TEXT_H_
#define KOVREL_BROWSER_SCRIPT_TEXT_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace client {

// Append-only text of bounded size into which a data script is written while
// a folder walk runs. Text lives in chunks that are never moved, so a large
// script costs no copies while it grows; fixed-width slots reserved early
// (folder sizes known only after their walk) are filled in place later.
//
// A write that would exceed the size limit, or that cannot get memory, puts
// the text into its failed state; from then on writes are ignored and the
// owner is expected to answer with an error instead of the text.
class ScriptText {
 public:
  // Largest text a script may reach: what a 32-bit signed length can hold.
  static constexpr size_t kDefaultLimit = 2147483647;

  explicit ScriptText(size_t limit = kDefaultLimit);
  ScriptText(ScriptText&&) noexcept;
  ScriptText& operator=(ScriptText&&) noexcept;
  ~ScriptText();

  void Write(std::string_view text);
  void Write(char c) { Write(std::string_view(&c, 1)); }

  // Writes |width| spaces and returns the offset of the first, for Fill().
  size_t ReserveSlot(size_t width);

  // Overwrites the text from |offset| on with |text|, which must stay within
  // a slot earlier reserved. Ignored once the text has failed.
  void Fill(size_t offset, std::string_view text);

  bool failed() const { return failed_; }
  size_t size() const { return size_; }

  // Replaces |target| with the text. Returns false, leaving |target| empty,
  // when the memory for the copy cannot be had.
  bool CopyTo(std::string& target) const;

  // Marks the text as failed, as a write past the limit would.
  void Fail();

 private:
  struct Chunk {
    std::unique_ptr<char[]> data;
    size_t capacity = 0;
    size_t used = 0;
  };

  // Adds a chunk able to take at least |wanted| more bytes. False when the
  // allocation fails.
  bool Grow(size_t wanted);

  size_t limit_;
  size_t size_ = 0;
  bool failed_ = false;
  std::vector<Chunk> chunks_;
  // Offset of the first byte of each chunk, for locating slots.
  std::vector<size_t> chunk_starts_;
};

}  // namespace client

#endif  // KOVREL_BROWSER_SCRIPT_TEXT_H_
