// A resource handler that answers 200 with a string, for test pages served
// without a network.

#ifndef KOVREL_TESTS_ENGINETESTS_STRING_RESOURCE_HANDLER_H_
#define KOVREL_TESTS_ENGINETESTS_STRING_RESOURCE_HANDLER_H_

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "include/cef_resource_handler.h"

namespace enginetest {

// Serves body_ with status 200 and mime_type_; the default constructor leaves both empty until
// SetContent.
class StringResourceHandler : public CefResourceHandler {
 public:
  StringResourceHandler() = default;
  StringResourceHandler(std::string mime_type, std::string body)
      : mime_type_(std::move(mime_type)), body_(std::move(body)) {}

  bool Open(CefRefPtr<CefRequest> request,
            bool& handle_request,
            CefRefPtr<CefCallback> callback) override {
    // handle_request true with a true result marks the request as handled at once, so callback is
    // not used.
    handle_request = true;
    return true;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response,
                          int64& response_length,
                          CefString& redirectUrl) override {
    response->SetStatus(200);
    response->SetMimeType(mime_type_);
    // The exact length tells the engine where the body ends.
    response_length = static_cast<int64>(body_.size());
  }
  bool Read(void* data_out,
            int bytes_to_read,
            int& bytes_read,
            CefRefPtr<CefResourceReadCallback> callback) override {
    bytes_read = 0;
    // Returning false once every byte is out ends the body; with a 10-byte body and bytes_to_read
    // 4, calls give 4, 4, 2, then false.
    if (offset_ >= body_.size())
      return false;
    size_t n =
        std::min(static_cast<size_t>(bytes_to_read), body_.size() - offset_);
    memcpy(data_out, body_.data() + offset_, n);
    offset_ += n;
    bytes_read = static_cast<int>(n);
    return true;
  }
  void Cancel() override {}

 protected:
  // For handlers that learn what to answer only in Open.
  void SetContent(std::string mime_type, std::string body) {
    // Must run before GetResponseHeaders, which reads both fields.
    mime_type_ = std::move(mime_type);
    body_ = std::move(body);
  }

 private:
  std::string mime_type_;
  std::string body_;
  // Bytes already handed out by Read; never reset, so one instance serves one response.
  size_t offset_ = 0;
  IMPLEMENT_REFCOUNTING(StringResourceHandler);
};

}  // namespace enginetest

#endif  // KOVREL_TESTS_ENGINETESTS_STRING_RESOURCE_HANDLER_H_
