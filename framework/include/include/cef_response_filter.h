#ifndef CEF_INCLUDE_CEF_RESPONSE_FILTER_H_
#define CEF_INCLUDE_CEF_RESPONSE_FILTER_H_

#include <cstddef>

#include "include/cef_base.h"

typedef enum {
  // More input is needed, or more output can be written next time.
  RESPONSE_FILTER_NEED_MORE_DATA,
  // All input has been filtered and all output written.
  RESPONSE_FILTER_DONE,
  // The filter failed; the request is cancelled.
  RESPONSE_FILTER_ERROR
} cef_response_filter_status_t;

// Rewrites a response body as it arrives. Called on the resource thread.
class CefResponseFilter : public virtual CefBaseRefCounted {
 public:
  typedef cef_response_filter_status_t FilterStatus;

  // Return false to leave the response unfiltered.
  virtual bool InitFilter() = 0;

  // Moves bytes from |data_in| (null at the end of the body) to
  // |data_out|, reporting how much was read and written.
  virtual FilterStatus Filter(void* data_in,
                              size_t data_in_size,
                              size_t& data_in_read,
                              void* data_out,
                              size_t data_out_size,
                              size_t& data_out_written) = 0;
};

#endif  // CEF_INCLUDE_CEF_RESPONSE_FILTER_H_
