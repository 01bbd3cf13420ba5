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
#include "devtools/devtools_connection.h"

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
  static void NoteBrowserNavigation(BrowserImpl* browser,
                                    const std::string& frame_id);
  static void ForgetBrowser(BrowserImpl* browser);
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_REQUEST_INTERCEPTOR_H_
