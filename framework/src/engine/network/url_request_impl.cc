/*
 * Implements CefURLRequest on top of URLRequestLoader. Start turns the application's request into
 * loader parameters, waits for the request context's storage, then builds and starts a loader with
 * this object as its delegate. The loader's callbacks arrive on the protocol thread, update state
 * under mutex_, and post client calls through Deliver to the runner of the thread that made the
 * request. Complete is the single end point: the first caller sets completing_ and posts
 * OnRequestComplete. Cancel sets canceled_ so queued deliveries are dropped, stops the loader,
 * then completes with UR_CANCELED.
 */
#include "engine/network/url_request_impl.h"

#include <cstdio>

#include "engine/context/request_context_impl.h"
#include "engine/network/url_mapping.h"
#include "engine/ui_task.h"
#include "include/base/cef_logging.h"
#include "include/cef_parser.h"
#include "resources/request_impl.h"

namespace engine {

namespace {

// Answers a challenge once, through the loader; unanswered it refuses.
class AuthCallbackImpl : public CefAuthCallback {
 public:
  explicit AuthCallbackImpl(URLRequestLoader::Delegate::AuthAnswer answer)
      : answer_(std::move(answer)) {}
  // An answer never given becomes a refusal when the last reference goes; after Continue or
  // Cancel, answer_ is already empty and this does nothing.
  ~AuthCallbackImpl() override { Cancel(); }

  void Continue(const CefString& username, const CefString& password) override {
    Answer(true, username.ToString(), password.ToString());
  }
  void Cancel() override { Answer(false, std::string(), std::string()); }

 private:
  // Swapping answer_ out under the lock means only the first of Continue, Cancel or the destructor
  // calls it. The call runs after the lock is released.
  void Answer(bool give, const std::string& user, const std::string& password) {
    URLRequestLoader::Delegate::AuthAnswer answer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      answer.swap(answer_);
    }
    if (answer)
      answer(give, user, password);
  }

  std::mutex mutex_;
  URLRequestLoader::Delegate::AuthAnswer answer_;
  IMPLEMENT_REFCOUNTING(AuthCallbackImpl);
};

// Appends the whole file in 64 KiB reads. The path is opened as a wide string with _wfopen.
// Returns false when the file cannot be opened or a read fails.
bool ReadFileBytes(const CefString& path, std::string* bytes) {
  FILE* file = _wfopen(path.ToWString().c_str(), L"rb");
  if (!file)
    return false;
  char buffer[65536];
  size_t read;
  while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
    bytes->append(buffer, read);
  const bool ok = !ferror(file);
  fclose(file);
  return ok;
}

// The upload data as one body; false when a file of it cannot be read.
bool JoinPostData(CefRefPtr<CefPostData> post_data, std::string* body) {
  // Byte elements and file elements are appended in element order; elements of any other type add
  // nothing.
  CefPostData::ElementVector elements;
  post_data->GetElements(elements);
  for (const auto& element : elements) {
    if (element->GetType() == PDE_TYPE_BYTES) {
      std::string bytes(element->GetBytesCount(), '\0');
      // An element with no bytes adds nothing and GetBytes is not called.
      if (!bytes.empty())
        element->GetBytes(bytes.size(), &bytes[0]);
      body->append(bytes);
    } else if (element->GetType() == PDE_TYPE_FILE) {
      if (!ReadFileBytes(element->GetFile(), body))
        return false;
    }
  }
  return true;
}

// "scheme://host[:port]" of |url|, empty when it has no host.
std::string OriginOf(const std::string& url) {
  CefURLParts parts;
  if (!CefParseURL(url, parts) || parts.host.empty())
    return std::string();
  std::string origin = parts.scheme.ToString() + "://" + parts.host.ToString();
  if (parts.port.length())
    origin += ":" + parts.port.ToString();
  return origin;
}

// The copy takes the URL, method, post data, headers, flags, referrer and first party. Because the
// copy is read-only, a client cannot change the request through GetRequest, and the caller's later
// edits to its own object's fields are not seen here.
CefRefPtr<CefRequest> ReadOnlyCopy(CefRefPtr<CefRequest> request) {
  CefRefPtr<CefRequestImpl> copy = new CefRequestImpl();
  CefRequest::HeaderMap headers;
  request->GetHeaderMap(headers);
  copy->Set(request->GetURL(), request->GetMethod(), request->GetPostData(),
            headers);
  copy->SetFlags(request->GetFlags());
  copy->SetReferrer(request->GetReferrerURL(), request->GetReferrerPolicy());
  copy->SetFirstPartyForCookies(request->GetFirstPartyForCookies());
  copy->SetReadOnly(true);
  return copy.get();
}

}  // namespace

