#include "engine/network/request_interceptor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "cdp/net_errors.h"
#include "cdp/network.h"
#include "cdp/page.h"
#include "engine/network/url_mapping.h"
#include "engine/ui_task.h"
#include "include/base/cef_logging.h"
#include "include/cef_request_callback.h"
#include "include/cef_request_context.h"
#include "include/cef_request_context_handler.h"
#include "include/cef_resource_request_handler.h"
#include "include/cef_scheme.h"
#include "ipc/page_script.h"
#include "resources/request_impl.h"
#include "resources/resource_handler_runner.h"
#include "resources/response_filter_runner.h"
#include "resources/response_impl.h"
#include "resources/scheme_handler_registry.h"

namespace engine {

namespace {

// How long one deferred step of a resource handler may take.
const std::chrono::milliseconds kHandlerStepTimeout(60000);

// Request identifiers the application sees are unique across browsers.
std::atomic<uint64_t> g_next_request_id{1};

using cdp::fetch::HeaderEntry;

cef_resource_type_t ResourceType(const std::string& type, bool main_frame) {
  if (type == "Document")
    return main_frame ? RT_MAIN_FRAME : RT_SUB_FRAME;
  if (type == "Stylesheet")
    return RT_STYLESHEET;
  if (type == "Script")
    return RT_SCRIPT;
  if (type == "Image")
    return RT_IMAGE;
  if (type == "Font")
    return RT_FONT_RESOURCE;
  if (type == "Media")
    return RT_MEDIA;
  if (type == "XHR" || type == "Fetch")
    return RT_XHR;
  if (type == "Ping")
    return RT_PING;
  return RT_SUB_RESOURCE;
}

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

// What LoadRequest asked to send, copied when it was called so that later
// changes to the application's request object do not reach the network.
struct ApplicationRequest {
  std::string method;
  CefRequest::HeaderMap headers;
  bool has_body = false;
  std::string body;
};

std::string BodyOf(CefRefPtr<CefPostData> post_data) {
  std::string body;
  if (!post_data)
    return body;
  CefPostData::ElementVector elements;
  post_data->GetElements(elements);
  for (const CefRefPtr<CefPostDataElement>& element : elements) {
    if (element->GetType() == PDE_TYPE_BYTES) {
      std::string bytes(element->GetBytesCount(), '\0');
      if (!bytes.empty())
        bytes.resize(element->GetBytes(bytes.size(), &bytes[0]));
      body += bytes;
    } else if (element->GetType() == PDE_TYPE_FILE) {
      LOG(WARNING) << "A file in the body of a loaded request is not sent: "
                   << element->GetFile().ToString();
    }
  }
  return body;
}

// |base| with every header of |overrides| in place of those of the same
// name (names compare without case).
CefRequest::HeaderMap MergeHeaders(const CefRequest::HeaderMap& base,
                                   const CefRequest::HeaderMap& overrides) {
  std::set<std::string> replaced;
  for (const auto& header : overrides)
    replaced.insert(Lower(header.first.ToString()));
  CefRequest::HeaderMap merged;
  for (const auto& header : base) {
    if (!replaced.count(Lower(header.first.ToString())))
      merged.insert(header);
  }
  for (const auto& header : overrides)
    merged.insert(header);
  return merged;
}

// Everything known about one paused request while it travels between
// threads.
struct Paused {
  // Keeps the browser, and so |host| and |state|, alive.
  CefRefPtr<CefBrowser> browser;
  PageHost* host = nullptr;
  RequestInterceptor::State* state = nullptr;
  CefRefPtr<CefFrame> frame;
  std::string frame_id;
  // How many documents the frame had had when the request came.
  uint64_t document = 0;
  std::string request_id;
  std::string network_id;
  std::string engine_url;
  bool is_navigation = false;
  bool mapped = false;
  std::string scheme;
  std::string host_name;
  std::string initiator;
  CefRefPtr<CefRequestImpl> request;
  CefRefPtr<CefResourceRequestHandler> resource_request_handler;
  // The request as the page sent it, to tell what the application changed.
  std::string engine_method;
  // As the request object holds them: without Referer, kept apart.
  CefRequest::HeaderMap engine_headers;
  std::string engine_referrer;
  std::string engine_body;
};

// A request whose resource request handler hears of its end.
struct Load {
  std::shared_ptr<Paused> paused;
  CefRefPtr<CefResponse> response;
  double header_bytes = 0;
};

}  // namespace

// What the interceptor remembers about its page's requests.
struct RequestInterceptor::State {
  // Handlers at work, so that a request the page gives up stops its handler
  // instead of letting it work on (a data script walks a whole folder tree)
  // for an answer nobody takes.
  struct Running {
    std::string frame_id;
    uint64_t document;
    bool is_navigation;
    std::shared_ptr<cef_resources::HandlerAbandonment> abandonment;
  };

