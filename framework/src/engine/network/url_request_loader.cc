/*
 * Carries one request through a hidden browser page over the DevTools protocol. Start creates the
 * page target, OnTargetCreated claims an attachment, and OnAttached enables Fetch interception at
 * both stages and navigates. OnRequestPaused then gives the first request the caller's method,
 * headers and body; at the response it hands status and headers to the delegate and streams the
 * body through TakeBody and ReadNext. Finish is the single exit: it swaps out delegate_ and
 * target_id_ under mutex_, so only the first call reports and closes the page, and running() then
 * turns false. Pending command callbacks hold the loader through shared_ptr.
 */
#include "engine/network/url_request_loader.h"

#include <cstdlib>

#include "cdp/io.h"
#include "cdp/net_errors.h"
#include "cdp/runtime.h"
#include "cdp/target.h"
#include "devtools/base64.h"
#include "engine/browser/engine_channel.h"
#include "engine/browser/page_attachments.h"
#include "engine/engine.h"
#include "engine/network/origin.h"
#include "include/base/cef_logging.h"

namespace engine {

namespace {

// Large enough that a body comes in few commands, small enough that
// progress is reported while it arrives.
constexpr int kReadSize = 64 * 1024;

// ASCII comparison that ignores case, for header names: "content-length" matches "Content-Length".
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (tolower(static_cast<unsigned char>(a[i])) !=
        tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Returns the value of the first match or null. The pointer is into |headers| and is valid only
// while that vector lives.
const std::string* FindHeader(const URLRequestLoader::Headers& headers,
                              const std::string& name) {
  for (const auto& header : headers) {
    if (SameName(header.first, name))
      return &header.second;
  }
  return nullptr;
}

// Keeps the protocol's order and any repeated names.
URLRequestLoader::Headers FromEntries(
    const std::vector<cdp::fetch::HeaderEntry>& entries) {
  URLRequestLoader::Headers headers;
  for (const auto& entry : entries)
    headers.emplace_back(entry.name, entry.value);
  return headers;
}

}  // namespace

// For example, 302 with Location is followed; 302 without Location is treated as a final response
// and given to the delegate; 300 is never followed.
bool IsFollowedRedirect(int status, const URLRequestLoader::Headers& headers) {
  const bool redirect = status == 301 || status == 302 || status == 303 ||
                        status == 307 || status == 308;
  return redirect && FindHeader(headers, "Location");
}

long long ExpectedBodyLength(const URLRequestLoader::Headers& headers) {
  const std::string* encoding = FindHeader(headers, "Content-Encoding");
  // Any encoding other than an empty one or "identity" (in any case) means the length on the wire
  // differs from the decoded body read later, so -1 is returned.
  if (encoding && !encoding->empty() && !SameName(*encoding, "identity"))
    return -1;
  const std::string* length = FindHeader(headers, "Content-Length");
  if (!length || length->empty())
    return -1;
  char* end = nullptr;
  // The whole value must parse: "42" gives 42, " 42" gives 42 because strtoll skips leading space,
  // and "42 ", "4x" or "-5" give -1.
  const long long value = strtoll(length->c_str(), &end, 10);
  if (*end != '\0' || value < 0)
    return -1;
  return value;
}

URLRequestLoader::Headers MergeHeaders(
    const URLRequestLoader::Headers& base,
    const URLRequestLoader::Headers& overrides) {
  URLRequestLoader::Headers merged;
  for (const auto& header : base) {
    if (!FindHeader(overrides, header.first))
      merged.push_back(header);
  }
  for (const auto& header : overrides)
    merged.push_back(header);
  return merged;
}

URLRequestLoader::URLRequestLoader(Params params, CefRefPtr<Delegate> delegate)
    : params_(std::move(params)),
      session_(EngineChannelSource()),
      delegate_(delegate) {}

URLRequestLoader::~URLRequestLoader() = default;

void URLRequestLoader::Start() {
  // With no engine the request ends synchronously, inside Start.
  if (!Engine::Get()) {
    Finish(ERR_FAILED);
    return;
  }
  auto self = shared_from_this();
  std::weak_ptr<URLRequestLoader> weak = self;
  // Event handlers hold only a weak pointer because session_ belongs to the loader; a strong one
  // would keep the loader alive through its own member.
  session_.On<cdp::fetch::RequestPaused>(
      [weak](const cdp::fetch::RequestPaused& e) {
        if (auto loader = weak.lock())
          loader->OnRequestPaused(e);
      });
  session_.On<cdp::fetch::AuthRequired>(
      [weak](const cdp::fetch::AuthRequired& e) {
        if (auto loader = weak.lock())
          loader->OnAuthRequired(e);
      });
  // The page can go from under the request: the browser process ended.
  session_.OnBrowser<cdp::target::TargetDestroyed>(
      [weak](const cdp::target::TargetDestroyed& e) {
        // Only the loss of this request's own page ends it. Before the target is known, target_id_
        // is empty.
        auto loader = weak.lock();
        if (!loader)
          return;
        std::string target;
        {
          std::lock_guard<std::mutex> lock(loader->mutex_);
          target = loader->target_id_;
        }
        if (e.target_id == target)
          loader->Finish(ERR_FAILED);
      });
  BrowserTargetSession().SendToBrowser(
      cdp::target::CreateTarget{"about:blank", params_.browser_context_id},
      [self](const cdp::Response<cdp::target::CreateTargetResult>& made) {
        if (!made.ok) {
          LOG(WARNING) << "No page for a URL request: " << made.error_message;
          self->Finish(ERR_FAILED);
          return;
        }
        self->OnTargetCreated(made.result.target_id);
      });
}

void URLRequestLoader::Cancel() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The delegate is cleared first, so Finish finds it null and reports nothing. Finish still
    // closes the page if it is known; otherwise OnTargetCreated closes it when it arrives.
    delegate_ = nullptr;
  }
  Finish(ERR_ABORTED);
}

