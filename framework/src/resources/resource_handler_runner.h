// Drives one CefResourceHandler through its whole conversation and collects
// the answer, so that whatever carries the response to the browser (the
// engine answers intercepted requests with complete bodies) never needs to
// know the handler protocol: immediate or deferred Open, the older
// ProcessRequest/ReadResponse pair, redirects, errors and cancellation.

#ifndef CEF_SRC_RESOURCES_RESOURCE_HANDLER_RUNNER_H_
#define CEF_SRC_RESOURCES_RESOURCE_HANDLER_RUNNER_H_

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "include/cef_request.h"
#include "include/cef_resource_handler.h"
#include "include/cef_response.h"

namespace cef_resources {

struct HandlerOutcome {
  // ERR_NONE when the handler answered; otherwise why the request failed
  // (ERR_ABORTED when the handler cancelled it, ERR_TIMED_OUT when a
  // deferred step never came back, or the error the handler reported).
  cef_errorcode_t error = ERR_NONE;
  // Status, MIME type, charset and headers as the handler set them.
  CefRefPtr<CefResponse> response;
  // Non-empty when the handler answered with a redirect; there is no body.
  std::string redirect_url;
  std::string body;
};

class StepSignal;

// Ends a run from another thread once nobody waits for its answer any more
// (the page went away, the browser closed). The handler's Cancel is called
// at once, even while the run is inside one of its calls, so that a handler
// busy with long work in Open can stop it; a deferred step stops waiting, and
// the run ends with ERR_ABORTED. Cancel is called once per run either way.
class HandlerAbandonment {
 public:
  HandlerAbandonment();
  ~HandlerAbandonment();

  // Any thread; calls after the first, or after the run has ended, do
  // nothing.
  void Abandon();
  bool abandoned() const;

 private:
  friend class HandlerRun;

  // False when the run was abandoned before it began.
  bool Attach(CefRefPtr<CefResourceHandler> handler, StepSignal* signal);
  // Ends the link to the run; true when Abandon has called Cancel already.
  bool Detach();

  mutable std::mutex lock_;
  bool abandoned_ = false;
  bool cancelled_ = false;
  bool ended_ = false;
  CefRefPtr<CefResourceHandler> handler_;
  StepSignal* signal_ = nullptr;
};

// Runs |handler| for |request| on the calling thread, which must not be a
// thread the handler needs for its deferred callbacks. Each deferred step may
// take up to |step_timeout|; work the handler does inside a call (such as a
// long folder walk in Open) is not limited, but |abandonment| can end it. On
// any failure the handler's Cancel is called before returning.
HandlerOutcome RunResourceHandler(
    CefRefPtr<CefResourceHandler> handler,
    CefRefPtr<CefRequest> request,
    std::chrono::milliseconds step_timeout,
    std::shared_ptr<HandlerAbandonment> abandonment = nullptr);

}  // namespace cef_resources

#endif  // CEF_SRC_RESOURCES_RESOURCE_HANDLER_RUNNER_H_