  std::mutex mutex;  // guards everything below
  // Frames whose next document request the application started.
  std::set<std::string> navigations;
  // Requests sent on to the network whose response the application's
  // resource request handler may want to filter, by Fetch request id.
  std::map<std::string, std::shared_ptr<Paused>> awaiting_response;
  // By network request id.
  std::multimap<std::string, Running> running;
  // Documents each frame has committed, by frame id.
  std::map<std::string, uint64_t> frame_documents;
  // What LoadRequest asked the next document request of a frame to send,
  // by frame id.
  std::map<std::string, ApplicationRequest> application_requests;
  // Requests whose resource request handler hears of their end, by network
  // request id (a redirect keeps the id; its new request takes the entry
  // over).
  std::map<std::string, Load> loads;
};

namespace {

void Fail(const std::shared_ptr<Paused>& p, cef_errorcode_t error) {
  p->host->session().Send(
      cdp::fetch::FailRequest{p->request_id, cdp::ErrorReasonFor(error)});
}

// Runs |task| on the IO thread and waits for it, as the resource request
// handler's callbacks must run there; false when it could not run in time
// (the IO thread is gone, or the application's callback hangs).
bool RunOnIoAndWait(std::function<void()> task) {
  if (CefCurrentlyOn(TID_IO)) {
    task();
    return true;
  }
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  if (!PostTo(TID_IO, [task, done] {
        task();
        done->set_value();
      })) {
    return false;
  }
  return finished.wait_for(kHandlerStepTimeout) == std::future_status::ready;
}

// |location| against |base|, both engine URLs; enough to name the target of
// a redirect the way the application sees it.
std::string ResolveLocation(const std::string& base,
                            const std::string& location) {
  size_t colon = location.find(':');
  if (colon != std::string::npos && colon > 0 &&
      location.find_first_of("/?#") > colon) {
    return location;  // has a scheme of its own
  }
  const size_t scheme_end = base.find("://");
  if (scheme_end == std::string::npos)
    return location;
  if (location.compare(0, 2, "//") == 0)
    return base.substr(0, scheme_end + 1) + location;
  const size_t path_start = base.find('/', scheme_end + 3);
  const std::string origin =
      path_start == std::string::npos ? base : base.substr(0, path_start);
  if (!location.empty() && location[0] == '/')
    return origin + location;
  std::string path = path_start == std::string::npos ? std::string("/")
                                                     : base.substr(path_start);
  path = path.substr(0, path.find_first_of("?#"));
  if (!location.empty() && location[0] == '?')
    return origin + path + location;
  return origin + path.substr(0, path.rfind('/') + 1) + location;
}

void ContinueUnchanged(const std::shared_ptr<Paused>& p) {
  cdp::fetch::ContinueRequest command;
  command.request_id = p->request_id;
  std::string url = ToEngineUrl(p->request->GetURL().ToString());
  if (url != p->engine_url)
    command.url = url;
  // What LoadRequest or OnBeforeResourceLoad changed goes to the network.
  const std::string method = p->request->GetMethod().ToString();
  if (!method.empty() && method != p->engine_method)
    command.method = method;
  const std::string body = BodyOf(p->request->GetPostData());
  if (body != p->engine_body) {
    command.set_post_data = true;
    command.post_data = body;
  }
  CefRequest::HeaderMap headers;
  p->request->GetHeaderMap(headers);
  if (headers != p->engine_headers) {
    // The list replaces every header, so the referrer goes back in.
    command.set_headers = true;
    for (const auto& header : headers) {
      command.headers.emplace_back(header.first.ToString(),
                                   header.second.ToString());
    }
    std::string referrer = p->request->GetReferrerURL().ToString();
    if (referrer.empty())
      referrer = p->engine_referrer;
    if (!referrer.empty())
      command.headers.emplace_back("Referer", referrer);
  }
  // Only requests with a resource request handler can have a response
  // filter; every other response goes by without a stop.
  if (p->resource_request_handler) {
    // A browser that closed meanwhile has been forgotten already (closed()
    // turns true before Stop takes the lock); an entry kept now would hold
    // it, and its request context, for good.
    std::lock_guard<std::mutex> lock(p->state->mutex);
    if (!p->host->closed()) {
      command.intercept_response = true;
      p->state->awaiting_response[p->request_id] = p;
    }
  }
  p->host->session().Send(command);
}

// Replaces |body| by what |filter| makes of it; false when the filter
// failed.
bool FilterBody(CefRefPtr<CefResponseFilter> filter, std::string* body) {
  std::string out;
  switch (cef_resources::RunResponseFilter(filter, *body, &out)) {
    case cef_resources::FilterResult::kFiltered:
      body->swap(out);
      return true;
    case cef_resources::FilterResult::kDeclined:
      return true;
    case cef_resources::FilterResult::kFailed:
      break;
  }
  return false;
}

// On a resource thread: runs the handler and hands the answer to the page.
void RunHandler(std::shared_ptr<Paused> p,
                CefRefPtr<CefResourceHandler> handler) {
  auto abandonment = std::make_shared<cef_resources::HandlerAbandonment>();
  RequestInterceptor::State* state = p->state;
  std::multimap<std::string, RequestInterceptor::State::Running>::iterator
      running;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    // A browser that closed meanwhile has been forgotten already.
    if (p->host->closed())
      abandonment->Abandon();
    running = state->running.emplace(
        p->network_id,
        RequestInterceptor::State::Running{p->frame_id, p->document,
                                           p->is_navigation, abandonment});
  }
  cef_resources::HandlerOutcome outcome = cef_resources::RunResourceHandler(
      handler, p->request.get(), kHandlerStepTimeout, abandonment);
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->running.erase(running);
  }
  if (outcome.error != ERR_NONE) {
    Fail(p, outcome.error);
    return;
  }
  cdp::fetch::FulfillRequest command;
  command.request_id = p->request_id;
  int status = outcome.response ? outcome.response->GetStatus() : 200;
  if (status <= 0)
    status = 200;
  if (!outcome.redirect_url.empty()) {
    std::string target = outcome.redirect_url;
    if (p->resource_request_handler) {
      CefRefPtr<CefResponse> response =
          outcome.response ? outcome.response : new CefResponseImpl();
      auto new_url = std::make_shared<std::string>(target);
      RunOnIoAndWait([p, response, new_url] {
        CefString url = *new_url;
        p->resource_request_handler->OnResourceRedirect(
            p->browser, p->frame, p->request.get(), response, url);
        *new_url = url.ToString();
      });
      if (!new_url->empty())
        target = *new_url;
    }
    command.response_code = status >= 300 && status < 400 ? status : 302;
    command.response_headers.push_back({"Location", ToEngineUrl(target)});
    p->host->session().Send(command);
    return;
  }
  bool has_content_type = false;
  if (outcome.response) {
    CefResponse::HeaderMap map;
    outcome.response->GetHeaderMap(map);
    for (auto& entry : map) {
      std::string name = entry.first.ToString();
      std::string lower = Lower(name);
      // The body is handed over whole; its length is the browser's to set.
      if (lower == "content-length" || lower == "transfer-encoding")
        continue;
      if (lower == "content-type")
        has_content_type = true;
      command.response_headers.push_back({name, entry.second.ToString()});
    }
    std::string mime = outcome.response->GetMimeType().ToString();
    if (!has_content_type && !mime.empty()) {
      std::string charset = outcome.response->GetCharset().ToString();
      command.response_headers.push_back(
          {"Content-Type",
           charset.empty() ? mime : mime + "; charset=" + charset});
    }
  }
  std::string body = outcome.body;
  if (p->resource_request_handler && outcome.response) {
    CefRefPtr<CefResponse> response = outcome.response;
    RunOnIoAndWait([p, response] {
      // The handler's answer is final: there is no request to restart.
      if (p->resource_request_handler->OnResourceResponse(
              p->browser, p->frame, p->request.get(), response)) {
        LOG(WARNING) << "A response given by a resource handler cannot be "
                        "restarted: "
                     << p->request->GetURL().ToString();
      }
    });
  }
  if (p->resource_request_handler && outcome.response) {
    CefRefPtr<CefResponseFilter> filter =
        p->resource_request_handler->GetResourceResponseFilter(
            p->browser, p->frame, p->request.get(), outcome.response);
    if (filter && !FilterBody(filter, &body)) {
      Fail(p, ERR_FAILED);
      return;
    }
  }
  if (outcome.response &&
      IsRewritableMimeType(outcome.response->GetMimeType().ToString())) {
    body = MapUrlsInText(body);
  }
  command.response_code = status;
  command.body = std::move(body);
  if (outcome.response)
    command.response_phrase = outcome.response->GetStatusText().ToString();
  p->host->session().Send(command);
}

