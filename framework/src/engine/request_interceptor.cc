/*
 * Turns each paused Fetch request into a CefRequestImpl and lets the application's handlers decide
 * it, ending it with Fetch.failRequest, Fetch.continueRequest or Fetch.fulfillRequest.
 * OnRequestPaused builds a shared Paused record that every later step captures. Document requests
 * first meet OnBeforeBrowse on the UI thread; all requests then reach AskResourceHandlers on the
 * IO thread, which may hand off to RequestCallbackImpl and then to ChooseHandler. A chosen
 * resource handler runs in RunHandler on a detached thread of its own. The only shared state is
 * the per-browser set of application-started navigations, which NoteBrowserNavigation must fill
 * before the document request pauses, and a counter of request identifiers.
 */
#include "engine/request_interceptor.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "devtools/base64.h"
#include "engine/renderer_host.h"
#include "renderer/page_script.h"
#include "engine/browser_impl.h"
#include "engine/engine.h"
#include "engine/net_errors.h"
#include "engine/ui_task.h"
#include "engine/url_mapping.h"
#include "include/base/cef_logging.h"
#include "include/cef_request_callback.h"
#include "include/cef_request_context.h"
#include "include/cef_request_context_handler.h"
#include "include/cef_resource_request_handler.h"
#include "include/cef_scheme.h"
#include "resources/request_impl.h"
#include "resources/resource_handler_runner.h"
#include "resources/scheme_handler_registry.h"

