// Answers every kovrel:// request from a fixed catalog: the stored pages,
// libraries and pictures, and the two data scripts generated on request.

#ifndef KOVREL_BROWSER_SCHEME_HANDLER_H_
#define KOVREL_BROWSER_SCHEME_HANDLER_H_

#include <cstddef>
#include <string>

#include "include/cef_resource_handler.h"
#include "include/cef_scheme.h"
#include "tests/kovrel/browser/walk_control.h"

namespace client {
namespace scheme_handler {

// Registers ContentSchemeHandlerFactory for the content scheme, all hosts.
// Call once in the browser process after the framework is initialised and
// before the first window is created.
void RegisterSchemeHandlerFactory();

// Hands every request a handler of its own, so requests never share state.
class ContentSchemeHandlerFactory : public CefSchemeHandlerFactory {
 public:
  ContentSchemeHandlerFactory() = default;

  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser,
                                       CefRefPtr<CefFrame> frame,
                                       const CefString& scheme_name,
                                       CefRefPtr<CefRequest> request) override;

 private:
  IMPLEMENT_REFCOUNTING(ContentSchemeHandlerFactory);
  DISALLOW_COPY_AND_ASSIGN(ContentSchemeHandlerFactory);
};

// Produces the whole body in Open and hands it out in Read. Runs on the
// resource thread, so generating a data script never blocks the UI thread.
class ContentSchemeHandler : public CefResourceHandler {
 public:
  ContentSchemeHandler();

  // Fills the body for the first catalog entry the URL contains. Returns
  // false (cancelling the request) when nothing matches, or when a data
  // script is asked for by a document that is not one of our own pages.
  bool Open(CefRefPtr<CefRequest> request,
            bool& handle_request,
            CefRefPtr<CefCallback> callback) override;

  void GetResponseHeaders(CefRefPtr<CefResponse> response,
                          int64& response_length,
                          CefString& redirectUrl) override;

  bool Read(void* data_out,
            int bytes_to_read,
            int& bytes_read,
            CefRefPtr<CefResourceReadCallback> callback) override;

  // The request was abandoned (the page went away, the browser closed): a
  // data script still being generated stops at the next folder, from any
  // thread.
  void Cancel() override;

 private:
  WalkControl walk_;
  std::string data_;
  std::string mime_type_;
  std::size_t offset_ = 0;

  IMPLEMENT_REFCOUNTING(ContentSchemeHandler);
  DISALLOW_COPY_AND_ASSIGN(ContentSchemeHandler);
};

}  // namespace scheme_handler
}  // namespace client

#endif  // KOVREL_BROWSER_SCHEME_HANDLER_H_