void StartHandler(std::shared_ptr<Paused> p,
                  CefRefPtr<CefResourceHandler> handler) {
  std::thread(RunHandler, p, handler).detach();
}

void ChooseHandler(std::shared_ptr<Paused> p);

class RequestCallbackImpl : public CefRequestCallback {
 public:
  explicit RequestCallbackImpl(std::shared_ptr<Paused> p) : p_(std::move(p)) {}
  void Continue(bool allow) override { Answer(allow); }
  void Cancel() override { Answer(false); }

 private:
  void Answer(bool allow) {
    std::shared_ptr<Paused> p;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      p.swap(p_);
    }
    if (!p)
      return;
    if (!allow) {
      Fail(p, ERR_ABORTED);
      return;
    }
    PostTo(TID_IO, [p] { ChooseHandler(p); });
  }
  std::mutex mutex_;
  std::shared_ptr<Paused> p_;
  IMPLEMENT_REFCOUNTING(RequestCallbackImpl);
};

// On the IO thread, after OnBeforeResourceLoad agreed.
void ChooseHandler(std::shared_ptr<Paused> p) {
  CefRefPtr<CefResourceHandler> handler;
  if (p->resource_request_handler) {
    handler = p->resource_request_handler->GetResourceHandler(
        p->browser, p->frame, p->request.get());
  }
  // The application may have pointed the request elsewhere.
  std::string url = ToEngineUrl(p->request->GetURL().ToString());
  p->mapped = ParseMappedUrl(url, &p->scheme, &p->host_name);
  if (!handler && p->mapped) {
    CefRefPtr<CefSchemeHandlerFactory> factory =
        cef_resources::SchemeHandlerRegistry::Get().Find(p->scheme,
                                                         p->host_name);
    if (factory) {
      p->request->SetReadOnly(true);
      handler =
          factory->Create(p->browser, p->frame, p->scheme, p->request.get());
      p->request->SetReadOnly(false);
    }
  }
  if (handler) {
    StartHandler(p, handler);
  } else if (p->mapped) {
    Fail(p, ERR_FAILED);  // a custom scheme nobody answers
  } else {
    ContinueUnchanged(p);
  }
}

