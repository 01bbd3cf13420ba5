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
#include "devtools/base64.h"
#include "engine/browser/browser_impl.h"
#include "engine/engine.h"
#include "engine/network/url_mapping.h"
#include "engine/renderer_host/renderer_host.h"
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

using devtools::Json;

namespace {

// How long one deferred step of a resource handler may take.
const std::chrono::milliseconds kHandlerStepTimeout(60000);

std::mutex g_mutex;
std::map<BrowserImpl*, std::set<std::string>> g_browser_navigations;
std::atomic<uint64_t> g_next_request_id{1};

// What LoadRequest asked to send, copied when it was called so that later
// changes to the application's request object do not reach the network.
struct ApplicationRequest {
  std::string method;
  CefRequest::HeaderMap headers;
  bool has_body = false;
  std::string body;
};
// By browser and frame id; guarded by g_mutex.
std::map<std::pair<BrowserImpl*, std::string>, ApplicationRequest>
    g_application_requests;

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

std::string LowerAscii(std::string text) {
  for (char& c : text)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

// |base| with every header of |overrides| in place of those of the same
// name (names compare without case).
CefRequest::HeaderMap MergeHeaders(const CefRequest::HeaderMap& base,
                                   const CefRequest::HeaderMap& overrides) {
  std::set<std::string> replaced;
  for (const auto& header : overrides)
    replaced.insert(LowerAscii(header.first.ToString()));
  CefRequest::HeaderMap merged;
  for (const auto& header : base) {
    if (!replaced.count(LowerAscii(header.first.ToString())))
      merged.insert(header);
  }
  for (const auto& header : overrides)
    merged.insert(header);
  return merged;
}

using devtools::StringField;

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

// Everything known about one paused request while it travels between
// threads.
struct Paused {
  CefRefPtr<BrowserImpl> browser;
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
  std::string host;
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

void Fail(const std::shared_ptr<Paused>& p, cef_errorcode_t error) {
  p->browser->Send("Fetch.failRequest",
                   {{"requestId", p->request_id},
                    {"errorReason", cdp::ErrorReasonFor(error)}});
}

// Requests sent on to the network whose response the application's
// resource request handler may want to filter, by Fetch request id.
// Keyed by browser too: request ids need not be unique across pages.
std::map<std::pair<BrowserImpl*, std::string>, std::shared_ptr<Paused>>
    g_awaiting_response;

// Requests whose resource request handler hears of their end, by browser
// and network request id (a redirect keeps the id; its new request takes
// the entry over). Guarded by g_mutex.
struct Load {
  std::shared_ptr<Paused> paused;
  CefRefPtr<CefResponse> response;
  double header_bytes = 0;
};
std::map<std::pair<BrowserImpl*, std::string>, Load> g_loads;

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
  cdp::fetch::ContinueRequest params;
  params.request_id = p->request_id;
  std::string url = ToEngineUrl(p->request->GetURL().ToString());
  if (url != p->engine_url)
    params.url = url;
  // What LoadRequest or OnBeforeResourceLoad changed goes to the network.
  const std::string method = p->request->GetMethod().ToString();
  if (!method.empty() && method != p->engine_method)
    params.method = method;
  const std::string body = BodyOf(p->request->GetPostData());
  if (body != p->engine_body) {
    params.set_post_data = true;
    params.post_data = body;
  }
  CefRequest::HeaderMap headers;
  p->request->GetHeaderMap(headers);
  if (headers != p->engine_headers) {
    // The list replaces every header, so the referrer goes back in.
    params.set_headers = true;
    for (const auto& header : headers) {
      params.headers.emplace_back(header.first.ToString(),
                                  header.second.ToString());
    }
    std::string referrer = p->request->GetReferrerURL().ToString();
    if (referrer.empty())
      referrer = p->engine_referrer;
    if (!referrer.empty())
      params.headers.emplace_back("Referer", referrer);
  }
  // Only requests with a resource request handler can have a response
  // filter; every other response goes by without a stop.
  if (p->resource_request_handler) {
    // A browser that closed meanwhile has been forgotten already (closed()
    // turns true before ForgetBrowser takes the lock); an entry kept now
    // would hold it, and its request context, for good.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!p->browser->closed()) {
      params.intercept_response = true;
      g_awaiting_response[{p->browser.get(), p->request_id}] = p;
    }
  }
  p->browser->session().Send(params);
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

// Handlers at work, so that a request the page gives up stops its handler
// instead of letting it work on (a data script walks a whole folder tree)
// for an answer nobody takes. Keyed by browser and network request id.
struct Running {
  std::string frame_id;
  uint64_t document;
  bool is_navigation;
  std::shared_ptr<cef_resources::HandlerAbandonment> abandonment;
};
std::multimap<std::pair<BrowserImpl*, std::string>, Running>
    g_running;  // guarded by g_mutex
// Documents each frame has committed, by browser and frame id.
std::map<std::pair<BrowserImpl*, std::string>, uint64_t>
    g_frame_documents;  // guarded by g_mutex

// On a resource thread: runs the handler and hands the answer to the page.
void RunHandler(std::shared_ptr<Paused> p,
                CefRefPtr<CefResourceHandler> handler) {
  auto abandonment = std::make_shared<cef_resources::HandlerAbandonment>();
  const auto key = std::make_pair(p->browser.get(), p->network_id);
  decltype(g_running)::iterator running;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A browser that closed meanwhile has been forgotten already.
    if (p->browser->closed())
      abandonment->Abandon();
    running = g_running.emplace(
        key, Running{p->frame_id, p->document, p->is_navigation, abandonment});
  }
  cef_resources::HandlerOutcome outcome = cef_resources::RunResourceHandler(
      handler, p->request.get(), kHandlerStepTimeout, abandonment);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_running.erase(running);
  }
  if (outcome.error != ERR_NONE) {
    Fail(p, outcome.error);
    return;
  }
  Json headers = Json::array();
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
            p->browser.get(), p->frame, p->request.get(), response, url);
        *new_url = url.ToString();
      });
      if (!new_url->empty())
        target = *new_url;
    }
    headers.push_back({{"name", "Location"}, {"value", ToEngineUrl(target)}});
    p->browser->Send(
        "Fetch.fulfillRequest",
        {{"requestId", p->request_id},
         {"responseCode", status >= 300 && status < 400 ? status : 302},
         {"responseHeaders", headers}});
    return;
  }
  bool has_content_type = false;
  if (outcome.response) {
    CefResponse::HeaderMap map;
    outcome.response->GetHeaderMap(map);
    for (auto& entry : map) {
      std::string name = entry.first.ToString();
      std::string lower = name;
      for (char& c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
      // The body is handed over whole; its length is the browser's to set.
      if (lower == "content-length" || lower == "transfer-encoding")
        continue;
      if (lower == "content-type")
        has_content_type = true;
      headers.push_back({{"name", name}, {"value", entry.second.ToString()}});
    }
    std::string mime = outcome.response->GetMimeType().ToString();
    if (!has_content_type && !mime.empty()) {
      std::string charset = outcome.response->GetCharset().ToString();
      headers.push_back(
          {{"name", "Content-Type"},
           {"value", charset.empty() ? mime : mime + "; charset=" + charset}});
    }
  }
  std::string body = outcome.body;
  if (p->resource_request_handler && outcome.response) {
    CefRefPtr<CefResponse> response = outcome.response;
    RunOnIoAndWait([p, response] {
      // The handler's answer is final: there is no request to restart.
      if (p->resource_request_handler->OnResourceResponse(
              p->browser.get(), p->frame, p->request.get(), response)) {
        LOG(WARNING) << "A response given by a resource handler cannot be "
                        "restarted: "
                     << p->request->GetURL().ToString();
      }
    });
  }
  if (p->resource_request_handler && outcome.response) {
    CefRefPtr<CefResponseFilter> filter =
        p->resource_request_handler->GetResourceResponseFilter(
            p->browser.get(), p->frame, p->request.get(), outcome.response);
    if (filter && !FilterBody(filter, &body)) {
      Fail(p, ERR_FAILED);
      return;
    }
  }
  if (outcome.response &&
      IsRewritableMimeType(outcome.response->GetMimeType().ToString())) {
    body = MapUrlsInText(body);
  }
  Json params = {{"requestId", p->request_id},
                 {"responseCode", status},
                 {"responseHeaders", headers},
                 {"body", devtools::Base64Encode(body)}};
  std::string text = outcome.response
                         ? outcome.response->GetStatusText().ToString()
                         : std::string();
  if (!text.empty())
    params["responsePhrase"] = text;
  p->browser->Send("Fetch.fulfillRequest", params);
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
        p->browser.get(), p->frame, p->request.get());
  }
  // The application may have pointed the request elsewhere.
  std::string url = ToEngineUrl(p->request->GetURL().ToString());
  p->mapped = ParseMappedUrl(url, &p->scheme, &p->host);
  if (!handler && p->mapped) {
    CefRefPtr<CefSchemeHandlerFactory> factory =
        cef_resources::SchemeHandlerRegistry::Get().Find(p->scheme, p->host);
    if (factory) {
      p->request->SetReadOnly(true);
      handler = factory->Create(p->browser.get(), p->frame, p->scheme,
                                p->request.get());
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
  CefRefPtr<CefClient> client = p->browser->GetClient();
  CefRefPtr<CefRequestHandler> request_handler =
      client ? client->GetRequestHandler() : nullptr;
  if (request_handler) {
    bool disable_default = false;
    p->resource_request_handler = request_handler->GetResourceRequestHandler(
        p->browser.get(), p->frame, p->request.get(), p->is_navigation, false,
        p->initiator, disable_default);
  }
  if (!p->resource_request_handler) {
    // The browser's request context has its say when the client had none.
    CefRefPtr<CefRequestContext> context = p->browser->GetRequestContext();
    CefRefPtr<CefRequestContextHandler> context_handler =
        context ? context->GetHandler() : nullptr;
    if (context_handler) {
      bool disable_default = false;
      p->resource_request_handler = context_handler->GetResourceRequestHandler(
          p->browser.get(), p->frame, p->request.get(), p->is_navigation, false,
          p->initiator, disable_default);
    }
  }
  if (p->resource_request_handler && !p->network_id.empty()) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!p->browser->closed())
      g_loads[{p->browser.get(), p->network_id}] = Load{p, nullptr, 0};
  }
  if (p->resource_request_handler) {
    cef_return_value_t rv = p->resource_request_handler->OnBeforeResourceLoad(
        p->browser.get(), p->frame, p->request.get(),
        new RequestCallbackImpl(p));
    if (rv == RV_CANCEL) {
      Fail(p, ERR_ABORTED);
      return;
    }
    if (rv == RV_CONTINUE_ASYNC)
      return;  // the callback carries on
  }
  ChooseHandler(p);
}

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