namespace engine {

using devtools::Json;

namespace {

// How long one deferred step of a resource handler may take.
const std::chrono::milliseconds kHandlerStepTimeout(60000);

// Guards g_browser_navigations only. The map is touched by NoteBrowserNavigation, ForgetBrowser
// and OnRequestPaused, which need not run on one thread.
std::mutex g_mutex;
// For each browser, the frame ids whose next document request the application started.
// OnRequestPaused erases an id when it sees that frame's document request, so one
// NoteBrowserNavigation call marks one request.
std::map<BrowserImpl*, std::set<std::string>> g_browser_navigations;
// Atomic so that requests paused on different threads still get distinct identifiers; the first
// request gets 1.
std::atomic<uint64_t> g_next_request_id{1};

// Gives an empty string when the key is missing or its value is not a string, so {"url": 5} reads
// as "" and callers need no type checks.
std::string StringField(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>()
                                               : std::string();
}

// Document splits into main and sub frame by |main_frame|, both XHR and Fetch become RT_XHR, and
// any other name becomes RT_SUB_RESOURCE.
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
  std::string request_id;
  // The URL in engine form, fragment included. ContinueUnchanged compares against it to see
  // whether the application rewrote the request.
  std::string engine_url;
  bool is_navigation = false;
  // Set from the paused URL, then set again in ChooseHandler because a handler may have pointed
  // the request elsewhere. |scheme| and |host| only mean something while this is true.
  bool mapped = false;
  std::string scheme;
  std::string host;
  // Empty for navigations the application started.
  std::string initiator;
  CefRefPtr<CefRequestImpl> request;
  // Null when neither the client nor the request context handler supplied one; every later step
  // checks it before use.
  CefRefPtr<CefResourceRequestHandler> resource_request_handler;
};

// ErrorReasonFor turns the CEF error code into the protocol's errorReason name.
void Fail(const std::shared_ptr<Paused>& p, cef_errorcode_t error) {
  p->browser->Send(
      "Fetch.failRequest",
      {{"requestId", p->request_id}, {"errorReason", ErrorReasonFor(error)}});
}

void ContinueUnchanged(const std::shared_ptr<Paused>& p) {
  Json params = {{"requestId", p->request_id}};
  std::string url = ToEngineUrl(p->request->GetURL().ToString());
  // The url is sent only when the application changed it, after conversion back to engine form. An
  // untouched request therefore continues with exactly the URL it paused with.
  if (url != p->engine_url)
    params["url"] = url;
  p->browser->Send("Fetch.continueRequest", params);
}

// Sends the body through the response filter into a 64 KiB output buffer. With no filter, or when
// InitFilter returns false, the body comes back unchanged and |ok| stays true. On a filter error,
// on a report of reading or writing more than was offered, or when the guard runs out, the result
// is empty and |ok| is false.
std::string ApplyFilter(CefRefPtr<CefResponseFilter> filter,
                        const std::string& body,
                        bool* ok) {
  *ok = true;
  if (!filter || !filter->InitFilter())
    return body;
  std::string out;
  std::vector<char> buffer(64 * 1024);
  size_t offset = 0;
  // Input first, then calls without input until the filter says done.
  for (int guard = 0; guard < 1000000; ++guard) {
    // Once |offset| reaches the end, the filter gets null input of size 0 and is only draining. A
    // 100 KiB body read whole on the first call yields 64 KiB; later calls without input drain the
    // rest until DONE.
    bool has_input = offset < body.size();
    size_t in_read = 0, out_written = 0;
    void* input = has_input ? const_cast<char*>(body.data()) + offset : nullptr;
    size_t input_size = has_input ? body.size() - offset : 0;
    cef_response_filter_status_t status = filter->Filter(
        input, input_size, in_read, buffer.data(), buffer.size(), out_written);
    // These bounds checks keep |offset| inside the body and keep the append inside the buffer.
    if (status == RESPONSE_FILTER_ERROR || in_read > input_size ||
        out_written > buffer.size()) {
      *ok = false;
      return std::string();
    }
    out.append(buffer.data(), out_written);
    offset += in_read;
    if (!has_input && status == RESPONSE_FILTER_DONE)
      return out;
    if (has_input && in_read == 0 && out_written == 0 &&
        status == RESPONSE_FILTER_DONE) {
      return out;  // the filter wants no more input
    }
  }
  *ok = false;
  return std::string();
}

// On a resource thread: runs the handler and hands the answer to the page.
void RunHandler(std::shared_ptr<Paused> p,
                CefRefPtr<CefResourceHandler> handler) {
  // RunResourceHandler drives the handler, limiting each deferred step to kHandlerStepTimeout (60
  // s).
  cef_resources::HandlerOutcome outcome = cef_resources::RunResourceHandler(
      handler, p->request.get(), kHandlerStepTimeout);
  if (outcome.error != ERR_NONE) {
    Fail(p, outcome.error);
    return;
  }
  Json headers = Json::array();
  // With no response, or a status of zero or below, the page gets 200.
  int status = outcome.response ? outcome.response->GetStatus() : 200;
  if (status <= 0)
    status = 200;
  // A redirect is answered with a Location header alone, translated to engine form. It skips the
  // filter and the body. A 3xx status is kept and anything else becomes 302, so a handler that
  // reports 200 with a redirect URL gives 302.
  if (!outcome.redirect_url.empty()) {
    headers.push_back(
        {{"name", "Location"}, {"value", ToEngineUrl(outcome.redirect_url)}});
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
      // Header names are case-insensitive, so they are compared in lower case while the original
      // spelling is passed on.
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
    // A Content-Type is built only when the handler set none. For example, "text/html" with
    // charset "utf-8" gives "text/html; charset=utf-8", and an empty charset gives plain
    // "text/html".
    if (!has_content_type && !mime.empty()) {
      std::string charset = outcome.response->GetCharset().ToString();
      headers.push_back(
          {{"name", "Content-Type"},
           {"value", charset.empty() ? mime : mime + "; charset=" + charset}});
    }
  }
  std::string body = outcome.body;
  // The filter is asked for only when there is both a resource request handler and a response. A
  // failing filter fails the whole request with ERR_FAILED.
  if (p->resource_request_handler && outcome.response) {
    CefRefPtr<CefResponseFilter> filter =
        p->resource_request_handler->GetResourceResponseFilter(
            p->browser.get(), p->frame, p->request.get(), outcome.response);
    bool ok = true;
    body = ApplyFilter(filter, body, &ok);
    if (!ok) {
      Fail(p, ERR_FAILED);
      return;
    }
  }
  // URL rewriting comes after filtering, so the filter sees the handler's text with its URLs in
  // application form.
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
  // responsePhrase is only sent when the handler gave a non-empty status text.
  if (!text.empty())
    params["responsePhrase"] = text;
  p->browser->Send("Fetch.fulfillRequest", params);
}

void StartHandler(std::shared_ptr<Paused> p,
                  CefRefPtr<CefResourceHandler> handler) {
  // The thread gets copies of |p| and |handler|, which keep the Paused record and the handler
  // alive until RunHandler returns.
  std::thread(RunHandler, p, handler).detach();
}

void ChooseHandler(std::shared_ptr<Paused> p);

// Given to OnBeforeResourceLoad to finish an asynchronous decision. The first Continue or Cancel
// swaps |p_| out under the lock, so any later call does nothing whatever thread it comes from.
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
    // ChooseHandler belongs on the IO thread, and the callback may be answered from another
    // thread.
    PostTo(TID_IO, [p] { ChooseHandler(p); });
  }
  std::mutex mutex_;
  std::shared_ptr<Paused> p_;
  IMPLEMENT_REFCOUNTING(RequestCallbackImpl);
};

// On the IO thread, after OnBeforeResourceLoad agreed.
void ChooseHandler(std::shared_ptr<Paused> p) {
  // Order of choice: the resource request handler's GetResourceHandler first, then for a mapped
  // URL the registered scheme handler factory. A mapped URL with no handler fails; any other URL
  // goes on to the network unchanged.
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
      // The request is read-only while the factory creates the handler and writable again
      // afterwards for the handler's own use.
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
    // Passes false for the download flag. The handler's disable_default answer does not change
    // anything here.
    p->resource_request_handler = request_handler->GetResourceRequestHandler(
        p->browser.get(), p->frame, p->request.get(), p->is_navigation, false,
        p->initiator, disable_default);
  }
  // Asked only when the client gave no resource request handler, so the client's handler wins when
  // both exist.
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
  // RV_CANCEL fails the request as aborted. RV_CONTINUE_ASYNC leaves it to RequestCallbackImpl.
  // Any other value goes on at once to ChooseHandler.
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

}  // namespace