bool URLRequestLoader::running() {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_ != nullptr;
}

void URLRequestLoader::OnTargetCreated(const std::string& target_id) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored before the cancel check so TargetDestroyed and Finish can find the page.
    target_id_ = target_id;
    if (!delegate_) {
      // Cancelled while the page was being made.
      PageAttachments::Get()->Close(target_id);
      return;
    }
  }
  auto self = shared_from_this();
  PageAttachments::Get()->Claim(
      target_id, [self](const PageAttachments::Attachment& a) {
        // An empty session id means the claim failed; a.error says why.
        if (a.session_id.empty()) {
          LOG(WARNING) << "No session for a URL request's page: " << a.error;
          self->Finish(ERR_FAILED);
          return;
        }
        self->OnAttached(a.session_id, a.waiting);
      });
}

void URLRequestLoader::OnAttached(const std::string& session_id, bool waiting) {
  // A cancel during the claim ends here, and Finish closes the now-known page.
  if (!running()) {
    Finish(ERR_ABORTED);
    return;
  }
  auto self = shared_from_this();
  // Handlers hold the loader while they run; Finish() closes the session.
  session_.Attach(session_id, self, [] {});
  cdp::fetch::Enable enable;
  // The Request stage lets the first request be rewritten; the Response stage lets the body be
  // taken before the page uses it.
  enable.patterns = {{"*", "Request"}, {"*", "Response"}};
  // With this set, challenges come as AuthRequired events handled below.
  enable.handle_auth_requests = true;
  session_.Send(enable);
  // A page held waiting for a debugger would not load until released.
  if (waiting)
    session_.Send(cdp::runtime::RunIfWaitingForDebugger{});
  cdp::page::Navigate navigate;
  navigate.url = params_.url;
  navigate.referrer = params_.referrer;
  session_.Send(navigate,
                [self](const cdp::Response<cdp::page::NavigateResult>& r) {
                  self->OnNavigated(r);
                });
}

void URLRequestLoader::OnRequestPaused(const cdp::fetch::RequestPaused& e) {
  if (!running())
    return;
  // Request-stage pauses include those of followed redirects; ContinueWithRequest decides which
  // get rewritten.
  if (!e.at_response) {
    ContinueWithRequest(e);
    return;
  }
  const Headers headers = FromEntries(e.response_headers);
  // A failure goes on to the load, whose answer names the network's error;
  // a redirect is followed, to the request stage again.
  if (e.response_failed ||
      IsFollowedRedirect(e.response_status_code, headers)) {
    session_.Send(cdp::fetch::ContinueRequest{e.request_id});
    return;
  }
  CefRefPtr<Delegate> delegate;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before OnResponse so that OnNavigated, which may answer later, leaves the ending to the
    // body read.
    answered_ = true;
    delegate = delegate_;
  }
  if (delegate) {
    // The Fetch request's URL excludes the fragment, so it is rejoined. The delegate is called
    // outside the lock.
    delegate->OnResponse(e.response_status_code, e.response_status_text,
                         headers, e.request.url + e.request.url_fragment);
  }
  TakeBody(e.request_id);
}

void URLRequestLoader::ContinueWithRequest(const cdp::fetch::RequestPaused& e) {
  cdp::fetch::ContinueRequest next;
  next.request_id = e.request_id;
  bool first;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Test and set under one lock: only the first request-stage pause gets the caller's method,
    // headers and body; later pauses go on unchanged.
    first = !sent_;
    sent_ = true;
  }
  // A redirect's next request is the browser's to shape (a 303 turns a
  // POST into a GET).
  if (first) {
    next.method = params_.method;
    next.set_headers = true;
    next.headers = MergeHeaders(e.request.headers, params_.headers);
    if (params_.has_body) {
      next.set_post_data = true;
      next.post_data = params_.body;
    }
  }
  auto self = shared_from_this();
  // A rejected continuation ends the request with ERR_INVALID_ARGUMENT.
  session_.Send(next, [self](const cdp::Response<cdp::Empty>& r) {
    if (!r.ok) {
      LOG(WARNING) << "A URL request could not be sent: " << r.error_message;
      self->Finish(ERR_INVALID_ARGUMENT);
    }
  });
}