void ContinueResponse(CefRefPtr<BrowserImpl> browser,
                      const std::string& request_id) {
  browser->Send("Fetch.continueRequest", {{"requestId", request_id}});
}

// The response as the application sees it, from the browser's report.
CefRefPtr<CefResponse> ResponseFromNetwork(const std::string& url,
                                           int status,
                                           const std::string& status_text,
                                           const Json& headers) {
  CefRefPtr<CefResponseImpl> response = new CefResponseImpl();
  response->SetURL(url);
  response->SetStatus(status);
  response->SetStatusText(status_text);
  CefResponse::HeaderMap map;
  std::string content_type;
  for (const Json& header : headers) {
    const std::string name = StringField(header, "name");
    const std::string value = StringField(header, "value");
    map.insert(std::make_pair(CefString(name), CefString(value)));
    if (Lower(name) == "content-type")
      content_type = value;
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
                     Json headers,
                     std::string body) {
  if (!FilterBody(filter, &body)) {
    Fail(p, ERR_FAILED);
    return;
  }
  // The browser hands over the body decoded and whole; its length and
  // encoding are no longer those the server announced.
  Json kept = Json::array();
  for (const Json& header : headers) {
    const std::string name = Lower(StringField(header, "name"));
    if (name != "content-length" && name != "content-encoding" &&
        name != "transfer-encoding") {
      kept.push_back(header);
    }
  }
  Json params = {{"requestId", p->request_id},
                 {"responseCode", status},
                 {"responseHeaders", kept},
                 {"body", devtools::Base64Encode(body)}};
  if (!status_text.empty())
    params["responsePhrase"] = status_text;
  p->browser->Send("Fetch.fulfillRequest", params);
}

// On the IO thread: asks for a filter and, if there is one, for the body.
void FilterNetworkResponse(std::shared_ptr<Paused> p,
                           int status,
                           std::string status_text,
                           Json headers) {
  const std::string url_before = p->request->GetURL().ToString();
  CefRefPtr<CefResponse> response =
      ResponseFromNetwork(url_before, status, status_text, headers);
  if (p->resource_request_handler->OnResourceResponse(
          p->browser.get(), p->frame, p->request.get(), response)) {
    const std::string url_after = p->request->GetURL().ToString();
    if (!url_after.empty() && url_after != url_before) {
      // Restarted elsewhere: the page follows a redirect there, which keeps
      // the method and body.
      p->browser->Send("Fetch.fulfillRequest",
                       {{"requestId", p->request_id},
                        {"responseCode", 307},
                        {"responseHeaders",
                         Json::array({{{"name", "Location"},
                                       {"value", ToEngineUrl(url_after)}}})},
                        {"body", ""}});
      return;
    }
  }
  CefRefPtr<CefResponseFilter> filter =
      p->resource_request_handler->GetResourceResponseFilter(
          p->browser.get(), p->frame, p->request.get(), response);
  if (!filter) {
    ContinueResponse(p->browser, p->request_id);
    return;
  }
  p->browser->Send("Fetch.getResponseBody", {{"requestId", p->request_id}},
                   [p, filter, status, status_text,
                    headers](const devtools::CommandResult& result) {
                     std::string body;
                     const std::string raw = StringField(result.result, "body");
                     bool decoded = result.ok;
                     if (decoded && result.result.value("base64Encoded", false))
                       decoded = devtools::Base64Decode(raw, &body);
                     else
                       body = raw;
                     if (!decoded) {
                       Fail(p, ERR_FAILED);
                       return;
                     }
                     std::thread(FulfillFiltered, p, filter, status,
                                 status_text, headers, std::move(body))
                         .detach();
                   });
}

// On the IO thread: a redirect from the network, whose target the resource
// request handler may change.
void RedirectNetworkResponse(std::shared_ptr<Paused> p,
                             int status,
                             std::string status_text,
                             Json headers) {
  std::string location;
  for (const Json& header : headers) {
    if (Lower(StringField(header, "name")) == "location")
      location = StringField(header, "value");
  }
  const std::string app_target = ToAppUrl(
      ResolveLocation(ToEngineUrl(p->request->GetURL().ToString()), location));
  CefString new_url = app_target;
  CefRefPtr<CefResponse> response = ResponseFromNetwork(
      p->request->GetURL().ToString(), status, status_text, headers);
  p->resource_request_handler->OnResourceRedirect(
      p->browser.get(), p->frame, p->request.get(), response, new_url);
  const std::string chosen = new_url.ToString();
  if (chosen.empty() || chosen == app_target) {
    ContinueResponse(p->browser, p->request_id);
    return;
  }
  Json kept = Json::array();
  for (const Json& header : headers) {
    const std::string name = Lower(StringField(header, "name"));
    if (name != "location" && name != "content-length" &&
        name != "content-encoding" && name != "transfer-encoding") {
      kept.push_back(header);
    }
  }
  kept.push_back({{"name", "Location"}, {"value", ToEngineUrl(chosen)}});
  p->browser->Send("Fetch.fulfillRequest", {{"requestId", p->request_id},
                                            {"responseCode", status},
                                            {"responseHeaders", kept},
                                            {"body", ""}});
}

// A Fetch.requestPaused event at the response stage.
void OnResponsePaused(CefRefPtr<BrowserImpl> browser, const Json& params) {
  const std::string request_id = StringField(params, "requestId");
  const std::string network_id = StringField(params, "networkId");
  std::shared_ptr<Paused> p;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_awaiting_response.find({browser.get(), request_id});
    if (it == g_awaiting_response.end() && !network_id.empty()) {
      it = std::find_if(
          g_awaiting_response.begin(), g_awaiting_response.end(),
          [&](const decltype(g_awaiting_response)::value_type& entry) {
            return entry.first.first == browser.get() &&
                   entry.second->network_id == network_id;
          });
    }
    if (it != g_awaiting_response.end()) {
      p = it->second;
      g_awaiting_response.erase(it);
    }
  }
  const int status = params.value("responseStatusCode", 0);
  const Json headers = params.value("responseHeaders", Json::array());
  bool redirect = false;
  for (const Json& header : headers)
    redirect = redirect || Lower(StringField(header, "name")) == "location";
  if (p && redirect && status >= 300 && status < 400 &&
      !params.contains("responseErrorReason")) {
    p->request_id = request_id;
    const std::string status_text = StringField(params, "responseStatusText");
    PostTo(TID_IO, [p, status, status_text, headers] {
      RedirectNetworkResponse(p, status, status_text, headers);
    });
    return;
  }
  // Failed requests and redirects have no body to filter.
  if (!p || params.contains("responseErrorReason") ||
      (redirect && status >= 300 && status < 400)) {
    ContinueResponse(browser, request_id);
    return;
  }
  p->request_id = request_id;
  const std::string status_text = StringField(params, "responseStatusText");
  PostTo(TID_IO, [p, status, status_text, headers] {
    FilterNetworkResponse(p, status, status_text, headers);
  });
}