// Three patterns, all at the Request stage: any http URL whose host ends with kMappedHostSuffix,
// any URL ending in the native path, and every Document request. Setting handleAuthRequests makes
// authentication challenges pause as well.
Json RequestInterceptor::FetchPatterns() {
  return {
      {"patterns", Json::array({{{"urlPattern", std::string("http://*") +
                                                    kMappedHostSuffix + "/*"},
                                 {"requestStage", "Request"}},
                                {{"urlPattern",
                                  std::string("*") + renderer::kNativePath},
                                 {"requestStage", "Request"}},
                                {{"urlPattern", "*"},
                                 {"resourceType", "Document"},
                                 {"requestStage", "Request"}}})},
      // Credentials come from the application's request handler.
      {"handleAuthRequests", true}};
}

// Must be called before the document request of |frame_id| pauses; otherwise that request is
// treated as started by the page and gets the frame's URL as initiator.
void RequestInterceptor::NoteBrowserNavigation(BrowserImpl* browser,
                                               const std::string& frame_id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_browser_navigations[browser].insert(frame_id);
}

// The map is keyed by the browser's address, so marks left behind would apply to a later browser
// that happens to get the same address.
void RequestInterceptor::ForgetBrowser(BrowserImpl* browser) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_browser_navigations.erase(browser);
}

void RequestInterceptor::OnRequestPaused(BrowserImpl* browser,
                                         const Json& params) {
  const Json& paused_request = params.value("request", Json::object());
  // Native calls go straight to the browser's renderer host and skip every application handler.
  // When the browser has no host, this code sends no answer.
  if (RendererHost::IsNativeCall(StringField(paused_request, "url"))) {
    if (std::shared_ptr<RendererHost> host = browser->renderer_)
      host->OnNativeCall(params);
    return;
  }
  auto p = std::make_shared<Paused>();
  p->browser = browser;
  p->request_id = StringField(params, "requestId");
  const Json request = params.value("request", Json::object());
  // The protocol reports the fragment separately from the url, so the two are joined here.
  p->engine_url =
      StringField(request, "url") + StringField(request, "urlFragment");
  std::string resource_type = StringField(params, "resourceType");
  std::string frame_id = StringField(params, "frameId");
  p->is_navigation = resource_type == "Document";
  p->mapped = ParseMappedUrl(p->engine_url, &p->scheme, &p->host);

  // The frame is null when the id is unknown. The request then counts as a sub frame's and gets no
  // initiator.
  CefRefPtr<FrameImpl> frame = browser->FindFrameById(frame_id);
  bool main_frame = frame ? frame->IsMain() : false;
  p->frame = frame.get();

  // Who caused the request: the application (no initiator) or the document
  // of the frame, as the application knows its URL.
  bool by_application = false;
  if (p->is_navigation) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_browser_navigations.find(browser);
    // erase returns 1 only when the mark existed, so the request that finds the mark also removes
    // it.
    if (it != g_browser_navigations.end() && it->second.erase(frame_id))
      by_application = true;
  }
  if (!by_application && frame) {
    std::string url = frame->GetURL().ToString();
    // A frame without a URL yet falls back to its parent's URL as initiator.
    if (url.empty() && frame->GetParent())
      url = frame->GetParent()->GetURL().ToString();
    p->initiator = url;
  }

  CefRefPtr<CefRequestImpl> cef_request = new CefRequestImpl();
  // The application sees the URL in its own form; ContinueUnchanged and ChooseHandler convert it
  // back.
  cef_request->SetURL(ToAppUrl(p->engine_url));
  cef_request->SetMethod(StringField(request, "method"));
  CefRequest::HeaderMap headers;
  const Json header_object = request.value("headers", Json::object());
  // Only string-valued headers are copied; other values are dropped.
  for (auto it = header_object.begin(); it != header_object.end(); ++it) {
    if (it.value().is_string())
      headers.insert(std::make_pair(CefString(it.key()),
                                    CefString(it.value().get<std::string>())));
  }
  cef_request->SetHeaderMap(headers);
  std::string body;
  // All post data entries are joined into one bytes element. An entry whose base64 does not decode
  // is skipped.
  for (const Json& entry : request.value("postDataEntries", Json::array())) {
    std::string bytes;
    if (devtools::Base64Decode(StringField(entry, "bytes"), &bytes))
      body += bytes;
  }
  if (!body.empty()) {
    CefRefPtr<CefPostData> post = CefPostData::Create();
    CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
    element->SetToBytes(body.size(), body.data());
    post->AddElement(element);
    cef_request->SetPostData(post);
  }
  cef_request->SetResourceType(ResourceType(resource_type, main_frame));
  // TT_EXPLICIT only for navigations the application started; every other request is TT_LINK.
  cef_request->SetTransitionType(
      p->is_navigation && by_application ? TT_EXPLICIT : TT_LINK);
  cef_request->SetIdentifier(g_next_request_id++);
  cef_request->SetInitiator(p->initiator);
  p->request = cef_request;

  if (p->is_navigation) {
    // Documents meet OnBeforeBrowse on the UI thread while the request is read-only. A true answer
    // fails the request as aborted; otherwise the request moves to the IO thread like every other
    // request.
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
