// A resource handler answers one request with a response produced by the
// application instead of the network. The framework calls its methods in
// sequence on the resource thread: Open (or the older ProcessRequest), then
// GetResponseHeaders, then Skip/Read (or ReadResponse) until the body is done.
// Cancel may come at any point and ends the request.

#ifndef CEF_INCLUDE_CEF_RESOURCE_HANDLER_H_
#define CEF_INCLUDE_CEF_RESOURCE_HANDLER_H_

#include "include/cef_base.h"
#include "include/cef_callback.h"
#include "include/cef_request.h"
#include "include/cef_response.h"

// Reports the outcome of a Skip that finished later. bytes_skipped > 0 is
// the number of bytes skipped; a value <= 0 is a network error code.
class CefResourceSkipCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(int64 bytes_skipped) = 0;
};

// Reports the outcome of a Read that finished later. bytes_read > 0 is the
// number of bytes written into the buffer, 0 means the body is complete, and
// a negative value is a network error code.
class CefResourceReadCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(int bytes_read) = 0;
};

class CefResourceHandler : public virtual CefBaseRefCounted {
 public:
  // Decides whether and how the request is answered. Set |handle_request| to
  // true and return true to continue at once, true and return false to
  // cancel the request; set it to false and return true to finish later
  // through |callback|. Setting it to false and returning false (the
  // default) falls back to ProcessRequest.
  virtual bool Open(CefRefPtr<CefRequest> request,
                    bool& handle_request,
                    CefRefPtr<CefCallback> callback) {
    handle_request = false;
    return false;
  }

  // Older form of Open: return true and call |callback| when the headers are
  // ready, or false to cancel.
  virtual bool ProcessRequest(CefRefPtr<CefRequest> request,
                              CefRefPtr<CefCallback> callback) {
    return false;
  }

  // Fills in the status, MIME type and headers. Set |response_length| to the
  // body size, or to -1 when it is not known in advance. A non-empty
  // |redirectUrl| turns the response into a redirect to that URL.
  virtual void GetResponseHeaders(CefRefPtr<CefResponse> response,
                                  int64& response_length,
                                  CefString& redirectUrl) = 0;

  // Skips up to |bytes_to_skip| bytes of the body, for range requests.
  // Return true with |bytes_skipped| > 0 when done at once; set it to 0 and
  // return true to finish later through |callback|; return false with a
  // negative error code to fail. The default fails.
  virtual bool Skip(int64 bytes_to_skip,
                    int64& bytes_skipped,
                    CefRefPtr<CefResourceSkipCallback> callback) {
    bytes_skipped = -2;  // Generic failure.
    return false;
  }

  // Copies up to |bytes_to_read| bytes into |data_out|, which stays valid
  // until the read completes. Return true with |bytes_read| > 0 when data was
  // copied at once; set it to 0 and return true to finish later through
  // |callback|; return false with |bytes_read| 0 when the body is complete,
  // or negative on failure. The default fails: handlers answered through
  // ProcessRequest are read with ReadResponse instead.
  virtual bool Read(void* data_out,
                    int bytes_to_read,
                    int& bytes_read,
                    CefRefPtr<CefResourceReadCallback> callback) {
    bytes_read = -2;  // Generic failure.
    return false;
  }

  // Older form of Read, used together with ProcessRequest: return true with
  // |bytes_read| > 0, or true with 0 and call |callback| when more data is
  // ready; false ends the body.
  virtual bool ReadResponse(void* data_out,
                            int bytes_to_read,
                            int& bytes_read,
                            CefRefPtr<CefCallback> callback) {
    bytes_read = -2;
    return false;
  }

  // The request was cancelled; release anything still held for it.
  virtual void Cancel() = 0;
};

#endif  // CEF_INCLUDE_CEF_RESOURCE_HANDLER_H_
