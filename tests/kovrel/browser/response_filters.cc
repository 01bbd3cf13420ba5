/*
 * Holds the response filters and the choice between them. FindReplaceFilter reads the whole input
 * on every call. It keeps a possible start of a marker in partial_ and sends plain bytes and
 * replacement text through Emit. Output that does not fit waits in overflow_, and that waiting
 * output is written first on the next call. PassThroughFilter instead limits how much it reads to
 * the room in the output. FilterFor decides which filter, if any, a URL gets.
 */
#include "tests/kovrel/browser/response_filters.h"

#include <algorithm>
#include <cstring>

#include "tests/kovrel/browser/test_runner.h"

namespace client {
namespace response_filters {

namespace {

const char kFilterPath[] = "/response_filter";
const char kFindString[] = "REPLACE_THIS_STRING";
const char kReplaceString[] = "This is the replaced string!";

}  // namespace

// Clears all state, so a new body starts with no partial marker, no waiting output, and a count
// that begins again at 1.
bool FindReplaceFilter::InitFilter() {
  partial_.clear();
  overflow_.clear();
  replacements_ = 0;
  return true;
}

void FindReplaceFilter::Emit(const std::string& text,
                             char* out,
                             size_t out_size,
                             size_t* written) {
  // Held-back output goes first, so the order of the body is kept.
  size_t fits = 0;
  // Once anything is waiting in overflow_, all later text goes there too, even if the buffer has
  // room, so the body's order is kept.
  if (overflow_.empty())
    fits = std::min(text.size(), out_size - *written);
  if (fits > 0) {
    std::memcpy(out + *written, text.data(), fits);
    *written += fits;
  }
  // Appends only the part that did not fit; when everything fit, nothing is appended.
  overflow_.append(text, fits, std::string::npos);
}

CefResponseFilter::FilterStatus FindReplaceFilter::Filter(
    void* data_in,
    size_t data_in_size,
    size_t& data_in_read,
    void* data_out,
    size_t data_out_size,
    size_t& data_out_written) {
  char* out = static_cast<char*>(data_out);
  data_out_written = 0;
  // A null data_in marks the end of the body. Otherwise all the input given is consumed, however
  // little room the output has.
  data_in_read = data_in ? data_in_size : 0;

  // Waiting output goes first into the new buffer; whatever still does not fit stays at the front
  // of overflow_.
  const size_t held = std::min(overflow_.size(), data_out_size);
  if (held > 0) {
    std::memcpy(out, overflow_.data(), held);
    overflow_.erase(0, held);
    data_out_written = held;
  }

  const std::string marker = kFindString;
  const char* in = static_cast<const char*>(data_in);
  for (size_t i = 0; i < data_in_read; ++i) {
    partial_.push_back(in[i]);
    // Drop characters off the front until what is left could still start
    // a marker; what is dropped is plain text.
    while (!partial_.empty() &&
           marker.compare(0, partial_.size(), partial_) != 0) {
      Emit(partial_.substr(0, 1), out, data_out_size, &data_out_written);
      partial_.erase(0, 1);
    }
    if (partial_ == marker) {
      partial_.clear();
      // The count rises with each match, so the first marker becomes "1. This is the replaced
      // string!".
      Emit(std::to_string(++replacements_) + ". " + kReplaceString, out,
           data_out_size, &data_out_written);
    }
  }

  if (!data_in) {
    // The body ended inside what looked like a marker: it was text.
    Emit(partial_, out, data_out_size, &data_out_written);
    partial_.clear();
    // The result stays NEED_MORE_DATA while output is still waiting, and becomes DONE only once
    // all of it has been written.
    return overflow_.empty() ? RESPONSE_FILTER_DONE
                             : RESPONSE_FILTER_NEED_MORE_DATA;
  }
  return RESPONSE_FILTER_NEED_MORE_DATA;
}

CefResponseFilter::FilterStatus PassThroughFilter::Filter(
    void* data_in,
    size_t data_in_size,
    size_t& data_in_read,
    void* data_out,
    size_t data_out_size,
    size_t& data_out_written) {
  if (!data_in) {
    data_in_read = 0;
    data_out_written = 0;
    return RESPONSE_FILTER_DONE;
  }
  // What does not fit stays unread and is offered again.
  const size_t size = std::min(data_in_size, data_out_size);
  std::memcpy(data_out, data_in, size);
  data_in_read = size;
  data_out_written = size;
  return size == data_in_size ? RESPONSE_FILTER_DONE
                              : RESPONSE_FILTER_NEED_MORE_DATA;
}

CefRefPtr<CefResponseFilter> FilterFor(const std::string& url,
                                       const std::string& filter_url) {
  // The test page is checked first, so it gets find-and-replace even if it also begins with
  // filter_url.
  if (test_runner::IsTestUrl(url, kFilterPath))
    return new FindReplaceFilter();
  // An empty filter_url would match every URL in this compare, so it is ruled out first.
  if (!filter_url.empty() && url.compare(0, filter_url.size(), filter_url) == 0)
    return new PassThroughFilter();
  return nullptr;
}

}  // namespace response_filters
}  // namespace client