// On the IO thread.
void AskResourceHandlers(std::shared_ptr<Paused> p) {
  CefRefPtr<CefRequestHandler> request_handler = p->host->handlers().request();
  if (request_handler) {
    bool disable_default = false;
    p->resource_request_handler = request_handler->GetResourceRequestHandler(
        p->browser, p->frame, p->request.get(), p->is_navigation, false,
        p->initiator, disable_default);
  }
  if (!p->resource_request_handler) {
    // The browser's request context has its say when the client had none.
    CefRefPtr<CefRequestContext> context =
        p->browser->GetHost()->GetRequestContext();
    CefRefPtr<CefRequestContextHandler> context_handler =
        context ? context->GetHandler() : nullptr;
    if (context_handler) {
      bool disable_default = false;
      p->resource_request_handler = context_handler->GetResourceRequestHandler(
          p->browser, p->frame, p->request.get(), p->is_navigation, false,
          p->initiator, disable_default);
    }
  }
  if (p->resource_request_handler && !p->network_id.empty()) {
    std::lock_guard<std::mutex> lock(p->state->mutex);
    if (!p->host->closed())
      p->state->loads[p->network_id] = Load{p, nullptr, 0};
  }
  if (p->resource_request_handler) {
    cef_return_value_t rv = p->resource_request_handler->OnBeforeResourceLoad(
        p->browser, p->frame, p->request.get(), new RequestCallbackImpl(p));
    if (rv == RV_CANCEL) {
      Fail(p, ERR_ABORTED);
      return;
    }
    if (rv == RV_CONTINUE_ASYNC)
      return;  // the callback carries on
  }
  ChooseHandler(p);
}

void ContinueResponse(PageHost* host, const std::string& request_id) {
  cdp::fetch::ContinueRequest command;
  command.request_id = request_id;
  host->session().Send(command);
}

