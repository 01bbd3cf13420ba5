// The framework's response object. Handlers fill a writable one; responses
// the engine reports to the application are locked read-only.

#ifndef CEF_SRC_RESOURCES_RESPONSE_IMPL_H_
#define CEF_SRC_RESOURCES_RESPONSE_IMPL_H_

#include <mutex>

#include "include/cef_response.h"

// Every accessor serializes on lock_, and each setter is ignored while read_only_ is set.
// Reference counting comes from IMPLEMENT_REFCOUNTING, and copying and assignment are disallowed.
class CefResponseImpl : public CefResponse {
 public:
  CefResponseImpl() = default;

  bool IsReadOnly() override;
  cef_errorcode_t GetError() override;
  void SetError(cef_errorcode_t error) override;
  int GetStatus() override;
  void SetStatus(int status) override;
  CefString GetStatusText() override;
  void SetStatusText(const CefString& statusText) override;
  CefString GetMimeType() override;
  void SetMimeType(const CefString& mimeType) override;
  CefString GetCharset() override;
  void SetCharset(const CefString& charset) override;
  CefString GetHeaderByName(const CefString& name) override;
  void SetHeaderByName(const CefString& name,
                       const CefString& value,
                       bool overwrite) override;
  void GetHeaderMap(HeaderMap& headerMap) override;
  void SetHeaderMap(const HeaderMap& headerMap) override;
  CefString GetURL() override;
  void SetURL(const CefString& url) override;

  // Locks or unlocks every setter at once, including SetHeaderByName and SetHeaderMap; getters are
  // unaffected.
  void SetReadOnly(bool read_only);

 private:
  // One mutex for all fields, so a getter never reads a value halfway through a setter.
  std::mutex lock_;
  // Checked by every setter except SetReadOnly.
  bool read_only_ = false;
  cef_errorcode_t error_ = ERR_NONE;
  // Stays 0 until a handler sets it; no range is enforced.
  int status_ = 0;
  CefString status_text_;
  CefString mime_type_;
  CefString charset_;
  HeaderMap headers_;
  CefString url_;

  IMPLEMENT_REFCOUNTING(CefResponseImpl);
  DISALLOW_COPY_AND_ASSIGN(CefResponseImpl);
};

#endif  // CEF_SRC_RESOURCES_RESPONSE_IMPL_H_
