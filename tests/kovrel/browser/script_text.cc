/*
 * Builds script text in a list of fixed chunks. Write appends and adds a chunk when the last one
 * is full. ReserveSlot writes spaces whose offset Fill later overwrites, using chunk_starts_ to
 * find the chunk. CopyTo joins the chunks into one string. Any overflow of the limit or failed
 * allocation calls Fail, which drops all text so later calls do nothing.
 */
#include "tests/kovrel/browser/script_text.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace client {

namespace {

// Small scripts stay small; large ones settle on chunks big enough that the
// per-chunk overhead is negligible.
constexpr size_t kFirstChunk = 16 * 1024;
constexpr size_t kLargestChunk = 4 * 1024 * 1024;

}  // namespace

ScriptText::ScriptText(size_t limit) : limit_(limit) {}
ScriptText::ScriptText(ScriptText&&) noexcept = default;
ScriptText& ScriptText::operator=(ScriptText&&) noexcept = default;
ScriptText::~ScriptText() = default;

// Chunk sizes double from 16 KiB (16, 32, 64 KiB...) up to a 4 MiB cap, or are larger when
// |wanted| asks for more.
bool ScriptText::Grow(size_t wanted) {
  size_t capacity = chunks_.empty()
                        ? kFirstChunk
                        : std::min(chunks_.back().capacity * 2, kLargestChunk);
  capacity = std::max(capacity, wanted);
  try {
    // Both vectors reserve room before the chunk is allocated, so the push_backs below cannot
    // throw and the vectors always stay the same length.
    chunks_.reserve(chunks_.size() + 1);
    chunk_starts_.reserve(chunk_starts_.size() + 1);
    Chunk chunk;
    chunk.data.reset(new char[capacity]);
    chunk.capacity = capacity;
    chunks_.push_back(std::move(chunk));
    chunk_starts_.push_back(size_);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void ScriptText::Write(std::string_view text) {
  if (failed_)
    return;
  // Written as a subtraction because size_ never exceeds limit_, which avoids overflowing size_ +
  // text.size(). A write that does not fit is refused whole, before any byte lands.
  if (text.size() > limit_ - size_) {
    Fail();
    return;
  }
  while (!text.empty()) {
    // A new chunk is added only when the last one is full, and Grow(1) keeps the normal doubling
    // size.
    if (chunks_.empty() || chunks_.back().used == chunks_.back().capacity) {
      if (!Grow(1)) {
        Fail();
        return;
      }
    }
    Chunk& chunk = chunks_.back();
    size_t n = std::min(text.size(), chunk.capacity - chunk.used);
    std::memcpy(chunk.data.get() + chunk.used, text.data(), n);
    chunk.used += n;
    size_ += n;
    text.remove_prefix(n);
  }
}

size_t ScriptText::ReserveSlot(size_t width) {
  size_t offset = size_;
  // 32 spaces: a width of 70 is written as 32, 32 and 6.
  static constexpr char kSpaces[] = "                                ";
  while (width > 0) {
    size_t n = std::min(width, sizeof(kSpaces) - 1);
    Write(std::string_view(kSpaces, n));
    width -= n;
  }
  return offset;
}

void ScriptText::Fill(size_t offset, std::string_view text) {
  if (failed_ || offset > size_ || text.size() > size_ - offset)
    return;
  // Last chunk starting at or before |offset|.
  size_t index = static_cast<size_t>(
      std::upper_bound(chunk_starts_.begin(), chunk_starts_.end(), offset) -
      chunk_starts_.begin() - 1);
  size_t within = offset - chunk_starts_[index];
  while (!text.empty()) {
    Chunk& chunk = chunks_[index];
    // A slot can straddle a chunk boundary, so the rest continues at the start of the next chunk.
    // The bounds check above keeps this within the used bytes.
    size_t n = std::min(text.size(), chunk.used - within);
    std::memcpy(chunk.data.get() + within, text.data(), n);
    text.remove_prefix(n);
    ++index;
    within = 0;
  }
}

bool ScriptText::CopyTo(std::string& target) const {
  target.clear();
  try {
    // Reserving first means the copy either fits whole or fails before anything is appended.
    // clear() keeps the old capacity, so shrink_to_fit releases it on bad_alloc. length_error
    // means size_ exceeds what a string can hold.
    target.reserve(size_);
  } catch (const std::bad_alloc&) {
    target.shrink_to_fit();
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  for (const Chunk& chunk : chunks_)
    target.append(chunk.data.get(), chunk.used);
  return true;
}

void ScriptText::Fail() {
  failed_ = true;
  // The text will never be used; give its memory back at once.
  chunks_.clear();
  chunks_.shrink_to_fit();
  chunk_starts_.clear();
  chunk_starts_.shrink_to_fit();
  size_ = 0;
}

}  // namespace client
