// Requests the browser process makes itself, outside any page: through the
// browser's network stack, so the request context's cookies and cache and
// the browser's proxy apply as they would to a page of that context.
//
// In this framework a request is the top-level load of a hidden page of the
// request context, stopped at its response and read from there: the method,
// headers and upload data are the request's own, and no page ever shows the
// answer. Custom schemes, and the hosts the application answers itself
// (resource handlers of browsers), are not reachable this way; such a
// request fails as the network would fail it.
//
// Browser process only. The client is called on the thread that created
// the request (it must be a framework thread); after OnRequestComplete it is
// called no more.

#ifndef CEF_INCLUDE_CEF_URLREQUEST_H_
#define CEF_INCLUDE_CEF_URLREQUEST_H_

#include "include/cef_auth_callback.h"
#include "include/cef_base.h"
#include "include/cef_request.h"
#include "include/cef_request_context.h"
#include "include/cef_resource_request_handler.h"
#include "include/cef_response.h"

// Flags of CefRequest::SetFlags that URL requests honour:
// UR_FLAG_REPORT_UPLOAD_PROGRESS (OnUploadProgress is called) and
// UR_FLAG_NO_DOWNLOAD_DATA (the body is not handed to OnDownloadData;
// progress is still reported). Other flags have no effect.

class CefURLRequestClient;

class CefURLRequest : public virtual CefBaseRefCounted {
 public:
  typedef cef_urlrequest_status_t Status;
  typedef cef_errorcode_t ErrorCode;

  // Starts |request| (copied; later changes to it have no effect) in
  // |request_context|, the global one when null. Always returns a request:
  // one that cannot be made (a URL that is not http or https, no browser
  // process) completes at once with UR_FAILED.
  static CefRefPtr<CefURLRequest> Create(
      CefRefPtr<CefRequest> request,
      CefRefPtr<CefURLRequestClient> client,
      CefRefPtr<CefRequestContext> request_context);

  // The request as it was started; read-only.
  virtual CefRefPtr<CefRequest> GetRequest() = 0;
  virtual CefRefPtr<CefURLRequestClient> GetClient() = 0;
  virtual Status GetRequestStatus() = 0;
  // ERR_NONE unless the status is UR_FAILED (the network's code) or
  // UR_CANCELED (ERR_ABORTED).
  virtual ErrorCode GetRequestError() = 0;
  // The response once its headers arrived (status, status text, MIME type,
  // headers, final URL); null before. Read-only.
  virtual CefRefPtr<CefResponse> GetResponse() = 0;
  // Not tracked by this framework: always false.
  virtual bool ResponseWasCached() = 0;
  // Stops the request: OnRequestComplete follows with UR_CANCELED, and no
  // other callback after it. Any thread; no effect once complete.
  virtual void Cancel() = 0;
};

class CefURLRequestClient : public virtual CefBaseRefCounted {
 public:
  // The request ended: GetRequestStatus() says how.
  virtual void OnRequestComplete(CefRefPtr<CefURLRequest> request) = 0;

  // |total| is -1 when unknown. The upload is reported once, whole, when the
  // server has answered it: the browser does not report it in parts.
  virtual void OnUploadProgress(CefRefPtr<CefURLRequest> request,
                                int64 current,
                                int64 total) = 0;
  virtual void OnDownloadProgress(CefRefPtr<CefURLRequest> request,
                                  int64 current,
                                  int64 total) = 0;
  // The next piece of the body.
  virtual void OnDownloadData(CefRefPtr<CefURLRequest> request,
                              const void* data,
                              size_t data_length) = 0;

  // A server or proxy asks for credentials. Return true and call |callback|
  // now or later to answer; false refuses, and the request goes on without
  // them (the server's 401 or 407 answer is the response).
  virtual bool GetAuthCredentials(bool isProxy,
                                  const CefString& host,
                                  int port,
                                  const CefString& realm,
                                  const CefString& scheme,
                                  CefRefPtr<CefAuthCallback> callback) = 0;
};

#endif  // CEF_INCLUDE_CEF_URLREQUEST_H_
