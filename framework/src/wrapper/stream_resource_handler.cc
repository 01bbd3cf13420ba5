#include "include/wrapper/cef_stream_resource_handler.h"

CefStreamResourceHandler::CefStreamResourceHandler(
    const CefString& mime_type,
    CefRefPtr<CefStreamReader> stream)
    : CefStreamResourceHandler(200,
                               "OK",
                               mime_type,
                               CefResponse::HeaderMap(),
                               stream) {}

CefStreamResourceHandler::CefStreamResourceHandler(
    int status_code,
    const CefString& status_text,
    const CefString& mime_type,
    CefResponse::HeaderMap header_map,
    CefRefPtr<CefStreamReader> stream)
    : status_code_(status_code),
      status_text_(status_text),
      mime_type_(mime_type),
      header_map_(std::move(header_map)),
      stream_(stream) {}

bool CefStreamResourceHandler::Open(CefRefPtr<CefRequest> request,
                                    bool& handle_request,
                                    CefRefPtr<CefCallback> callback) {
  // Everything is at hand; reads come from the stream as they are asked for.
  handle_request = true;
  return true;
}

void CefStreamResourceHandler::GetResponseHeaders(
    CefRefPtr<CefResponse> response,
    int64& response_length,
    CefString& redirectUrl) {
  response->SetStatus(status_code_);
  response->SetStatusText(status_text_);
  response->SetMimeType(mime_type_);
  if (!header_map_.empty())
    response->SetHeaderMap(header_map_);
  // The stream may be read from a position other than its start and its
  // source may grow; the length is whatever the reads deliver.
  response_length = stream_ ? -1 : 0;
}

bool CefStreamResourceHandler::Read(
    void* data_out,
    int bytes_to_read,
    int& bytes_read,
    CefRefPtr<CefResourceReadCallback> callback) {
  bytes_read = 0;
  if (!stream_ || bytes_to_read <= 0)
    return false;
  // Called on the resource thread, never the UI thread, so a stream that
  // may block (a file) is read in place.
  bytes_read = static_cast<int>(
      stream_->Read(data_out, 1, static_cast<size_t>(bytes_to_read)));
  return bytes_read > 0;
}

void CefStreamResourceHandler::Cancel() {
  // Nothing is pending between calls; the stream goes with the handler.
}
