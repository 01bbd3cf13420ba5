#ifndef KOVREL_BROWSER_RESPONSE_FILTERS_H_
#define KOVREL_BROWSER_RESPONSE_FILTERS_H_

#include <string>

#include "include/cef_response_filter.h"

namespace client {
namespace response_filters {

// Replaces every "REPLACE_THIS_STRING" of a body with a running count, ". "
// and "This is the replaced string!", also where a marker is split between
// two pieces of input. Output that does not fit is written on the next call.
class FindReplaceFilter : public CefResponseFilter {
 public:
  FindReplaceFilter() {}

  bool InitFilter() override;
  FilterStatus Filter(void* data_in,
                      size_t data_in_size,
                      size_t& data_in_read,
                      void* data_out,
                      size_t data_out_size,
                      size_t& data_out_written) override;

 private:
  void Emit(const std::string& text,
            char* out,
            size_t out_size,
            size_t* written);

  std::string partial_;   // the start of a marker, not yet known to be one
  std::string overflow_;  // output waiting for room
  int replacements_ = 0;
  IMPLEMENT_REFCOUNTING(FindReplaceFilter);
};

// Passes the body through unchanged, reading only as much as the output has
// room for, so that nothing is dropped whatever the buffer sizes.
class PassThroughFilter : public CefResponseFilter {
 public:
  PassThroughFilter() {}

  bool InitFilter() override { return true; }
  FilterStatus Filter(void* data_in,
                      size_t data_in_size,
                      size_t& data_in_read,
                      void* data_out,
                      size_t data_out_size,
                      size_t& data_out_written) override;

 private:
  IMPLEMENT_REFCOUNTING(PassThroughFilter);
};

// The filter for a response of |url|, or null: the find-and-replace filter
// for the response-filter test page, the pass-through filter for URLs that
// begin with |filter_url| (when it is not empty).
CefRefPtr<CefResponseFilter> FilterFor(const std::string& url,
                                       const std::string& filter_url);

}  // namespace response_filters
}  // namespace client

#endif  // KOVREL_BROWSER_RESPONSE_FILTERS_H_