// The response as the application sees it, from the browser's report.
CefRefPtr<CefResponse> ResponseFromNetwork(
    const std::string& url,
    int status,
    const std::string& status_text,
    const std::vector<HeaderEntry>& headers) {
  CefRefPtr<CefResponseImpl> response = new CefResponseImpl();
  response->SetURL(url);
  response->SetStatus(status);
  response->SetStatusText(status_text);
  CefResponse::HeaderMap map;
  std::string content_type;
  for (const HeaderEntry& header : headers) {
    map.insert(std::make_pair(CefString(header.name), CefString(header.value)));
    if (Lower(header.name) == "content-type")
      content_type = header.value;
  }
  response->SetHeaderMap(map);
  const size_t semicolon = content_type.find(';');
  std::string mime = Lower(content_type.substr(0, semicolon));
  mime.erase(0, mime.find_first_not_of(" \t"));
  mime.erase(mime.find_last_not_of(" \t") + 1);
  response->SetMimeType(mime);
  const size_t charset = Lower(content_type).find("charset=");
  if (charset != std::string::npos) {
    std::string value = content_type.substr(charset + 8);
    value = value.substr(0, value.find(';'));
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    response->SetCharset(value);
  }
  response->SetReadOnly(true);
  return response;
}

// On a resource thread: the network's body through |filter|, to the page.
void FulfillFiltered(std::shared_ptr<Paused> p,
                     CefRefPtr<CefResponseFilter> filter,
                     int status,
                     std::string status_text,
                     std::vector<HeaderEntry> headers,
                     std::string body) {
  if (!FilterBody(filter, &body)) {
    Fail(p, ERR_FAILED);
    return;
  }
  cdp::fetch::FulfillRequest command;
  command.request_id = p->request_id;
  command.response_code = status;
  // The browser hands over the body decoded and whole; its length and
  // encoding are no longer those the server announced.
  for (const HeaderEntry& header : headers) {
    const std::string name = Lower(header.name);
    if (name != "content-length" && name != "content-encoding" &&
        name != "transfer-encoding") {
      command.response_headers.push_back(header);
    }
  }
  command.body = std::move(body);
  command.response_phrase = status_text;
  p->host->session().Send(command);
}

// On the IO thread: asks for a filter and, if there is one, for the body.
void FilterNetworkResponse(std::shared_ptr<Paused> p,
                           int status,
                           std::string status_text,
                           std::vector<HeaderEntry> headers) {
  const std::string url_before = p->request->GetURL().ToString();
  CefRefPtr<CefResponse> response =
      ResponseFromNetwork(url_before, status, status_text, headers);
  if (p->resource_request_handler->OnResourceResponse(
          p->browser, p->frame, p->request.get(), response)) {
    const std::string url_after = p->request->GetURL().ToString();
    if (!url_after.empty() && url_after != url_before) {
      // Restarted elsewhere: the page follows a redirect there, which keeps
      // the method and body.
      cdp::fetch::FulfillRequest command;
      command.request_id = p->request_id;
      command.response_code = 307;
      command.response_headers.push_back({"Location", ToEngineUrl(url_after)});
      command.body = std::string();
      p->host->session().Send(command);
      return;
    }
  }
  CefRefPtr<CefResponseFilter> filter =
      p->resource_request_handler->GetResourceResponseFilter(
          p->browser, p->frame, p->request.get(), response);
  if (!filter) {
    ContinueResponse(p->host, p->request_id);
    return;
  }
  p->host->session().Send(
      cdp::fetch::GetResponseBody{p->request_id},
      [p, filter, status, status_text,
       headers](const cdp::Response<cdp::fetch::ResponseBody>& result) {
        if (!result.ok) {
          Fail(p, ERR_FAILED);
          return;
        }
        std::thread(FulfillFiltered, p, filter, status, status_text, headers,
                    result.result.body)
            .detach();
      });
}

