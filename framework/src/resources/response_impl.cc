/*
 * Implements the framework's CefResponse as a record guarded by one mutex: every getter and setter
 * takes lock_, so a handler and the engine may use one response from different threads. Setters
 * silently do nothing once SetReadOnly(true) has been called, while getters keep answering.
 * SetReadOnly itself is not gated, so the flag can be cleared again. Header lookup and update are
 * handed to the FindHeader and SetHeader helpers from header_map.
 */
#include "resources/response_impl.h"

#include "resources/header_map.h"

// static
CefRefPtr<CefResponse> CefResponse::Create() {
  // Starts writable, with ERR_NONE, status 0, and every string and the header map empty.
  return new CefResponseImpl();
}

bool CefResponseImpl::IsReadOnly() {
  std::lock_guard<std::mutex> guard(lock_);
  return read_only_;
}

cef_errorcode_t CefResponseImpl::GetError() {
  std::lock_guard<std::mutex> guard(lock_);
  return error_;
}

void CefResponseImpl::SetError(cef_errorcode_t error) {
  std::lock_guard<std::mutex> guard(lock_);
  // A write to a read-only response is dropped without any signal to the caller.
  if (!read_only_)
    error_ = error;
}

int CefResponseImpl::GetStatus() {
  std::lock_guard<std::mutex> guard(lock_);
  return status_;
}

void CefResponseImpl::SetStatus(int status) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!read_only_)
    status_ = status;
}

CefString CefResponseImpl::GetStatusText() {
  std::lock_guard<std::mutex> guard(lock_);
  return status_text_;
}

void CefResponseImpl::SetStatusText(const CefString& statusText) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!read_only_)
    status_text_ = statusText;
}

CefString CefResponseImpl::GetMimeType() {
  std::lock_guard<std::mutex> guard(lock_);
  return mime_type_;
}

void CefResponseImpl::SetMimeType(const CefString& mimeType) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!read_only_)
    mime_type_ = mimeType;
}

CefString CefResponseImpl::GetCharset() {
  std::lock_guard<std::mutex> guard(lock_);
  return charset_;
}

void CefResponseImpl::SetCharset(const CefString& charset) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!read_only_)
    charset_ = charset;
}

CefString CefResponseImpl::GetHeaderByName(const CefString& name) {
  std::lock_guard<std::mutex> guard(lock_);
  return cef_resources::FindHeader(headers_, name);
}

void CefResponseImpl::SetHeaderByName(const CefString& name,
                                      const CefString& value,
                                      bool overwrite) {
  std::lock_guard<std::mutex> guard(lock_);
  // An empty name is dropped, as is any write while read-only; name matching and the overwrite
  // rule are left to SetHeader.
  if (!read_only_ && !name.empty())
    cef_resources::SetHeader(headers_, name, value, overwrite);
}

void CefResponseImpl::GetHeaderMap(HeaderMap& headerMap) {
  std::lock_guard<std::mutex> guard(lock_);
  // Replaces the caller's map wholesale with a copy taken under the lock, so the caller never sees
  // a header set that a concurrent setter has only half changed.
  headerMap = headers_;
}

void CefResponseImpl::SetHeaderMap(const HeaderMap& headerMap) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!read_only_)
    headers_ = headerMap;
}

CefString CefResponseImpl::GetURL() {
  std::lock_guard<std::mutex> guard(lock_);
  return url_;
}

void CefResponseImpl::SetURL(const CefString& url) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!read_only_)
    url_ = url;
}

// Not an override and not blocked by the flag itself, so code holding a CefResponseImpl can make a
// locked response writable again.
void CefResponseImpl::SetReadOnly(bool read_only) {
  std::lock_guard<std::mutex> guard(lock_);
  read_only_ = read_only;
}