CefRefPtr<URLRequestImpl> URLRequestImpl::Start(
    CefRefPtr<CefRequest> request,
    CefRefPtr<CefURLRequestClient> client,
    CefRefPtr<CefRequestContext> context,
    const std::string& frame_url) {
  // Client callbacks go to the thread that called Start. A thread with no CEF task runner falls
  // back to the UI thread.
  CefRefPtr<CefTaskRunner> runner = CefTaskRunner::GetForCurrentThread();
  if (!runner) {
    LOG(WARNING) << "A URL request made outside the framework's threads "
                    "reports on the UI thread.";
    runner = CefTaskRunner::GetForThread(TID_UI);
  }
  // The object is built before any checks, so every failure below still reaches the client through
  // Complete as a posted OnRequestComplete; Start never returns null.
  CefRefPtr<URLRequestImpl> self =
      new URLRequestImpl(ReadOnlyCopy(request), client, runner);

  URLRequestLoader::Params params;
  params.url = self->request_->GetURL().ToString();
  CefURLParts parts;
  // An unparseable URL fails with ERR_INVALID_URL before any loader exists.
  if (!CefParseURL(params.url, parts)) {
    self->Complete(UR_FAILED, ERR_INVALID_URL);
    return self;
  }
  // Other schemes are answered inside browsers, which this request is not.
  const std::string scheme = parts.scheme.ToString();
  if (scheme != "http" && scheme != "https") {
    self->Complete(UR_FAILED, ERR_UNKNOWN_URL_SCHEME);
    return self;
  }
  params.method = self->request_->GetMethod().ToString();
  if (params.method.empty())
    params.method = "GET";
  CefRefPtr<CefPostData> post_data = self->request_->GetPostData();
  // Post data with no elements counts as no body. A file element that cannot be read fails the
  // whole request with ERR_FILE_NOT_FOUND, and nothing is sent.
  if (post_data && post_data->GetElementCount() > 0) {
    params.has_body = true;
    if (!JoinPostData(post_data, &params.body)) {
      self->Complete(UR_FAILED, ERR_FILE_NOT_FOUND);
      return self;
    }
  }
  CefRequest::HeaderMap headers;
  self->request_->GetHeaderMap(headers);
  for (const auto& header : headers)
    params.headers.emplace_back(header.first, header.second);
  // A frame's page lives at its mapped address; the server sees that one
  // from the page's own requests too.
  const std::string frame = frame_url.empty() ? "" : ToEngineUrl(frame_url);
  // An explicit referrer on the request wins over the frame's address.
  params.referrer = self->request_->GetReferrerURL().ToString();
  if (params.referrer.empty())
    params.referrer = frame;
  const bool safe_method = params.method == "GET" || params.method == "HEAD";
  if (!frame.empty() && !safe_method &&
      self->request_->GetHeaderByName("Origin").empty()) {
    const std::string origin = OriginOf(frame);
    if (!origin.empty())
      params.headers.emplace_back("Origin", origin);
  }

  CefRefPtr<RequestContextImpl> request_context =
      RequestContextImpl::From(context);
  // The lambda holds self and a copy of params, so the request stays alive until storage answers.
  // A context that cannot be made ends the request with ERR_FAILED.
  request_context->storage()->WhenReady(
      [self, params](bool ok, const std::string& context_id,
                     const std::string& error) {
        if (!ok) {
          LOG(WARNING) << "A URL request's context is not available: " << error;
          self->Complete(UR_FAILED, ERR_FAILED);
          return;
        }
        URLRequestLoader::Params with_context = params;
        with_context.browser_context_id = context_id;
        auto loader = std::make_shared<URLRequestLoader>(
            std::move(with_context), self.get());
        {
          // Testing completing_ and storing loader_ under one lock means a Cancel that ran first
          // leaves the new loader unstarted, and a later Cancel finds it.
          std::lock_guard<std::mutex> lock(self->mutex_);
          if (self->completing_)
            return;  // cancelled meanwhile
          self->loader_ = loader;
        }
        // Started outside the lock because Start can finish at once, which calls OnComplete and
        // then Complete, and Complete takes mutex_.
        loader->Start();
      });
  return self;
}