// On the IO thread: a redirect from the network, whose target the resource
// request handler may change.
void RedirectNetworkResponse(std::shared_ptr<Paused> p,
                             int status,
                             std::string status_text,
                             std::vector<HeaderEntry> headers) {
  std::string location;
  for (const HeaderEntry& header : headers) {
    if (Lower(header.name) == "location")
      location = header.value;
  }
  const std::string app_target = ToAppUrl(
      ResolveLocation(ToEngineUrl(p->request->GetURL().ToString()), location));
  CefString new_url = app_target;
  CefRefPtr<CefResponse> response = ResponseFromNetwork(
      p->request->GetURL().ToString(), status, status_text, headers);
  p->resource_request_handler->OnResourceRedirect(
      p->browser, p->frame, p->request.get(), response, new_url);
  const std::string chosen = new_url.ToString();
  if (chosen.empty() || chosen == app_target) {
    ContinueResponse(p->host, p->request_id);
    return;
  }
  cdp::fetch::FulfillRequest command;
  command.request_id = p->request_id;
  command.response_code = status;
  for (const HeaderEntry& header : headers) {
    const std::string name = Lower(header.name);
    if (name != "location" && name != "content-length" &&
        name != "content-encoding" && name != "transfer-encoding") {
      command.response_headers.push_back(header);
    }
  }
  command.response_headers.push_back({"Location", ToEngineUrl(chosen)});
  command.body = std::string();
  p->host->session().Send(command);
}

// The end of a request its resource request handler follows.
void CompleteLoad(RequestInterceptor::State* state,
                  const std::string& network_id,
                  cef_urlrequest_status_t status,
                  double encoded_data_length) {
  Load load;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto it = state->loads.find(network_id);
    if (it == state->loads.end())
      return;
    load = it->second;
    state->loads.erase(it);
  }
  // The protocol counts the headers in; the application asks for the body.
  const int64 received =
      status == UR_SUCCESS ? static_cast<int64>(std::max(
                                 0.0, encoded_data_length - load.header_bytes))
                           : 0;
  CefRefPtr<CefResponse> response = load.response;
  if (!response)
    response = new CefResponseImpl();
  std::shared_ptr<Paused> p = load.paused;
  PostTo(TID_IO, [p, response, status, received] {
    p->resource_request_handler->OnResourceLoadComplete(
        p->browser, p->frame, p->request.get(), response, status, received);
  });
}

}  // namespace

RequestInterceptor::RequestInterceptor(PageHost* host,
                                       FrameTree* frames,
                                       NativeCallHandler native_calls)
    : host_(host),
      frames_(frames),
      native_calls_(std::move(native_calls)),
      state_(std::make_unique<State>()) {}

RequestInterceptor::~RequestInterceptor() = default;

cdp::fetch::Enable RequestInterceptor::FetchPatterns() {
  // Every request stops once before it is sent: the application's resource
  // request handler may answer any URL (hosts such as http://tests/ exist
  // only there), and the custom schemes' requests must be answered here.
  // Responses stop only for requests that asked to (see ContinueUnchanged).
  // The pages' native calls keep a pattern of their own so that they stay
  // intercepted whatever becomes of the general one.
  cdp::fetch::Enable enable;
  enable.patterns = {{std::string("*") + ipc::kNativePath, "Request"},
                     {"*", "Request"}};
  // Credentials come from the application's request handler.
  enable.handle_auth_requests = true;
  return enable;
}

void RequestInterceptor::Subscribe(cdp::Session& session) {
  session.On<cdp::fetch::RequestPaused>(
      [this](const cdp::fetch::RequestPaused& e) { OnRequestPaused(e); });
  // A frame with a new document, or a request the page cancelled, gives up
  // the handlers still at work for what the page no longer shows.
  session.On<cdp::page::FrameNavigated>(
      [this](const cdp::page::FrameNavigated& e) {
        OnFrameNavigated(e.frame.id);
      });
  session.On<cdp::network::LoadingFailed>(
      [this](const cdp::network::LoadingFailed& e) {
        OnLoadingFailed(e.request_id, e.canceled);
      });
  // A request whose resource request handler follows it hears of its
  // response and of its end.
  session.On<cdp::network::ResponseReceived>(
      [this](const cdp::network::ResponseReceived& e) {
        OnResponseReceived(e);
      });
  session.On<cdp::network::LoadingFinished>(
      [this](const cdp::network::LoadingFinished& e) {
        CompleteLoad(state_.get(), e.request_id, UR_SUCCESS,
                     e.encoded_data_length);
      });
}

void RequestInterceptor::Enable(cdp::Session& session) {
  session.Send(FetchPatterns());
}

void RequestInterceptor::NoteNavigation(const std::string& frame_id,
                                        CefRefPtr<CefRequest> request) {
  ApplicationRequest sent;
  if (request) {
    sent.method = request->GetMethod().ToString();
    request->GetHeaderMap(sent.headers);
    CefRefPtr<CefPostData> post_data = request->GetPostData();
    sent.has_body = post_data && post_data->GetElementCount() > 0;
    sent.body = BodyOf(post_data);
  }
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->navigations.insert(frame_id);
  // A later plain LoadURL of the frame must not inherit an earlier body.
  if (request)
    state_->application_requests[frame_id] = std::move(sent);
  else
    state_->application_requests.erase(frame_id);
}