// The end of a request its resource request handler follows.
void CompleteLoad(BrowserImpl* browser,
                  const std::string& network_id,
                  cef_urlrequest_status_t status,
                  double encoded_data_length) {
  Load load;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_loads.find({browser, network_id});
    if (it == g_loads.end())
      return;
    load = it->second;
    g_loads.erase(it);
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
        p->browser.get(), p->frame, p->request.get(), response, status,
        received);
  });
}

}  // namespace

void RequestInterceptor::OnResponseReceived(
    BrowserImpl* browser,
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
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_loads.find({browser, event.request_id});
  if (it == g_loads.end())
    return;
  it->second.response = response;
  it->second.header_bytes = event.encoded_data_length;
}

void RequestInterceptor::OnLoadingFinished(BrowserImpl* browser,
                                           const std::string& request_id,
                                           double encoded_data_length) {
  CompleteLoad(browser, request_id, UR_SUCCESS, encoded_data_length);
}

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

void RequestInterceptor::NoteBrowserNavigation(BrowserImpl* browser,
                                               const std::string& frame_id,
                                               CefRefPtr<CefRequest> request) {
  ApplicationRequest sent;
  if (request) {
    sent.method = request->GetMethod().ToString();
    request->GetHeaderMap(sent.headers);
    CefRefPtr<CefPostData> post_data = request->GetPostData();
    sent.has_body = post_data && post_data->GetElementCount() > 0;
    sent.body = BodyOf(post_data);
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  g_browser_navigations[browser].insert(frame_id);
  // A later plain LoadURL of the frame must not inherit an earlier body.
  if (request)
    g_application_requests[{browser, frame_id}] = std::move(sent);
  else
    g_application_requests.erase({browser, frame_id});
}

void RequestInterceptor::OnFrameNavigated(BrowserImpl* browser,
                                          const std::string& frame_id) {
  std::vector<std::shared_ptr<cef_resources::HandlerAbandonment>> abandoned;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const uint64_t document = ++g_frame_documents[{browser, frame_id}];
    for (const auto& [key, running] : g_running) {
      // The frame's own navigation request is the new document.
      if (key.first == browser && running.frame_id == frame_id &&
          !running.is_navigation && running.document < document) {
        abandoned.push_back(running.abandonment);
      }
    }
  }
  // Outside the lock: a handler's Cancel is the application's code.
  for (const auto& abandonment : abandoned)
    abandonment->Abandon();
}

