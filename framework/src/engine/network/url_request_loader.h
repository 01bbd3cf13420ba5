// One URL request carried out by the browser process: a hidden page of the
// request's browser context is made, its top-level load of the URL is
// stopped before it goes out (to give it the request's method, headers and
// body) and again at its response, whose body is read from there in
// pieces; the page never shows it and is closed at the end.
//
// A top-level load rather than a script's fetch() in some page: it carries
// the context's cookies as a first party would (a page's fetch of another
// site leaves out cookies marked SameSite, which is every cookie that does
// not say otherwise) and is not subject to CORS, and unlike
// Network.loadNetworkResource it is not limited to GET.

#ifndef KOVREL_FRAMEWORK_ENGINE_URL_REQUEST_LOADER_H_
#define KOVREL_FRAMEWORK_ENGINE_URL_REQUEST_LOADER_H_

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "cdp/fetch.h"
#include "cdp/page.h"
#include "cdp/session.h"
#include "include/cef_base.h"
#include "include/internal/cef_types.h"

namespace engine {

class URLRequestLoader : public std::enable_shared_from_this<URLRequestLoader> {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  struct Params {
    std::string url;  // http or https
    std::string method;
    Headers headers;  // replace the browser's headers of the same names
    bool has_body = false;
    std::string body;
    std::string referrer;            // empty: none
    std::string browser_context_id;  // empty: the default one
  };

  // Hears the request on the protocol connection's thread, in this order:
  // OnResponse once, OnData any number of times, OnComplete once; auth
  // challenges before the response. Nothing after OnComplete.
  class Delegate : public virtual CefBaseRefCounted {
   public:
    virtual void OnResponse(int status,
                            const std::string& status_text,
                            const Headers& headers,
                            const std::string& url) = 0;
    virtual void OnData(const std::string& bytes) = 0;
    // |answer| is called once: with true and the credentials to give them,
    // with false to go on without.
    using AuthAnswer = std::function<
        void(bool give, const std::string& user, const std::string& password)>;
    virtual void OnAuthRequired(bool is_proxy,
                                const std::string& host,
                                int port,
                                const std::string& realm,
                                const std::string& scheme,
                                AuthAnswer answer) = 0;
    // ERR_NONE when the whole body was read.
    virtual void OnComplete(cef_errorcode_t error) = 0;
  };

  URLRequestLoader(Params params, CefRefPtr<Delegate> delegate);
  ~URLRequestLoader();

  void Start();
  // The delegate hears nothing more, not even OnComplete; the page goes.
  void Cancel();

 private:
  void OnTargetCreated(const std::string& target_id);
  void OnAttached(const std::string& session_id, bool waiting);
  void OnRequestPaused(const cdp::fetch::RequestPaused& event);
  void OnAuthRequired(const cdp::fetch::AuthRequired& event);
  void OnNavigated(const cdp::Response<cdp::page::NavigateResult>& result);
  void ContinueWithRequest(const cdp::fetch::RequestPaused& event);
  void TakeBody(const std::string& request_id);
  void ReadNext(const std::string& stream, const std::string& request_id);
  // Ends the request once: the delegate hears |error| unless cancelled, the
  // page is closed.
  void Finish(cef_errorcode_t error);
  // Whether the request still runs.
  bool running();

  const Params params_;
  cdp::Session session_;
  std::mutex mutex_;
  CefRefPtr<Delegate> delegate_;  // null once finished or cancelled
  std::string target_id_;
  bool sent_ = false;      // the request went out with its own method
  bool answered_ = false;  // a response was handed to the delegate
};

// Whether |status| with |headers| is a redirect the browser follows.
bool IsFollowedRedirect(int status, const URLRequestLoader::Headers& headers);

// The length the body will have once read, from the response's headers: -1
// when unknown (no Content-Length, or a compressed body, which is read
// decompressed).
long long ExpectedBodyLength(const URLRequestLoader::Headers& headers);

// |base| with every header of |overrides| in place of one of the same name
// (names compared without case), the others after it.
URLRequestLoader::Headers MergeHeaders(
    const URLRequestLoader::Headers& base,
    const URLRequestLoader::Headers& overrides);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_URL_REQUEST_LOADER_H_