void RequestInterceptor::OnResponseReceived(
    const cdp::network::ResponseReceived& event) {
  CefRefPtr<CefResponseImpl> response = new CefResponseImpl();
  response->SetURL(ToAppUrl(event.url));
  response->SetStatus(event.status);
  response->SetStatusText(event.status_text);
  response->SetMimeType(event.mime_type);
  CefResponse::HeaderMap map;
  for (const auto& header : event.headers)
    map.insert(
        std::make_pair(CefString(header.first), CefString(header.second)));
  response->SetHeaderMap(map);
  response->SetReadOnly(true);
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto it = state_->loads.find(event.request_id);
  if (it == state_->loads.end())
    return;
  it->second.response = response;
  it->second.header_bytes = event.encoded_data_length;
}

void RequestInterceptor::OnFrameNavigated(const std::string& frame_id) {
  std::vector<std::shared_ptr<cef_resources::HandlerAbandonment>> abandoned;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    const uint64_t document = ++state_->frame_documents[frame_id];
    for (const auto& [network_id, running] : state_->running) {
      // The frame's own navigation request is the new document.
      if (running.frame_id == frame_id && !running.is_navigation &&
          running.document < document) {
        abandoned.push_back(running.abandonment);
      }
    }
  }
  // Outside the lock: a handler's Cancel is the application's code.
  for (const auto& abandonment : abandoned)
    abandonment->Abandon();
}

void RequestInterceptor::OnLoadingFailed(const std::string& request_id,
                                         bool canceled) {
  CompleteLoad(state_.get(), request_id, canceled ? UR_CANCELED : UR_FAILED,
               0);
  if (!canceled)
    return;
  std::vector<std::shared_ptr<cef_resources::HandlerAbandonment>> abandoned;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto range = state_->running.equal_range(request_id);
    for (auto it = range.first; it != range.second; ++it)
      abandoned.push_back(it->second.abandonment);
  }
  for (const auto& abandonment : abandoned)
    abandonment->Abandon();
}

void RequestInterceptor::Stop() {
  // The requests dropped below may hold the last references to the browser,
  // which owns this interceptor: it lives until the end of this call.
  CefRefPtr<CefBrowser> keep = host_->browser();
  std::vector<std::shared_ptr<cef_resources::HandlerAbandonment>> abandoned;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const auto& [network_id, running] : state_->running)
      abandoned.push_back(running.abandonment);
  }
  // Outside the lock: a handler's Cancel is the application's code.
  for (const auto& abandonment : abandoned)
    abandonment->Abandon();

  // The requests waiting for their response hold the browser: they go now,
  // not with it.
  std::map<std::string, std::shared_ptr<Paused>> awaiting;
  std::map<std::string, Load> loads;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->navigations.clear();
    state_->frame_documents.clear();
    state_->application_requests.clear();
    awaiting.swap(state_->awaiting_response);
    loads.swap(state_->loads);
  }
}

