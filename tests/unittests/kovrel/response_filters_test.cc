// The two response filters, driven the way the engine drives them: the body
// in chunks of every size, into output buffers of every size.

#include <string>

#include "gtest/gtest.h"
#include "resources/response_filter_runner.h"
#include "tests/kovrel/browser/response_filters.h"

namespace client {
namespace response_filters {
namespace {

// Runs one fresh filter over body with input_chunk and output_buffer set to the given sizes. The
// test fails unless the run ends as kFiltered.
std::string Filtered(CefRefPtr<CefResponseFilter> filter,
                     const std::string& body,
                     size_t chunk,
                     size_t out) {
  cef_resources::FilterLimits limits;
  limits.input_chunk = chunk;
  limits.output_buffer = out;
  std::string result;
  EXPECT_EQ(cef_resources::FilterResult::kFiltered,
            cef_resources::RunResponseFilter(filter, body, &result, limits));
  return result;
}

TEST(FindReplaceFilterTest, MarkersSplitAcrossChunksAndSmallBuffers) {
  // Besides two whole markers, the body holds a false start (REPLACE_ followed by a full marker),
  // a stray R before a marker, and a marker cut one character short at the end, which must come
  // through unchanged. Replacements are numbered from 1 within each filter.
  const std::string body =
      "<p>REPLACE_THIS_STRING</p>REPLACE_REPLACE_THIS_STRING"
      "RREPLACE_THIS_STRINGREPLACE_THIS_STRIN";
  const std::string expected =
      "<p>1. This is the replaced string!</p>REPLACE_2. This is the replaced "
      "string!R3. This is the replaced string!REPLACE_THIS_STRIN";
  // A chunk of 1 splits every marker across calls, and an out of 1 forces each replacement out a
  // byte at a time. 19 is the marker's length and 20 is one more.
  for (size_t chunk : {1, 2, 5, 7, 19, 20, 64, 4096}) {
    for (size_t out : {1, 3, 16, 29, 4096}) {
      SCOPED_TRACE("chunk " + std::to_string(chunk) + " out " +
                   std::to_string(out));
      EXPECT_EQ(expected, Filtered(new FindReplaceFilter(), body, chunk, out));
    }
  }
}

TEST(FindReplaceFilterTest, BodiesWithoutMarkersAreUnchanged) {
  // Covers an empty body, a body that is only a marker's prefix, and one whose final R lies past a
  // 64 KiB chunk. Bytes held back as a possible marker start must still be flushed at the end.
  for (const std::string body :
       {std::string(), std::string("plain"), std::string("REPLACE"),
        std::string(70000, 'x') + "R"}) {
    EXPECT_EQ(body,
              Filtered(new FindReplaceFilter(), body, 64 * 1024, 64 * 1024));
  }
}

TEST(PassThroughFilterTest, NothingIsLostWhateverTheBuffers) {
  // 23890 bytes of distinct numbers, so a lost, doubled or reordered piece changes the result.
  std::string body;
  for (int i = 0; i < 5000; ++i)
    body += std::to_string(i) + ",";
  for (size_t chunk : {1, 7, 4096, 1 << 20}) {
    for (size_t out : {1, 5, 4096, 1 << 20}) {
      SCOPED_TRACE("chunk " + std::to_string(chunk) + " out " +
                   std::to_string(out));
      EXPECT_EQ(body, Filtered(new PassThroughFilter(), body, chunk, out));
    }
  }
}

// The response_filter pages get the find filter even when filter_url also matches. Any other url
// gets pass-through only when filter_url starts it, and nothing when filter_url is empty or does
// not match.
TEST(ResponseFilterChoiceTest, ByUrl) {
  struct Case {
    const char* url;
    const char* filter_url;
    const char* kind;
  } cases[] = {
      {"http://tests/response_filter", "", "find"},
      {"http://localhost/response_filter.html?x", "", "find"},
      {"http://tests/response_filter", "http://tests/", "find"},
      {"http://tests/binding", "http://tests/", "pass"},
      {"https://example.com/a", "https://example.com/", "pass"},
      {"https://example.com/a", "", "none"},
      {"http://other/response_filter", "", "none"},
      {"http://tests/binding", "http://tests/x", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    CefRefPtr<CefResponseFilter> filter = FilterFor(c.url, c.filter_url);
    // Names the concrete filter type; other would mean FilterFor returned a type this test does
    // not know.
    const std::string kind =
        !filter                                          ? "none"
        : dynamic_cast<FindReplaceFilter*>(filter.get()) ? "find"
        : dynamic_cast<PassThroughFilter*>(filter.get()) ? "pass"
                                                         : "other";
    EXPECT_EQ(c.kind, kind);
  }
}

}  // namespace
}  // namespace response_filters
}  // namespace client
