// Passes a complete response body through an application's response filter
// the way a body arriving from the network would: in chunks, into an output
// buffer of fixed size, then with empty input until the filter has written
// everything it held back.

#ifndef CEF_SRC_RESOURCES_RESPONSE_FILTER_RUNNER_H_
#define CEF_SRC_RESOURCES_RESPONSE_FILTER_RUNNER_H_

#include <string>

#include "include/cef_response_filter.h"

namespace cef_resources {

struct FilterLimits {
  size_t input_chunk = 64 * 1024;
  size_t output_buffer = 64 * 1024;
};

enum class FilterResult {
  kFiltered,  // |out| holds the filtered body
  kDeclined,  // InitFilter returned false: the body stays as it is
  kFailed,    // the filter reported an error or stopped making progress
};

FilterResult RunResponseFilter(CefRefPtr<CefResponseFilter> filter,
                               const std::string& body,
                               std::string* out,
                               const FilterLimits& limits = FilterLimits());

}  // namespace cef_resources

#endif  // CEF_SRC_RESOURCES_RESPONSE_FILTER_RUNNER_H_