void RequestInterceptor::OnRequestPaused(const cdp::fetch::RequestPaused& e) {
  // The pages' native calls go to the renderer host before anything else.
  if (native_calls_ && native_calls_(e))
    return;
  if (e.at_response) {
    OnResponsePaused(e);
    return;
  }
  auto p = std::make_shared<Paused>();
  p->browser = host_->browser();
  p->host = host_;
  p->state = state_.get();
  p->request_id = e.request_id;
  p->network_id = e.network_id;
  p->engine_url = e.request.url + e.request.url_fragment;
  const std::string& frame_id = e.frame_id;
  p->is_navigation = e.resource_type == "Document";
  p->mapped = ParseMappedUrl(p->engine_url, &p->scheme, &p->host_name);

  CefRefPtr<FrameImpl> frame = frames_->Find(frame_id);
  bool main_frame = frame ? frame->IsMain() : false;
  p->frame = frame.get();
  p->frame_id = frame_id;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->frame_documents.find(frame_id);
    p->document = it == state_->frame_documents.end() ? 0 : it->second;
  }

  // Who caused the request: the application (no initiator) or the document
  // of the frame, as the application knows its URL.
  bool by_application = false;
  bool loaded_request = false;
  ApplicationRequest application_request;
  if (p->is_navigation) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    by_application = state_->navigations.erase(frame_id) > 0;
    auto sent = state_->application_requests.find(frame_id);
    if (by_application && sent != state_->application_requests.end()) {
      loaded_request = true;
      application_request = std::move(sent->second);
      state_->application_requests.erase(sent);
    }
  }
  if (!by_application && frame) {
    std::string url = frame->GetURL().ToString();
    if (url.empty() && frame->GetParent())
      url = frame->GetParent()->GetURL().ToString();
    p->initiator = url;
  }

  CefRefPtr<CefRequestImpl> cef_request = new CefRequestImpl();
  cef_request->SetURL(ToAppUrl(p->engine_url));
  cef_request->SetMethod(e.request.method);
  CefRequest::HeaderMap headers;
  for (const auto& [name, value] : e.request.headers)
    headers.insert(std::make_pair(CefString(name), CefString(value)));
  p->engine_method = e.request.method;
  cef_request->SetHeaderMap(headers);
  cef_request->GetHeaderMap(p->engine_headers);
  for (const auto& header : headers) {
    if (Lower(header.first.ToString()) == "referer")
      p->engine_referrer = header.second.ToString();
  }
  if (loaded_request) {
    if (!application_request.method.empty())
      cef_request->SetMethod(application_request.method);
    cef_request->SetHeaderMap(
        MergeHeaders(p->engine_headers, application_request.headers));
  }
  std::string body = e.request.post_data_bytes;
  p->engine_body = body;
  if (loaded_request && application_request.has_body)
    body = application_request.body;
  if (!body.empty()) {
    CefRefPtr<CefPostData> post = CefPostData::Create();
    CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
    element->SetToBytes(body.size(), body.data());
    post->AddElement(element);
    cef_request->SetPostData(post);
  }
  cef_request->SetResourceType(ResourceType(e.resource_type, main_frame));
  cef_request->SetTransitionType(
      p->is_navigation && by_application ? TT_EXPLICIT : TT_LINK);
  cef_request->SetIdentifier(g_next_request_id++);
  cef_request->SetInitiator(p->initiator);
  p->request = cef_request;

  if (p->is_navigation) {
    host_->PostUi([p] {
      CefRefPtr<CefRequestHandler> handler = p->host->handlers().request();
      p->request->SetReadOnly(true);
      bool cancel =
          handler && handler->OnBeforeBrowse(p->browser, p->frame,
                                             p->request.get(), false, false);
      p->request->SetReadOnly(false);
      if (cancel) {
        Fail(p, ERR_ABORTED);
        return;
      }
      PostTo(TID_IO, [p] { AskResourceHandlers(p); });
    });
  } else {
    PostTo(TID_IO, [p] { AskResourceHandlers(p); });
  }
}

// A request stopped at its response stage.
void RequestInterceptor::OnResponsePaused(const cdp::fetch::RequestPaused& e) {
  std::shared_ptr<Paused> p;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto& awaiting = state_->awaiting_response;
    auto it = awaiting.find(e.request_id);
    if (it == awaiting.end() && !e.network_id.empty()) {
      it = std::find_if(awaiting.begin(), awaiting.end(),
                        [&](const auto& entry) {
                          return entry.second->network_id == e.network_id;
                        });
    }
    if (it != awaiting.end()) {
      p = it->second;
      awaiting.erase(it);
    }
  }
  const int status = e.response_status_code;
  bool redirect = false;
  for (const HeaderEntry& header : e.response_headers)
    redirect = redirect || Lower(header.name) == "location";
  if (p && redirect && status >= 300 && status < 400 && !e.response_failed) {
    p->request_id = e.request_id;
    const std::string status_text = e.response_status_text;
    const std::vector<HeaderEntry> headers = e.response_headers;
    PostTo(TID_IO, [p, status, status_text, headers] {
      RedirectNetworkResponse(p, status, status_text, headers);
    });
    return;
  }
  // Failed requests and redirects have no body to filter.
  if (!p || e.response_failed || (redirect && status >= 300 && status < 400)) {
    ContinueResponse(host_, e.request_id);
    return;
  }
  p->request_id = e.request_id;
  const std::string status_text = e.response_status_text;
  const std::vector<HeaderEntry> headers = e.response_headers;
  PostTo(TID_IO, [p, status, status_text, headers] {
    FilterNetworkResponse(p, status, status_text, headers);
  });
}

}  // namespace engine