void URLRequestLoader::TakeBody(const std::string& request_id) {
  auto self = shared_from_this();
  session_.Send(
      cdp::fetch::TakeResponseBodyAsStream{request_id},
      [self, request_id](const cdp::Response<cdp::fetch::BodyStream>& r) {
        if (!r.ok) {
          // A response without a body (HEAD, 204) has no stream.
          self->session_.Send(cdp::fetch::FailRequest{request_id, "Aborted"});
          self->Finish(ERR_NONE);
          return;
        }
        self->ReadNext(r.result.stream, request_id);
      });
}

void URLRequestLoader::ReadNext(const std::string& stream,
                                const std::string& request_id) {
  // Stops the read chain once the request was finished or cancelled.
  if (!running())
    return;
  auto self = shared_from_this();
  // Each piece is at most kReadSize bytes, so a 150000-byte body takes at least three reads; the
  // next read is sent from the previous one's answer, not by looping.
  session_.Send(
      cdp::io::Read{stream, kReadSize},
      [self, stream, request_id](const cdp::Response<cdp::io::ReadResult>& r) {
        if (!r.ok) {
          self->Finish(ERR_FAILED);
          return;
        }
        std::string bytes = r.result.data;
        if (r.result.base64_encoded) {
          std::string decoded;
          // Undecodable data ends the request with ERR_INVALID_RESPONSE.
          if (!devtools::Base64Decode(bytes, &decoded)) {
            self->Finish(ERR_INVALID_RESPONSE);
            return;
          }
          bytes.swap(decoded);
        }
        CefRefPtr<Delegate> delegate;
        {
          std::lock_guard<std::mutex> lock(self->mutex_);
          delegate = self->delegate_;
        }
        if (!delegate)
          return;
        // An empty piece, as can come with eof, is not passed on.
        if (!bytes.empty())
          delegate->OnData(bytes);
        if (!r.result.eof) {
          self->ReadNext(stream, request_id);
          return;
        }
        self->session_.Send(cdp::io::Close{stream});
        // The page is never to show the body.
        self->session_.Send(cdp::fetch::FailRequest{request_id, "Aborted"});
        self->Finish(ERR_NONE);
      });
}

void URLRequestLoader::OnAuthRequired(const cdp::fetch::AuthRequired& e) {
  CefRefPtr<Delegate> delegate;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate = delegate_;
  }
  if (!delegate)
    return;
  std::string host;
  int port = 0;
  // The origin is split into host and port for the delegate; a challenge whose source is "Proxy"
  // is reported as a proxy one.
  SplitOrigin(e.origin, &host, &port);
  auto self = shared_from_this();
  const std::string request_id = e.request_id;
  delegate->OnAuthRequired(
      e.source == "Proxy", host, port, e.realm, e.scheme,
      [self, request_id](bool give, const std::string& user,
                         const std::string& password) {
        // An answer that comes after the request has ended sends nothing.
        if (!self->running())
          return;
        self->session_.Send(cdp::fetch::ContinueWithAuth{
            request_id, give ? "ProvideCredentials" : "CancelAuth", user,
            password});
      });
}

void URLRequestLoader::OnNavigated(
    const cdp::Response<cdp::page::NavigateResult>& r) {
  bool answered, ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    answered = answered_;
    ended = !delegate_;
  }
  // Once the response was taken the load ends as aborted by us; the body
  // read decides. A cancelled load ends the same way.
  if (answered || ended)
    return;
  if (!r.ok) {
    Finish(ERR_FAILED);
  } else if (!r.result.error_text.empty()) {
    // The protocol's error text becomes a network error code through NetErrorFromText.
    Finish(cdp::NetErrorFromText(r.result.error_text));
  } else {
    // The load ended without passing its response by here.
    LOG(WARNING) << "A URL request's load ended unseen: " << params_.url;
    Finish(ERR_FAILED);
  }
}

void URLRequestLoader::Finish(cef_errorcode_t error) {
  CefRefPtr<Delegate> delegate;
  std::string target;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping leaves both empty, so a second Finish finds nothing to close or report.
    delegate.swap(delegate_);
    target.swap(target_id_);
  }
  // The session is closed only once a page exists, and the page is closed with it.
  if (!target.empty()) {
    session_.Close();
    PageAttachments::Get()->Close(target);
  }
  // Called last and outside the lock, because the delegate's handler takes its own lock and may
  // release its hold on this loader.
  if (delegate)
    delegate->OnComplete(error);
}

}  // namespace engine