// The request here is already the read-only copy. upload_size_ is the length of the joined body,
// or 0 without post data.
URLRequestImpl::URLRequestImpl(CefRefPtr<CefRequest> request,
                               CefRefPtr<CefURLRequestClient> client,
                               CefRefPtr<CefTaskRunner> runner)
    : request_(request),
      client_(client),
      runner_(runner),
      report_upload_((request->GetFlags() & UR_FLAG_REPORT_UPLOAD_PROGRESS) !=
                     0),
      deliver_data_((request->GetFlags() & UR_FLAG_NO_DOWNLOAD_DATA) == 0),
      upload_size_([&request] {
        std::string body;
        CefRefPtr<CefPostData> post_data = request->GetPostData();
        if (post_data)
          JoinPostData(post_data, &body);
        return static_cast<long long>(body.size());
      }()) {}

// These getters lock because the loader's callbacks write the same fields from another thread.
CefURLRequest::Status URLRequestImpl::GetRequestStatus() {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

CefURLRequest::ErrorCode URLRequestImpl::GetRequestError() {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

CefRefPtr<CefResponse> URLRequestImpl::GetResponse() {
  std::lock_guard<std::mutex> lock(mutex_);
  return response_;
}

// Does nothing once completing_ is set, so a second Cancel, or a Cancel after the end, is ignored.
// canceled_ is set before the loader stops, so any queued delivery is dropped. The loader is
// cancelled outside the lock, and its own Cancel tells this delegate nothing, so Complete is
// called here.
void URLRequestImpl::Cancel() {
  std::shared_ptr<URLRequestLoader> loader;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (completing_)
      return;
    canceled_ = true;
    loader = loader_;
  }
  if (loader)
    loader->Cancel();
  Complete(UR_CANCELED, ERR_ABORTED);
}

void URLRequestImpl::OnResponse(int status,
                                const std::string& status_text,
                                const URLRequestLoader::Headers& headers,
                                const std::string& url) {
  // CefResponse::HeaderMap is a multimap, so repeated header names are kept.
  CefRefPtr<CefResponse> response = CefResponse::Create();
  response->SetStatus(status);
  response->SetStatusText(status_text);
  CefResponse::HeaderMap map;
  for (const auto& header : headers)
    map.insert(std::make_pair(header.first, header.second));
  response->SetHeaderMap(map);
  // For example "text/html; charset=utf-8" gives the MIME type "text/html" and the charset
  // "utf-8". A type with no semicolon has only its trailing spaces removed.
  std::string type = response->GetHeaderByName("Content-Type").ToString();
  const size_t semicolon = type.find(';');
  if (semicolon != std::string::npos) {
    const std::string rest = type.substr(semicolon + 1);
    const size_t charset = rest.find("charset=");
    if (charset != std::string::npos)
      response->SetCharset(rest.substr(charset + 8));
    type = type.substr(0, semicolon);
  }
  while (!type.empty() && type.back() == ' ')
    type.pop_back();
  response->SetMimeType(type);
  // The loader reports the address it loaded; the client sees that address passed through
  // ToAppUrl.
  response->SetURL(ToAppUrl(url));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    response_ = response;
    // expected_ is -1 when the length is unknown and is passed as-is to OnDownloadProgress.
    expected_ = ExpectedBodyLength(headers);
  }
  // The delegate has no upload callback, so when the response arrives the upload is reported once,
  // as complete.
  if (report_upload_ && upload_size_ > 0) {
    CefRefPtr<URLRequestImpl> self(this);
    const long long size = upload_size_;
    Deliver(
        [self, size] { self->client_->OnUploadProgress(self, size, size); });
  }
}

