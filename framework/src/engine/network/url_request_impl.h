// CefURLRequest: the request's state as the application sees it, and its
// client called on the thread that made the request. The network work is
// the loader's.

#ifndef KOVREL_FRAMEWORK_ENGINE_URL_REQUEST_IMPL_H_
#define KOVREL_FRAMEWORK_ENGINE_URL_REQUEST_IMPL_H_

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/network/url_request_loader.h"
#include "include/cef_task.h"
#include "include/cef_urlrequest.h"

namespace engine {

class URLRequestImpl : public CefURLRequest, public URLRequestLoader::Delegate {
 public:
  // Starts |request| in |context| (the global one when null). A request
  // made for a frame carries |frame_url| as referrer and its origin as
  // Origin of a request with a body; empty for none.
  static CefRefPtr<URLRequestImpl> Start(CefRefPtr<CefRequest> request,
                                         CefRefPtr<CefURLRequestClient> client,
                                         CefRefPtr<CefRequestContext> context,
                                         const std::string& frame_url);

  // CefURLRequest:
  CefRefPtr<CefRequest> GetRequest() override { return request_; }
  CefRefPtr<CefURLRequestClient> GetClient() override { return client_; }
  Status GetRequestStatus() override;
  ErrorCode GetRequestError() override;
  CefRefPtr<CefResponse> GetResponse() override;
  bool ResponseWasCached() override { return false; }
  void Cancel() override;

  // URLRequestLoader::Delegate:
  void OnResponse(int status,
                  const std::string& status_text,
                  const URLRequestLoader::Headers& headers,
                  const std::string& url) override;
  void OnData(const std::string& bytes) override;
  void OnAuthRequired(bool is_proxy,
                      const std::string& host,
                      int port,
                      const std::string& realm,
                      const std::string& scheme,
                      AuthAnswer answer) override;
  void OnComplete(cef_errorcode_t error) override;

 private:
  URLRequestImpl(CefRefPtr<CefRequest> request,
                 CefRefPtr<CefURLRequestClient> client,
                 CefRefPtr<CefTaskRunner> runner);

  // Runs |call| on the client's thread unless the request was cancelled
  // by then.
  void Deliver(std::function<void()> call);
  // Ends the request with |status| and |error| and tells the client, once.
  void Complete(Status status, cef_errorcode_t error);

  const CefRefPtr<CefRequest> request_;  // a read-only copy
  const CefRefPtr<CefURLRequestClient> client_;
  const CefRefPtr<CefTaskRunner> runner_;
  const bool report_upload_;
  const bool deliver_data_;
  const long long upload_size_;
  std::mutex mutex_;
  Status status_ = UR_IO_PENDING;
  cef_errorcode_t error_ = ERR_NONE;
  bool canceled_ = false;
  bool completing_ = false;  // OnRequestComplete is on its way
  CefRefPtr<CefResponse> response_;
  long long expected_ = -1;
  long long received_ = 0;
  std::shared_ptr<URLRequestLoader> loader_;
  IMPLEMENT_REFCOUNTING(URLRequestImpl);
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_URL_REQUEST_IMPL_H_
