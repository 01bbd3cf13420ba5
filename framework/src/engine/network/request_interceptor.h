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
//
// One interceptor per browser: what it remembers about the page's requests
// ends with the browser.

#ifndef KOVREL_FRAMEWORK_ENGINE_REQUEST_INTERCEPTOR_H_
#define KOVREL_FRAMEWORK_ENGINE_REQUEST_INTERCEPTOR_H_

#include <functional>
#include <memory>
#include <string>

#include "cdp/fetch.h"
#include "cdp/network.h"
#include "engine/browser/frame_tree.h"
#include "engine/browser/page_host.h"
#include "include/cef_request.h"

namespace engine {

class RequestInterceptor : public PageFeature {
 public:
  // Sees every paused request first; true when it was one of the page's
  // native calls and is answered there.
  using NativeCallHandler =
      std::function<bool(const cdp::fetch::RequestPaused&)>;

  // |host| and |frames| belong to the browser, which owns the interceptor.
  RequestInterceptor(PageHost* host,
                     FrameTree* frames,
                     NativeCallHandler native_calls);
  ~RequestInterceptor() override;

  // What the page's requests stop for.
  static cdp::fetch::Enable FetchPatterns();

  // PageFeature:
  void Subscribe(cdp::Session& session) override;
  void Enable(cdp::Session& session) override;

  // The next document request of |frame_id| was started by the application
  // (LoadURL), not by a page: it has no initiator.
  // With |request| (LoadRequest), that document request is sent with its
  // method, headers and body.
  void NoteNavigation(const std::string& frame_id,
                      CefRefPtr<CefRequest> request = nullptr);
  // The browser closed: the handlers still at work are stopped and nothing
  // is remembered any more.
  void Stop();

  // The events it hears, also for replaying them.
  void OnRequestPaused(const cdp::fetch::RequestPaused& event);
  // Frame |frame_id| has a new document, and the requests of the one before
  // are given up. The browser does not report those as failed while they
  // wait for us.
  void OnFrameNavigated(const std::string& frame_id);
  // A request the page cancelled (it navigated away, it was closed) has its
  // handler stopped.
  void OnLoadingFailed(const std::string& request_id, bool canceled);
  // A request whose resource request handler follows it hears of its
  // response here and, with the failures above or the end of its loading,
  // of its end (OnResourceLoadComplete with the body's bytes as received).
  void OnResponseReceived(const cdp::network::ResponseReceived& event);

  struct State;

 private:
  void OnResponsePaused(const cdp::fetch::RequestPaused& event);

  PageHost* const host_;
  FrameTree* const frames_;
  const NativeCallHandler native_calls_;
  const std::unique_ptr<State> state_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_REQUEST_INTERCEPTOR_H_