void URLRequestImpl::OnData(const std::string& bytes) {
  long long received, expected;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Totals are taken under the lock and copied into the task, so each progress call carries the
    // counts at the time its piece arrived. For example, pieces of 65536, 65536 and 1000 bytes
    // with Content-Length 132072 report 65536, 131072 and then 132072 of 132072.
    received_ += static_cast<long long>(bytes.size());
    received = received_;
    expected = expected_;
  }
  CefRefPtr<URLRequestImpl> self(this);
  const bool data = deliver_data_;
  Deliver([self, bytes, received, expected, data] {
    // With UR_FLAG_NO_DOWNLOAD_DATA the bytes are dropped and only progress is reported.
    if (data)
      self->client_->OnDownloadData(self, bytes.data(), bytes.size());
    self->client_->OnDownloadProgress(self, received, expected);
  });
}

void URLRequestImpl::OnAuthRequired(bool is_proxy,
                                    const std::string& host,
                                    int port,
                                    const std::string& realm,
                                    const std::string& scheme,
                                    AuthAnswer answer) {
  CefRefPtr<URLRequestImpl> self(this);
  Deliver([self, is_proxy, host, port, realm, scheme, answer] {
    // The callback is made on the client's thread. If the client returns false, Cancel sends the
    // refusal at once. A callback the client keeps but never answers refuses when it is released.
    CefRefPtr<CefAuthCallback> callback = new AuthCallbackImpl(answer);
    if (!self->client_->GetAuthCredentials(is_proxy, host, port, realm, scheme,
                                           callback)) {
      callback->Cancel();
    }
  });
}

void URLRequestImpl::OnComplete(cef_errorcode_t error) {
  // Only ERR_NONE counts as success.
  Complete(error == ERR_NONE ? UR_SUCCESS : UR_FAILED, error);
}

void URLRequestImpl::Deliver(std::function<void()> call) {
  CefRefPtr<URLRequestImpl> self(this);
  // self in the task keeps the request alive until the task runs. canceled_ is checked when the
  // task runs, not when it is posted, so a task queued before Cancel is dropped too.
  runner_->PostTask(new FunctionTask([self, call] {
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      if (self->canceled_)
        return;
    }
    call();
  }));
}

void URLRequestImpl::Complete(Status status, cef_errorcode_t error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first caller wins, whether it is the loader's OnComplete, Cancel or a failure in Start.
    if (completing_)
      return;
    completing_ = true;
    status_ = status;
    error_ = error;
    if (response_)
      response_->SetError(error);
    // The loader is done with this request, or was told to be.
    loader_.reset();
  }
  CefRefPtr<URLRequestImpl> self(this);
  // This task does not check canceled_, so the client hears OnRequestComplete after Cancel too. It
  // is posted to the same runner after any earlier deliveries.
  runner_->PostTask(new FunctionTask([self] {
    if (self->client_)
      self->client_->OnRequestComplete(self);
  }));
}

}  // namespace engine

CefRefPtr<CefURLRequest> CefURLRequest::Create(
    CefRefPtr<CefRequest> request,
    CefRefPtr<CefURLRequestClient> client,
    CefRefPtr<CefRequestContext> request_context) {
  // A null request gives a null result. There is no frame URL here, so no referrer or Origin is
  // taken from a frame.
  if (!request)
    return nullptr;
  return engine::URLRequestImpl::Start(request, client, request_context,
                                       std::string())
      .get();
}
