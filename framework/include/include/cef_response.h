// The status, MIME type and headers of a response, as filled in by a
// resource handler or reported by the framework for a loaded resource.

#ifndef CEF_INCLUDE_CEF_RESPONSE_H_
#define CEF_INCLUDE_CEF_RESPONSE_H_

#include <map>

#include "include/cef_base.h"

class CefResponse : public virtual CefBaseRefCounted {
 public:
  typedef std::multimap<CefString, CefString> HeaderMap;

  // A new, writable response: status 0, no MIME type, no headers.
  static CefRefPtr<CefResponse> Create();

  virtual bool IsReadOnly() = 0;

  // Set a non-zero error to fail the request instead of answering it.
  virtual cef_errorcode_t GetError() = 0;
  virtual void SetError(cef_errorcode_t error) = 0;

  virtual int GetStatus() = 0;
  virtual void SetStatus(int status) = 0;

  virtual CefString GetStatusText() = 0;
  virtual void SetStatusText(const CefString& statusText) = 0;

  virtual CefString GetMimeType() = 0;
  virtual void SetMimeType(const CefString& mimeType) = 0;

  virtual CefString GetCharset() = 0;
  virtual void SetCharset(const CefString& charset) = 0;

  // First value of the header |name| (case-insensitive), or empty.
  virtual CefString GetHeaderByName(const CefString& name) = 0;
  // Adds the header, or, when |overwrite| is true, replaces every value it
  // has; an existing header is left alone when |overwrite| is false.
  virtual void SetHeaderByName(const CefString& name,
                               const CefString& value,
                               bool overwrite) = 0;

  virtual void GetHeaderMap(HeaderMap& headerMap) = 0;
  virtual void SetHeaderMap(const HeaderMap& headerMap) = 0;

  // The resolved URL of the response, after redirects.
  virtual CefString GetURL() = 0;
  virtual void SetURL(const CefString& url) = 0;
};

#endif  // CEF_INCLUDE_CEF_RESPONSE_H_
