/*
 * Drives RunResponseFilter with CefResponseFilter implementations and checks its FilterResult and
 * output. ReplaceFilter is a streaming replacement checked against Expected across input chunk and
 * output buffer sizes set through FilterLimits. FnFilter wraps one function to script a declined
 * init, an error, a filter that makes no progress, one that reports more input than it got, and
 * one that writes only on the final call. The tests expect kFiltered, kDeclined or kFailed
 * accordingly, and a final call with null input even for an empty body.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "gtest/gtest.h"
#include "include/cef_response_filter.h"
#include "resources/response_filter_runner.h"

namespace {

using cef_resources::FilterLimits;
using cef_resources::FilterResult;
using cef_resources::RunResponseFilter;

// Replaces "AB" with "<x>", also across chunk borders, holding back output
// that does not fit: the kind of filter the engine must drive correctly.
class ReplaceFilter : public CefResponseFilter {
 public:
  bool InitFilter() override { return true; }
  FilterStatus Filter(void* data_in,
                      size_t data_in_size,
                      size_t& data_in_read,
                      void* data_out,
                      size_t data_out_size,
                      size_t& data_out_written) override {
    const char* in = static_cast<const char*>(data_in);
    for (size_t i = 0; i < data_in_size; ++i) {
      // pending_a_ means an 'A' has been held back because the next byte may be 'B'. For "AAB",
      // the second 'A' makes held_ "AA" and then pop_back leaves "A" with a new pending 'A', and
      // 'B' adds "<x>": "A<x>".
      if (pending_a_) {
        pending_a_ = false;
        held_ += in[i] == 'B' ? "<x>" : std::string("A") + in[i];
        if (in[i] == 'A') {
          held_.pop_back();
          pending_a_ = true;
        }
      } else if (in[i] == 'A') {
        pending_a_ = true;
      } else {
        held_ += in[i];
      }
    }
    // All input is always consumed; output that does not fit waits in held_.
    data_in_read = data_in_size;
    // A null data_in marks the final call: no 'B' can follow, so the pending 'A' is written as
    // itself.
    if (!data_in && pending_a_) {
      held_ += 'A';
      pending_a_ = false;
    }
    // Writes at most data_out_size; with a 1-byte buffer, "<x>" takes three calls to leave.
    data_out_written = std::min(held_.size(), data_out_size);
    std::memcpy(data_out, held_.data(), data_out_written);
    held_.erase(0, data_out_written);
    // A partial match waits for more input, or for the final call.
    return held_.empty() && !pending_a_ ? RESPONSE_FILTER_DONE
                                        : RESPONSE_FILTER_NEED_MORE_DATA;
  }

 private:
  std::string held_;
  bool pending_a_ = false;
  IMPLEMENT_REFCOUNTING(ReplaceFilter);
};

// One-pass reference result; it pairs 'A' with a following 'B' the same way, so "AAB" also gives
// "A<x>".
std::string Expected(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == 'A' && i + 1 < in.size() && in[i + 1] == 'B') {
      out += "<x>";
      ++i;
    } else {
      out += in[i];
    }
  }
  return out;
}

TEST(ResponseFilterRunnerTest, ChunkBordersAndSmallOutputBuffers) {
  // A run of 1000 'A' before a 'B' keeps a match pending across many chunks, and the trailing
  // "ABA" ends on an 'A' that only the final call flushes.
  const std::string body = "xxABxxAAByyAB" + std::string(1000, 'A') + "B" +
                           std::string(300, 'z') + "ABA";
  struct Limits {
    size_t chunk, out;
  };
  // Chunk and buffer sizes of 1 force every pending match and every held byte across call borders.
  const Limits limits[] = {{1, 1}, {2, 3}, {3, 1}, {7, 64}, {4096, 2}};
  for (const Limits& l : limits) {
    SCOPED_TRACE(std::to_string(l.chunk) + "/" + std::to_string(l.out));
    std::string out;
    FilterLimits fl;
    fl.input_chunk = l.chunk;
    fl.output_buffer = l.out;
    ASSERT_EQ(FilterResult::kFiltered,
              RunResponseFilter(new ReplaceFilter(), body, &out, fl));
    EXPECT_EQ(Expected(body), out);
  }
}

// Filters defined by a single function.
class FnFilter : public CefResponseFilter {
 public:
  typedef std::function<
      FilterStatus(void*, size_t, size_t&, void*, size_t, size_t&)>
      Fn;
  FnFilter(bool init, Fn fn) : init_(init), fn_(std::move(fn)) {}
  bool InitFilter() override { return init_; }
  FilterStatus Filter(void* in,
                      size_t in_size,
                      size_t& in_read,
                      void* out,
                      size_t out_size,
                      size_t& written) override {
    ++calls;
    return fn_(in, in_size, in_read, out, out_size, written);
  }
  // Counts Filter calls so a test can bound how long the runner keeps trying.
  int calls = 0;

 private:
  bool init_;
  Fn fn_;
  IMPLEMENT_REFCOUNTING(FnFilter);
};

TEST(ResponseFilterRunnerTest, DeclinedFailedAndStuckFilters) {
  std::string out = "x";
  // fn_ is empty here, so a declined InitFilter must give kDeclined without calling Filter.
  EXPECT_EQ(FilterResult::kDeclined,
            RunResponseFilter(new FnFilter(false, nullptr), "body", &out));

  CefRefPtr<FnFilter> failing =
      new FnFilter(true, [](void*, size_t, size_t&, void*, size_t, size_t&) {
        return RESPONSE_FILTER_ERROR;
      });
  EXPECT_EQ(FilterResult::kFailed, RunResponseFilter(failing, "body", &out));

  // Reads nothing and writes nothing for ever: must not hang.
  CefRefPtr<FnFilter> stuck = new FnFilter(
      true, [](void*, size_t, size_t& in_read, void*, size_t, size_t& w) {
        // Neither consumes input nor writes output; the runner must notice there is no progress
        // and fail within 100 calls.
        in_read = 0;
        w = 0;
        return RESPONSE_FILTER_NEED_MORE_DATA;
      });
  EXPECT_EQ(FilterResult::kFailed, RunResponseFilter(stuck, "body", &out));
  EXPECT_LT(stuck->calls, 100);

  // Claims to have read more than it was given.
  CefRefPtr<FnFilter> liar = new FnFilter(
      true, [](void*, size_t size, size_t& in_read, void*, size_t, size_t& w) {
        // Reports one byte more than it was given; the runner must treat this as failure.
        in_read = size + 1;
        w = 0;
        return RESPONSE_FILTER_DONE;
      });
  EXPECT_EQ(FilterResult::kFailed, RunResponseFilter(liar, "body", &out));
}

TEST(ResponseFilterRunnerTest, EmptyBodyStillGetsTheFinalCall) {
  // A filter that only writes once the body is complete.
  CefRefPtr<FnFilter> trailer = new FnFilter(
      true,
      [](void* in, size_t size, size_t& in_read, void* out, size_t, size_t& w) {
        in_read = size;
        w = 0;
        // A null in marks the final call, which the runner must make even when the body is empty.
        if (!in) {
          std::memcpy(out, "end", 3);
          w = 3;
          return RESPONSE_FILTER_DONE;
        }
        return RESPONSE_FILTER_NEED_MORE_DATA;
      });
  std::string out;
  EXPECT_EQ(FilterResult::kFiltered, RunResponseFilter(trailer, "", &out));
  EXPECT_EQ("end", out);
}

}  // namespace
