/*
 * Fetches a URL on behalf of a page's query and answers with the body or a network error through
 * the router callback. OnQuery checks the page and command, cancels any request still running,
 * then starts a GET whose RequestClient collects the body and, on completion, calls back into
 * OnRequestComplete. The client, the request and the callback are held together as the state of
 * the one running request. Forget and OnRequestComplete both detach the client before dropping it,
 * so a request that ends after being let go of reaches no handler.
 */
#include "tests/kovrel/browser/urlrequest_query_handler.h"

#include "include/cef_frame.h"
#include "include/cef_request.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/test_runner.h"

namespace client {

namespace {

const char kTestPath[] = "/urlrequest";
// sizeof counts the terminating null, so kUrlStart is one past the command: the 14 characters of
// "URLRequestTest" put the URL at index 15.
const char kCommand[] = "URLRequestTest";
// The command and one separator character.
const size_t kUrlStart = sizeof(kCommand);

}  // namespace

// Collects the body and tells the handler once the request ends; a client
// the handler let go of tells nobody.
class UrlRequestQueryHandler::RequestClient : public CefURLRequestClient {
 public:
  explicit RequestClient(UrlRequestQueryHandler* owner) : owner_(owner) {}

  // Called before the handler drops the client, so a completion that arrives afterwards calls
  // nobody.
  void Detach() { owner_ = nullptr; }

  void OnRequestComplete(CefRefPtr<CefURLRequest> request) override {
    if (owner_)
      owner_->OnRequestComplete(request, body_);
  }
  void OnUploadProgress(CefRefPtr<CefURLRequest>, int64, int64) override {}
  void OnDownloadProgress(CefRefPtr<CefURLRequest>, int64, int64) override {}
  void OnDownloadData(CefRefPtr<CefURLRequest>,
                      const void* data,
                      size_t data_length) override {
    // Each chunk is appended as it arrives, so body_ holds everything received when the request
    // ends.
    body_.append(static_cast<const char*>(data), data_length);
  }
  // The page has nobody to ask for credentials.
  bool GetAuthCredentials(bool,
                          const CefString&,
                          int,
                          const CefString&,
                          const CefString&,
                          CefRefPtr<CefAuthCallback>) override {
    // Returning false supplies no credentials for the challenge.
    return false;
  }

 private:
  UrlRequestQueryHandler* owner_;
  std::string body_;
  IMPLEMENT_REFCOUNTING(RequestClient);
};

UrlRequestQueryHandler::UrlRequestQueryHandler() {}

UrlRequestQueryHandler::~UrlRequestQueryHandler() {
  // Detaches and cancels any running request so its client cannot call into a destroyed handler;
  // the pending callback is dropped unanswered.
  Forget();
}

bool UrlRequestQueryHandler::OnQuery(CefRefPtr<CefBrowser> browser,
                                     CefRefPtr<CefFrame> frame,
                                     int64 query_id,
                                     const CefString& request,
                                     bool persistent,
                                     CefRefPtr<Callback> callback) {
  CEF_REQUIRE_UI_THREAD();
  // Returning false for other pages or other commands leaves the query to the router's other
  // handlers.
  if (!test_runner::IsTestUrl(frame->GetURL(), kTestPath))
    return false;
  const std::string text = request;
  if (text.compare(0, sizeof(kCommand) - 1, kCommand) != 0)
    return false;

  // Forget clears callback_, so the old callback is kept first and answered only once the old
  // client is detached.
  if (request_) {
    CefRefPtr<Callback> aborted = callback_;
    Forget();
    aborted->Failure(ERR_ABORTED, test_runner::ErrorCodeName(ERR_ABORTED));
  }

  CefRefPtr<CefRequest> get = CefRequest::Create();
  // Nothing after the separator gives an empty URL.
  get->SetURL(text.size() > kUrlStart ? text.substr(kUrlStart) : "");
  get->SetMethod("GET");
  // client_ and callback_ are stored before the request starts, since OnRequestComplete reads
  // both.
  client_ = new RequestClient(this);
  callback_ = callback;
  request_ = frame->CreateURLRequest(get, client_.get());
  if (!request_) {
    // Only a frame outside the browser process makes none.
    Forget();
    // The query was accepted, so it is still answered (with ERR_FAILED) and OnQuery returns true.
    callback->Failure(ERR_FAILED, test_runner::ErrorCodeName(ERR_FAILED));
  }
  return true;
}

void UrlRequestQueryHandler::OnRequestComplete(CefRefPtr<CefURLRequest> request,
                                               const std::string& body) {
  // The callback is taken before the members are cleared, so the answer goes out with the handler
  // already idle.
  CefRefPtr<Callback> callback = callback_;
  client_->Detach();
  client_ = nullptr;
  request_ = nullptr;
  callback_ = nullptr;
  if (!callback)
    return;
  // Success sends whatever body arrived; any other status is answered with the request's error
  // code and its name.
  if (request->GetRequestStatus() == UR_SUCCESS) {
    callback->Success(body);
    return;
  }
  const int error = request->GetRequestError();
  callback->Failure(error, test_runner::ErrorCodeName(error));
}

// Detach comes before Cancel so that a completion caused by the cancel finds no owner; the dropped
// callback is not answered here, so callers answer it themselves.
void UrlRequestQueryHandler::Forget() {
  if (client_)
    client_->Detach();
  if (request_)
    request_->Cancel();
  client_ = nullptr;
  request_ = nullptr;
  callback_ = nullptr;
}

}  // namespace client