void RequestInterceptor::OnLoadingFailed(BrowserImpl* browser,
                                         const std::string& request_id,
                                         bool canceled) {
  CompleteLoad(browser, request_id, canceled ? UR_CANCELED : UR_FAILED, 0);
  if (!canceled)
    return;
  std::vector<std::shared_ptr<cef_resources::HandlerAbandonment>> abandoned;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto range = g_running.equal_range({browser, request_id});
    for (auto it = range.first; it != range.second; ++it)
      abandoned.push_back(it->second.abandonment);
  }
  for (const auto& abandonment : abandoned)
    abandonment->Abandon();
}

void RequestInterceptor::ForgetBrowser(BrowserImpl* browser) {
  std::vector<std::shared_ptr<cef_resources::HandlerAbandonment>> abandoned;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& [key, running] : g_running) {
      if (key.first == browser)
        abandoned.push_back(running.abandonment);
    }
  }
  // Outside the lock: a handler's Cancel is the application's code.
  for (const auto& abandonment : abandoned)
    abandonment->Abandon();

  std::lock_guard<std::mutex> lock(g_mutex);
  g_browser_navigations.erase(browser);
  for (auto it = g_loads.begin(); it != g_loads.end();) {
    if (it->first.first == browser)
      it = g_loads.erase(it);
    else
      ++it;
  }
  for (auto it = g_application_requests.begin();
       it != g_application_requests.end();) {
    if (it->first.first == browser)
      it = g_application_requests.erase(it);
    else
      ++it;
  }
  for (auto it = g_frame_documents.begin(); it != g_frame_documents.end();) {
    if (it->first.first == browser)
      it = g_frame_documents.erase(it);
    else
      ++it;
  }
  for (auto it = g_awaiting_response.begin();
       it != g_awaiting_response.end();) {
    if (it->second->browser.get() == browser)
      it = g_awaiting_response.erase(it);
    else
      ++it;
  }
}

