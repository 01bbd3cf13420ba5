// Answers the page's requests that the browser hands over through the
// Fetch domain: requests of the mapped custom-scheme origins, and document
// requests (every navigation), so that the application's request handler,
// resource request handler and scheme handler factories decide them.
//
// The order is the framework's: OnBeforeBrowse on the UI thread (documents
// only), then on the IO thread the resource request handler - the client's,
// else the one of the browser's request context handler -
// (OnBeforeResourceLoad, GetResourceHandler) and the scheme's factory, then
// the resource handler itself on a resource thread of its own, never the UI
// thread.

#ifndef KOVREL_FRAMEWORK_ENGINE_REQUEST_INTERCEPTOR_H_
#define KOVREL_FRAMEWORK_ENGINE_REQUEST_INTERCEPTOR_H_

#include <string>

#include "cdp/fetch.h"
#include "cdp/network.h"
#include "devtools/devtools_connection.h"
#include "include/cef_request.h"

namespace engine {

class BrowserImpl;

class RequestInterceptor {
 public:
  // What the page's requests stop for.
  static cdp::fetch::Enable FetchPatterns();

  // A Fetch.requestPaused event of |browser|'s page.
  static void OnRequestPaused(BrowserImpl* browser,
                              const devtools::Json& params);

  // The next document request of |frame_id| was started by the application
  // (LoadURL), not by a page: it has no initiator.
  // A Page.frameNavigated event of |browser|'s page: frame |frame_id| has a
  // new document, and the requests of the one before are given up. The
  // browser does not report those as failed while they wait for us.
  static void OnFrameNavigated(BrowserImpl* browser,
                               const std::string& frame_id);

  // A Network.loadingFailed event of |browser|'s page. A request the page
  // cancelled (it navigated away, it was closed) has its handler stopped.
  static void OnLoadingFailed(BrowserImpl* browser,
                              const std::string& request_id,
                              bool canceled);

  // With |request| (LoadRequest), that document request is sent with its
  // method, headers and body.
  // Network.responseReceived and Network.loadingFinished of |browser|'s
  // page: a request whose resource request handler follows it hears of its
  // response and, with the failures above, of its end (OnResourceLoadComplete
  // with the body's bytes as received).
  static void OnResponseReceived(BrowserImpl* browser,
                                 const cdp::network::ResponseReceived& event);
  static void OnLoadingFinished(BrowserImpl* browser,
                                const std::string& request_id,
                                double encoded_data_length);

  static void NoteBrowserNavigation(BrowserImpl* browser,
                                    const std::string& frame_id,
                                    CefRefPtr<CefRequest> request = nullptr);
  // Also stops the handlers still at work for |browser|.
  static void ForgetBrowser(BrowserImpl* browser);
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_REQUEST_INTERCEPTOR_H_
