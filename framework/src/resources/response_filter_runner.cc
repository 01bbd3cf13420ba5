#include "resources/response_filter_runner.h"

#include <algorithm>
#include <vector>

namespace cef_resources {

namespace {

// A filter that neither reads nor writes this many times in a row is stuck.
const int kMaxIdleCalls = 16;

}  // namespace

FilterResult RunResponseFilter(CefRefPtr<CefResponseFilter> filter,
                               const std::string& body,
                               std::string* out,
                               const FilterLimits& limits) {
  out->clear();
  if (!filter->InitFilter())
    return FilterResult::kDeclined;
  std::vector<char> buffer(std::max<size_t>(limits.output_buffer, 1));
  const size_t chunk = std::max<size_t>(limits.input_chunk, 1);
  size_t offset = 0;
  int idle = 0;
  cef_response_filter_status_t status = RESPONSE_FILTER_NEED_MORE_DATA;

  // The body's chunks; each is offered until the filter has read all of it.
  while (offset < body.size()) {
    const size_t end = std::min(body.size(), offset + chunk);
    while (offset < end) {
      size_t in_read = 0, written = 0;
      const size_t in_size = end - offset;
      status = filter->Filter(const_cast<char*>(body.data()) + offset, in_size,
                              in_read, buffer.data(), buffer.size(), written);
      if (status == RESPONSE_FILTER_ERROR || in_read > in_size ||
          written > buffer.size()) {
        return FilterResult::kFailed;
      }
      out->append(buffer.data(), written);
      offset += in_read;
      idle = (in_read == 0 && written == 0) ? idle + 1 : 0;
      if (idle >= kMaxIdleCalls)
        return FilterResult::kFailed;
    }
  }

  // The body is complete: output the filter still holds comes with empty
  // input, until it says it is done. Also once for an empty body, so that a
  // filter that writes only at the end gets its chance.
  if (body.empty())
    status = RESPONSE_FILTER_NEED_MORE_DATA;
  while (status == RESPONSE_FILTER_NEED_MORE_DATA) {
    size_t in_read = 0, written = 0;
    status = filter->Filter(nullptr, 0, in_read, buffer.data(), buffer.size(),
                            written);
    if (status == RESPONSE_FILTER_ERROR || in_read != 0 ||
        written > buffer.size()) {
      return FilterResult::kFailed;
    }
    out->append(buffer.data(), written);
    // A filter that has nothing more to write but does not say done is
    // taken as done: the response is complete either way.
    if (written == 0)
      break;
  }
  return FilterResult::kFiltered;
}

}  // namespace cef_resources