void RequestInterceptor::OnRequestPaused(BrowserImpl* browser,
                                         const Json& params) {
  // The pages' native calls go to the renderer host before anything else.
  const Json& paused_request = params.value("request", Json::object());
  if (RendererHost::IsNativeCall(StringField(paused_request, "url"))) {
    if (std::shared_ptr<RendererHost> host = browser->renderer())
      host->OnNativeCall(params);
    return;
  }
  if (params.contains("responseStatusCode") ||
      params.contains("responseErrorReason")) {
    OnResponsePaused(browser, params);
    return;
  }
  auto p = std::make_shared<Paused>();
  p->browser = browser;
  p->request_id = StringField(params, "requestId");
  p->network_id = StringField(params, "networkId");
  const Json request = params.value("request", Json::object());
  p->engine_url =
      StringField(request, "url") + StringField(request, "urlFragment");
  std::string resource_type = StringField(params, "resourceType");
  std::string frame_id = StringField(params, "frameId");
  p->is_navigation = resource_type == "Document";
  p->mapped = ParseMappedUrl(p->engine_url, &p->scheme, &p->host);

  CefRefPtr<FrameImpl> frame = browser->FindFrameById(frame_id);
  bool main_frame = frame ? frame->IsMain() : false;
  p->frame = frame.get();
  p->frame_id = frame_id;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_frame_documents.find({browser, frame_id});
    p->document = it == g_frame_documents.end() ? 0 : it->second;
  }

  // Who caused the request: the application (no initiator) or the document
  // of the frame, as the application knows its URL.
  bool by_application = false;
  bool loaded_request = false;
  ApplicationRequest application_request;
  if (p->is_navigation) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_browser_navigations.find(browser);
    if (it != g_browser_navigations.end() && it->second.erase(frame_id))
      by_application = true;
    auto sent = g_application_requests.find({browser, frame_id});
    if (by_application && sent != g_application_requests.end()) {
      loaded_request = true;
      application_request = std::move(sent->second);
      g_application_requests.erase(sent);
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
  cef_request->SetMethod(StringField(request, "method"));
  CefRequest::HeaderMap headers;
  const Json header_object = request.value("headers", Json::object());
  for (auto it = header_object.begin(); it != header_object.end(); ++it) {
    if (it.value().is_string())
      headers.insert(std::make_pair(CefString(it.key()),
                                    CefString(it.value().get<std::string>())));
  }
  p->engine_method = StringField(request, "method");
  cef_request->SetHeaderMap(headers);
  cef_request->GetHeaderMap(p->engine_headers);
  for (const auto& header : headers) {
    if (LowerAscii(header.first.ToString()) == "referer")
      p->engine_referrer = header.second.ToString();
  }
  if (loaded_request) {
    if (!application_request.method.empty())
      cef_request->SetMethod(application_request.method);
    cef_request->SetHeaderMap(
        MergeHeaders(p->engine_headers, application_request.headers));
  }
  std::string body;
  for (const Json& entry : request.value("postDataEntries", Json::array())) {
    std::string bytes;
    if (devtools::Base64Decode(StringField(entry, "bytes"), &bytes))
      body += bytes;
  }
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
  cef_request->SetResourceType(ResourceType(resource_type, main_frame));
  cef_request->SetTransitionType(
      p->is_navigation && by_application ? TT_EXPLICIT : TT_LINK);
  cef_request->SetIdentifier(g_next_request_id++);
  cef_request->SetInitiator(p->initiator);
  p->request = cef_request;

  if (p->is_navigation) {
    PostTo(TID_UI, [p] {
      CefRefPtr<CefClient> client = p->browser->GetClient();
      CefRefPtr<CefRequestHandler> handler =
          client ? client->GetRequestHandler() : nullptr;
      p->request->SetReadOnly(true);
      bool cancel =
          handler && handler->OnBeforeBrowse(p->browser.get(), p->frame,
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

}  // namespace engine
