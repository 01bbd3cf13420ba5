/*
 * Drives one Chromium page over the DevTools protocol behind the framework's browser, host and
 * frame interfaces. Create or Adopt attach a session, and OnAttached enables the domains, installs
 * the page scripts and sends the commands that Send queued while no session existed. OnEvent runs
 * on the protocol reader and turns session events into handler calls posted to the UI thread.
 * FrameImpl objects mirror the page's frames in frames_, keyed by protocol frame id, and scripts
 * go to a frame's default context from contexts_. State both threads touch sits under mutex_, and
 * closed_, set once by OnClosed, turns later work away.
 */
#include "engine/browser_impl.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "devtools/base64.h"
#include "engine/auth_challenges.h"
#include "engine/browser_window_win.h"
#include "engine/frame_decoder_win.h"
#include "engine/certificate_errors.h"
#include "engine/display_hooks.h"
#include "engine/drag_into_page.h"
#include "engine/engine.h"
#include "engine/external_protocol_win.h"
#include "engine/file_dialog_win.h"
#include "engine/find_in_page.h"
#include "engine/image_download.h"
#include "engine/js_dialog_win.h"
#include "engine/net_errors.h"
#include "engine/page_hooks.h"
#include "engine/pdf_printer.h"
#include "engine/request_interceptor.h"
#include "engine/ui_task.h"
#include "engine/url_mapping.h"
#include "include/base/cef_logging.h"
#include "include/cef_find_handler.h"
#include "include/cef_jsdialog_handler.h"
#include "values/values_impl.h"

namespace engine {

using devtools::CommandResult;
using devtools::Json;

namespace {

// Numeric frame identifiers, shared by all browsers; the counter starts at 1, so no frame is given
// 0.
std::atomic<int64> g_next_frame_identifier{1};

const char kTitleBinding[] = "__kovrelTitle";
// Runs in every new document, but only in the top window. It reports document.title through the
// binding whenever a DOM mutation or DOMContentLoaded finds it changed, so an unchanged title is
// never reported twice from one document.
const char kTitleScript[] =
    "(function() {"
    "  if (window.top !== window) return;"
    "  const report = window.__kovrelTitle;"
    "  let last = null;"
    "  const check = () => {"
    "    const title = document.title;"
    "    if (title !== last) { last = title; report(title); }"
    "  };"
    "  new MutationObserver(check).observe(document, {subtree: true, "
    "      childList: true, characterData: true});"
    "  document.addEventListener('DOMContentLoaded', check);"
    "})();";
// Ids that ExecuteDevToolsMethod hands out when the caller passes 0.
std::atomic<int> g_next_devtools_message{1000000};

// The zoom factors a desktop browser offers at most.
constexpr double kMinZoomFactor = 0.25;
// On SetZoomLevel's 1.2-per-level scale, these bounds come to about level -7.6 and level 8.8.
constexpr double kMaxZoomFactor = 5.0;

using devtools::StringField;

// Maps framework event flags to protocol modifier bits: Alt 1, Ctrl 2, Command 4, Shift 8. For
// example, Ctrl and Shift held give 10; any other flag is dropped.
int ProtocolModifiers(uint32 flags) {
  int modifiers = 0;
  if (flags & EVENTFLAG_ALT_DOWN)
    modifiers |= 1;
  if (flags & EVENTFLAG_CONTROL_DOWN)
    modifiers |= 2;
  if (flags & EVENTFLAG_COMMAND_DOWN)
    modifiers |= 4;
  if (flags & EVENTFLAG_SHIFT_DOWN)
    modifiers |= 8;
  return modifiers;
}

// UTF-8 to UTF-16 for the Win32 dialogs below.
std::wstring Wide(const std::string& utf8) {
  return CefString(utf8).ToWString();
}

// Answers one JavaScript dialog of the page. It holds a reference to the browser so the answer can
// still be sent after the dialog's caller is gone.
class JSDialogCallbackImpl : public CefJSDialogCallback {
 public:
  JSDialogCallbackImpl(CefRefPtr<BrowserImpl> browser,
                       std::function<void(bool)> on_answer)
      : browser_(browser), on_answer_(std::move(on_answer)) {}
  // Only the first call answers; later ones return under the mutex. An empty user_input leaves
  // promptText out. on_answer_ runs after the answer is sent.
  void Continue(bool success, const CefString& user_input) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (answered_)
      return;
    answered_ = true;
    Json params = {{"accept", success}};
    if (!user_input.empty())
      params["promptText"] = user_input.ToString();
    browser_->Send("Page.handleJavaScriptDialog", params);
    if (on_answer_)
      on_answer_(success);
  }

 private:
  CefRefPtr<BrowserImpl> browser_;
  std::function<void(bool)> on_answer_;
  std::mutex mutex_;
  bool answered_ = false;
  IMPLEMENT_REFCOUNTING(JSDialogCallbackImpl);
};

}  // namespace

// ---------------------------------------------------------------------------
// FrameImpl

FrameImpl::FrameImpl(BrowserImpl* browser,
                     const std::string& frame_id,
                     int64 identifier,
                     bool is_main)
    : browser_(browser),
      frame_id_(frame_id),
      identifier_(identifier),
      is_main_(is_main) {}

// url_ holds the application-facing URL (after ToAppUrl). The protocol thread writes these fields
// while the UI thread reads them, hence the mutex.
void FrameImpl::SetUrl(const std::string& app_url) {
  std::lock_guard<std::mutex> lock(mutex_);
  url_ = app_url;
}

void FrameImpl::SetName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  name_ = name;
}

void FrameImpl::SetParent(CefRefPtr<FrameImpl> parent) {
  std::lock_guard<std::mutex> lock(mutex_);
  parent_ = parent;
}

// Dropping parent_ releases the reference to the parent frame; IsValid is false from here on.
void FrameImpl::Detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  detached_ = true;
  parent_ = nullptr;
}

// False once the frame is detached or its browser is closed.
bool FrameImpl::IsValid() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !detached_ && !browser_->closed();
}

// Runs document.execCommand in this frame's context; every caller passes a fixed command name.
void FrameImpl::EditCommand(const char* command) {
  ExecuteJavaScript(std::string("document.execCommand('") + command + "')", "",
                    0);
}

void FrameImpl::Undo() {
  EditCommand("undo");
}
void FrameImpl::Redo() {
  EditCommand("redo");
}
void FrameImpl::Cut() {
  EditCommand("cut");
}
void FrameImpl::Copy() {
  EditCommand("copy");
}
void FrameImpl::Paste() {
  EditCommand("paste");
}
void FrameImpl::Delete() {
  EditCommand("delete");
}
void FrameImpl::SelectAll() {
  EditCommand("selectAll");
}
void FrameImpl::ViewSource() {
  LOG(WARNING) << "ViewSource is not supported by this framework.";
}

// A null visitor does nothing. The expression is evaluated by value in the frame's default
// context. The main frame, or a frame whose context is not known yet, uses the session's default
// context instead. The visitor gets an empty string when the call fails or the result is not a
// string.
void FrameImpl::EvaluateToVisitor(const std::string& expression,
                                  CefRefPtr<CefStringVisitor> visitor) {
  if (!visitor)
    return;
  Json params = {{"expression", expression}, {"returnByValue", true}};
  int context = browser_->ContextIdOfFrame(frame_id_);
  if (!is_main_ && context)
    params["contextId"] = context;
  CefRefPtr<BrowserImpl> browser = browser_;
  browser_->Send("Runtime.evaluate", params,
                 [browser, visitor](const CommandResult& r) {
                   std::string text;
                   if (r.ok) {
                     const Json& value = r.result["result"];
                     auto v = value.find("value");
                     if (v != value.end() && v->is_string())
                       text = v->get<std::string>();
                   }
                   // The visitor hears back even when the page is gone.
                   PostTo(TID_UI, [visitor, text] { visitor->Visit(text); });
                 });
}

// The doctype serialized and a newline, then the root element's markup; either part is '' when
// absent.
void FrameImpl::GetSource(CefRefPtr<CefStringVisitor> visitor) {
  EvaluateToVisitor(
      "(document.doctype ? new XMLSerializer().serializeToString("
      "document.doctype) + '\\n' : '') + "
      "(document.documentElement ? document.documentElement.outerHTML : '')",
      visitor);
}

// The body's rendered text, else the root element's text content, else ''.
void FrameImpl::GetText(CefRefPtr<CefStringVisitor> visitor) {
  EvaluateToVisitor(
      "document.body ? document.body.innerText : "
      "(document.documentElement ? document.documentElement.textContent : '')",
      visitor);
}

// A null request does nothing. Only the URL is loaded; for a method other than GET, or a request
// with a body, a warning notes that the body was dropped.
void FrameImpl::LoadRequest(CefRefPtr<CefRequest> request) {
  if (!request)
    return;
  if (request->GetMethod().ToString() != "GET" || request->GetPostData()) {
    LOG(WARNING) << "LoadRequest sends only GET requests; the body of "
                 << request->GetMethod().ToString() << " was dropped.";
  }
  LoadURL(request->GetURL());
}

// Navigate maps the URL and targets this frame by its protocol id.
void FrameImpl::LoadURL(const CefString& url) {
  browser_->Navigate(url.ToString(), frame_id_);
}

// script_url is appended as a sourceURL comment so console messages and stack traces name it. It
// is left out when empty or when it holds a line break, which would end the comment and run the
// rest as code. With silent false, exceptions are reported as Runtime.exceptionThrown, which
// OnConsole logs.
void FrameImpl::ExecuteJavaScript(const CefString& code,
                                  const CefString& script_url,
                                  int start_line) {
  std::string expression = code.ToString();
  std::string source = script_url.ToString();
  if (!source.empty() && source.find_first_of("\r\n") == std::string::npos)
    expression += "\n//# sourceURL=" + source;
  Json params = {{"expression", expression}, {"silent", false}};
  int context = browser_->ContextIdOfFrame(frame_id_);
  if (!is_main_ && context)
    params["contextId"] = context;
  browser_->Send("Runtime.evaluate", params);
}

// The main frame counts as focused; GetFocusedFrame returns it too.
bool FrameImpl::IsFocused() {
  return is_main_;
}

CefString FrameImpl::GetName() {
  std::lock_guard<std::mutex> lock(mutex_);
  return name_;
}

CefRefPtr<CefFrame> FrameImpl::GetParent() {
  std::lock_guard<std::mutex> lock(mutex_);
  // nullptr for the main frame and for a detached frame.
  return parent_.get();
}

CefString FrameImpl::GetURL() {
  std::lock_guard<std::mutex> lock(mutex_);
  return url_;
}

CefRefPtr<CefBrowser> FrameImpl::GetBrowser() {
  return browser_;
}

// Messages go only to the renderer, addressed by this frame's numeric identifier. The shared_ptr
// copy keeps the RendererHost alive for the call.
void FrameImpl::SendProcessMessage(CefProcessId target_process,
                                   CefRefPtr<CefProcessMessage> message) {
  if (target_process != PID_RENDERER || !message) {
    LOG(ERROR) << "The browser process sends messages to its renderer only";
    return;
  }
  std::shared_ptr<RendererHost> host = browser_->renderer_;
  if (host)
    host->SendProcessMessage(GetIdentifier(), message);
}

// ---------------------------------------------------------------------------
// BrowserImpl

BrowserImpl::BrowserImpl(int id,
                         CefRefPtr<CefClient> client,
                         const CefWindowInfo& window_info,
                         const CefBrowserSettings& settings,
                         bool is_popup,
                         CefRefPtr<CefRequestContext> request_context)
    : id_(id),
      client_(client),
      window_info_(window_info),
      settings_(settings),
      is_popup_(is_popup),
      request_context_(RequestContextImpl::From(request_context)),
      renderer_(std::make_shared<RendererHost>(this)) {}

// Frees the bitmap of a decoded frame that was never shown.
BrowserImpl::~BrowserImpl() {
  if (decoded_.bitmap)
    DeleteObject(decoded_.bitmap);
}

// Stop runs on a detached thread; host and keep are captured so the RendererHost and the browser
// both outlive that thread.
void BrowserImpl::StopRenderer() {
  // Waiting for the renderer to end must not hold up the caller (the
  // protocol reader, or the engine shutting down).
  std::shared_ptr<RendererHost> host = renderer_;
  CefRefPtr<BrowserImpl> keep(this);
  std::thread([host, keep] { host->Stop(); }).detach();
}

// The captured reference keeps the browser alive until the task has run.
void BrowserImpl::PostUi(std::function<void()> function) {
  CefRefPtr<BrowserImpl> self(this);
  PostTo(TID_UI, [self, function] { function(); });
}

// There are three outcomes. With a session, the command is sent at once. Before the session
// exists, on an open browser with an engine, it is queued for OnAttached. Otherwise the callback,
// if any, gets kConnectionLost at once.
void BrowserImpl::Send(const std::string& method,
                       const Json& params,
                       devtools::DevToolsConnection::ResultCallback callback) {
  Engine* engine = Engine::Get();
  std::string session;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    session = session_id_;
    if (session.empty() && !closed_ && engine) {
      // The page is still being created: the command waits for it.
      queued_.push_back(Queued{method, params, callback});
      return;
    }
  }
  if (!engine || session.empty() || closed_) {
    if (callback) {
      CommandResult r;
      r.error_code = CommandResult::kConnectionLost;
      r.error_message = "the browser is closed";
      callback(r);
    }
    return;
  }
  engine->connection()->SendCommand(method, params, session, callback);
}

// The order is renderer start, then the request context's storage, then CreateTarget. If storage
// fails, the error is logged and no page is made.
void BrowserImpl::Create(const std::string& url) {
  // A renderer process takes a while to start under Wine; it starts while
  // the page is being made, not after.
  renderer_->Start();
  CefRefPtr<BrowserImpl> self(this);
  // A new context's storage may still be on its way.
  request_context_->storage()->WhenReady(
      [self, url](bool ok, const std::string& context_id,
                  const std::string& error) {
        if (!ok) {
          LOG(ERROR) << "No page can be created: its request context could "
                        "not be set up ("
                     << error << ").";
          return;
        }
        self->CreateTarget(url, context_id);
      });
}

// The target starts at about:blank and is attached with flatten, so this session's commands share
// the engine's one connection, tagged with the session id. The requested URL is loaded only at the
// end of OnAttached, after the page scripts are installed, so the first real document already runs
// them.
void BrowserImpl::CreateTarget(const std::string& url,
                               const std::string& browser_context_id) {
  Engine* engine = Engine::Get();
  CefRefPtr<BrowserImpl> self(this);
  if (!engine) {
    return;
  }
  devtools::DevToolsConnection* connection = engine->connection();
  Json params = {{"url", "about:blank"}};
  if (!browser_context_id.empty())
    params["browserContextId"] = browser_context_id;
  connection->SendCommand(
      "Target.createTarget", params, "",
      [self, url, connection](const CommandResult& created) {
        if (!created.ok) {
          LOG(ERROR) << "Chromium refused a new page: "
                     << created.error_message;
          return;
        }
        std::string target = StringField(created.result, "targetId");
        connection->SendCommand(
            "Target.attachToTarget", {{"targetId", target}, {"flatten", true}},
            "", [self, target, url](const CommandResult& attached) {
              if (!attached.ok) {
                LOG(ERROR) << "Cannot attach to a new page: "
                           << attached.error_message;
                return;
              }
              self->OnAttached(target,
                               StringField(attached.result, "sessionId"), url);
            });
      });
}

// Takes over a popup target that already exists. There is no URL to load, so the empty URL keeps
// OnAttached from navigating.
void BrowserImpl::Adopt(const std::string& target_id,
                        const std::string& app_url) {
  Engine* engine = Engine::Get();
  if (!engine)
    return;
  CefRefPtr<BrowserImpl> self(this);
  engine->connection()->SendCommand(
      "Target.attachToTarget", {{"targetId", target_id}, {"flatten", true}}, "",
      [self, target_id, app_url](const CommandResult& attached) {
        if (!attached.ok) {
          LOG(ERROR) << "Cannot attach to a popup: " << attached.error_message;
          return;
        }
        // app_url is used only if no frameNavigated has already given the main frame a URL.
        self->OnAttached(target_id, StringField(attached.result, "sessionId"),
                         std::string());
        // The popup may have loaded before we could listen to it.
        CefRefPtr<FrameImpl> frame = self->FindFrameById(target_id);
        if (frame && frame->GetURL().empty())
          frame->SetUrl(app_url);
      });
}

// Runs once the session exists. The main frame is keyed by the target id, which is the frame id
// that Page events use for the main frame (see the comparisons with target_id_ in OnEvent).
void BrowserImpl::OnAttached(const std::string& target_id,
                             const std::string& session_id,
                             const std::string& url) {
  Engine* engine = Engine::Get();
  if (!engine)
    return;
  devtools::DevToolsConnection* connection = engine->connection();
  CefRefPtr<BrowserImpl> self(this);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    target_id_ = target_id;
    session_id_ = session_id;
    main_frame_ =
        new FrameImpl(this, target_id, g_next_frame_identifier++, true);
    frames_[target_id] = main_frame_;
  }
  std::vector<Queued> queued;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // From the moment session_id_ is set, Send no longer queues; the swap takes everything queued
    // before that.
    queued.swap(queued_);
  }
  // An empty method subscribes to every event of this session.
  subscriptions_.push_back(connection->AddEventHandler(
      "", session_id,
      [self](const std::string& method, const Json& params,
             const std::string& session) {
        self->OnEvent(method, params, session);
      }));
  for (const char* method :
       {"Target.targetDestroyed", "Target.detachedFromTarget",
        "Target.targetCrashed"}) {
    // Target events come on the browser-level connection for all targets, so only sessionless ones
    // are taken, and OnTargetEvent checks the ids.
    subscriptions_.push_back(connection->AddEventHandler(
        method, "",
        [self](const std::string& method, const Json& params,
               const std::string& session) {
          if (session.empty())
            self->OnTargetEvent(method, params);
        }));
  }

  // Domains are enabled first so their events flow. Fetch.enable with the interceptor's patterns
  // makes matching requests pause as Fetch.requestPaused.
  Send("Page.enable", Json::object());
  Send("Page.setLifecycleEventsEnabled", {{"enabled", false}});
  Send("Runtime.enable", Json::object());
  Send("Network.enable", Json::object());
  Send("Fetch.enable", RequestInterceptor::FetchPatterns());
  EnableCertificateErrors(this);
  // The protocol reports no title changes of its own; the page's top
  // document tells us through a binding.
  Send("Runtime.addBinding", {{"name", kTitleBinding}});
  // The binding is added before the script that reads it, and commands run in order.
  Send("Page.addScriptToEvaluateOnNewDocument", {{"source", kTitleScript}});
  // Native functions of the page, the query channel among them, live in
  // the renderer process; every document starts with the script that
  // reaches it.
  Send("Page.addScriptToEvaluateOnNewDocument",
       {{"source", RendererHost::PageScript()}});
  renderer_->Start();
  InstallPageHooks(this);
  // A size given in the window info applies before any resize arrives.
  if (window_info_.width > 0 && window_info_.height > 0)
    OnViewResized(window_info_.width, window_info_.height);
  // What the application asked for before the page existed.
  for (Queued& command : queued)
    Send(command.method, command.params, command.callback);
  // Commands run in order: once this is answered the page can be driven.
  Send("Runtime.evaluate", {{"expression", "1"}},
       [self, url](const CommandResult&) {
         // On the UI thread, a window is made only for a windowed browser that has a parent. Its
         // client size becomes the view size, and a JPEG screencast (quality 90) starts, feeding
         // Page.screencastFrame. OnAfterCreated follows, so the window exists by then.
         self->PostUi([self] {
           if (!self->window_info_.windowless_rendering_enabled &&
               self->window_info_.parent_window) {
             self->window_ =
                 BrowserWindow::Create(self.get(), self->window_info_);
             if (self->window_) {
               RECT client;
               GetClientRect(self->window_->hwnd(), &client);
               self->OnViewResized(client.right, client.bottom);
               self->Send("Page.startScreencast",
                          {{"format", "jpeg"}, {"quality", 90}});
             }
           }
           if (CefRefPtr<CefLifeSpanHandler> handler =
                   self->client_ ? self->client_->GetLifeSpanHandler()
                                 : nullptr) {
             handler->OnAfterCreated(self.get());
           }
         });
         // An empty url (an adopted popup) leaves the page as it is.
         if (!url.empty())
           self->Navigate(url, std::string());
       });
}

// An empty frame_id means the main frame, and frameId is sent only for subframes. The interceptor
// hears of the navigation before it goes out. navigations_ counts navigations so that OnLoadFailed
// can tell whether a refused certificate belongs to the current one.
void BrowserImpl::Navigate(const std::string& app_url,
                           const std::string& frame_id) {
  std::string engine_url = ToEngineUrl(app_url);
  Json params = {{"url", engine_url}};
  std::string main_id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    main_id = target_id_;
  }
  std::string frame = frame_id.empty() ? main_id : frame_id;
  if (!frame.empty() && frame != main_id)
    params["frameId"] = frame;
  RequestInterceptor::NoteBrowserNavigation(this, frame);
  ++navigations_;
  CefRefPtr<BrowserImpl> self(this);
  Send("Page.navigate", params,
       [self, frame, engine_url](const CommandResult& r) {
         if (!r.ok)
           return;
         // A navigation that fails at once returns errorText. OnLoadFailed reports it under the
         // loader id, and a later report under the same id is dropped there.
         std::string error = StringField(r.result, "errorText");
         if (!error.empty()) {
           self->OnLoadFailed(StringField(r.result, "loaderId"), frame,
                              engine_url, error, false);
         }
       });
}

// Returns the known frame or makes one. A new frame is linked to its parent only if the parent is
// already known; an existing frame keeps the parent it had.
CefRefPtr<FrameImpl> BrowserImpl::FrameFor(const std::string& frame_id,
                                           const std::string& parent_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = frames_.find(frame_id);
  if (it != frames_.end())
    return it->second;
  CefRefPtr<FrameImpl> frame =
      new FrameImpl(this, frame_id, g_next_frame_identifier++, false);
  auto parent = frames_.find(parent_id);
  if (parent != frames_.end())
    frame->SetParent(parent->second);
  frames_[frame_id] = frame;
  return frame;
}

CefRefPtr<FrameImpl> BrowserImpl::FindFrameById(const std::string& frame_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = frames_.find(frame_id);
  return it == frames_.end() ? nullptr : it->second;
}

// 0 when the frame has no recorded default context; callers then leave contextId out.
int BrowserImpl::ContextIdOfFrame(const std::string& frame_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = contexts_.find(frame_id);
  return it == contexts_.end() ? 0 : it->second;
}

// True only when value differs from what is stored, or from initial when nothing is stored yet.
// Example: with no entry and initial "0", the value "0" returns false and stores nothing, while
// "1" is stored and returns true.
bool BrowserImpl::ChangeHookValue(const std::string& key,
                                  const std::string& value,
                                  const std::string& initial) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = hook_values_.find(key);
  if ((it != hook_values_.end() ? it->second : initial) == value)
    return false;
  hook_values_[key] = value;
  return true;
}

// An empty string when the key was never changed.
std::string BrowserImpl::HookValue(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = hook_values_.find(key);
  return it == hook_values_.end() ? std::string() : it->second;
}

// Goes from context id to frame id to frame; nullptr if either step finds nothing, for example
// after the frame was detached.
CefRefPtr<FrameImpl> BrowserImpl::FrameOfContext(int context_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = context_frames_.find(context_id);
  if (it == context_frames_.end())
    return nullptr;
  auto frame = frames_.find(it->second);
  return frame == frames_.end() ? nullptr : frame->second;
}

void BrowserImpl::OnEvent(const std::string& method,
                          const Json& params,
                          const std::string& session_id) {
  // Runs on the protocol reader. Events that arrive after closing are ignored.
  if (closed_)
    return;
  CefRefPtr<BrowserImpl> self(this);
  if (method == "Fetch.requestPaused") {
    RequestInterceptor::OnRequestPaused(this, params);
  } else if (method == "Fetch.authRequired") {
    HandleAuthChallenge(this, params);
  } else if (method == "Security.certificateError") {
    HandleCertificateError(this, params);
  } else if (method == "Page.screencastFrame") {
    // Each frame is acknowledged before decoding, and the ack goes out even when the data does not
    // decode.
    Send("Page.screencastFrameAck",
         {{"sessionId", params.value("sessionId", 0)}});
    std::string bytes;
    if (!devtools::Base64Decode(StringField(params, "data"), &bytes))
      return;
    DecodeAndShow(std::move(bytes), /*settled=*/false);
  } else if (method == "Page.frameStartedLoading") {
    std::string frame_id = StringField(params, "frameId");
    bool changed = false;
    bool back, forward;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Only the main frame's start, and only while it is not already loading, changes the loading
      // state. back and forward are whatever the last RefreshHistory found.
      if (frame_id == target_id_ && !loading_) {
        loading_ = changed = true;
      }
      back = can_go_back_;
      forward = can_go_forward_;
    }
    if (changed) {
      PostUi([self, back, forward] {
        if (auto handler =
                self->client_ ? self->client_->GetLoadHandler() : nullptr)
          handler->OnLoadingStateChange(self.get(), true, back, forward);
      });
    }
  } else if (method == "Page.frameAttached") {
    FrameFor(StringField(params, "frameId"),
             StringField(params, "parentFrameId"));
  } else if (method == "Page.frameDetached") {
    // The main frame is never removed here. The lock is held while the renderer hears of the
    // detach and the frame is dropped.
    std::string frame_id = StringField(params, "frameId");
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = frames_.find(frame_id);
    if (it != frames_.end() && it->second != main_frame_) {
      if (renderer_)
        renderer_->OnFrameDetached(it->second->GetIdentifier());
      it->second->Detach();
      frames_.erase(it);
    }
  } else if (method == "Page.frameNavigated") {
    RequestInterceptor::OnFrameNavigated(
        this, StringField(params.value("frame", Json::object()), "id"));
    OnFrameNavigated(params.value("frame", Json::object()));
  } else if (method == "Page.navigatedWithinDocument") {
    // Same-document changes (fragment, history API) update the URL and the address only, with no
    // load events.
    CefRefPtr<FrameImpl> frame = FindFrameById(StringField(params, "frameId"));
    if (frame) {
      std::string url = ToAppUrl(StringField(params, "url"));
      frame->SetUrl(url);
      PostUi([self, frame, url] {
        if (auto handler =
                self->client_ ? self->client_->GetDisplayHandler() : nullptr)
          handler->OnAddressChange(self.get(), frame.get(), url);
      });
    }
  } else if (method == "Page.loadEventFired") {
    CefRefPtr<FrameImpl> frame;
    int status = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      frame = main_frame_;
      // operator[] gives 0 when no document response was recorded for the main frame.
      status = document_status_[target_id_];
    }
    PostUi([self, frame, status] {
      if (auto handler =
              self->client_ ? self->client_->GetLoadHandler() : nullptr)
        handler->OnLoadEnd(self.get(), frame.get(), status);
    });
  } else if (method == "Page.frameStoppedLoading") {
    // Subframes get OnLoadEnd here. The main frame's OnLoadEnd comes from Page.loadEventFired, and
    // its stop only ends the loading state.
    std::string frame_id = StringField(params, "frameId");
    bool is_main, changed = false, back, forward;
    int status;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      is_main = frame_id == target_id_;
      if (is_main && loading_) {
        loading_ = false;
        changed = true;
      }
      back = can_go_back_;
      forward = can_go_forward_;
      // As above, a frame without a recorded document response gets status 0.
      status = document_status_[frame_id];
    }
    if (!is_main) {
      CefRefPtr<FrameImpl> frame = FindFrameById(frame_id);
      if (frame) {
        PostUi([self, frame, status] {
          if (auto handler =
                  self->client_ ? self->client_->GetLoadHandler() : nullptr)
            handler->OnLoadEnd(self.get(), frame.get(), status);
        });
      }
    } else if (changed) {
      PostUi([self, back, forward] {
        if (auto handler =
                self->client_ ? self->client_->GetLoadHandler() : nullptr)
          handler->OnLoadingStateChange(self.get(), false, back, forward);
      });
    }
  } else if (method == "Page.frameRequestedNavigation") {
    // The browser does not know custom schemes; such navigations are
    // carried out here through the mapped origin.
    std::string url = StringField(params, "url");
    // A custom standard scheme is navigated through Navigate's mapping; an external protocol goes
    // to its handler. Other URLs are left to the browser.
    if (IsCustomStandardUrl(url))
      Navigate(url, StringField(params, "frameId"));
    else if (IsExternalProtocolUrl(url))
      HandleExternalProtocol(this, StringField(params, "frameId"), url);
  } else if (method == "Page.javascriptDialogOpening") {
    OnJavaScriptDialog(params);
  } else if (method == "Runtime.executionContextCreated") {
    // Only default (main world) contexts are recorded, in both directions, for ContextIdOfFrame
    // and FrameOfContext.
    const Json& context = params.value("context", Json::object());
    const Json aux = context.value("auxData", Json::object());
    if (aux.value("isDefault", false)) {
      std::lock_guard<std::mutex> lock(mutex_);
      contexts_[StringField(aux, "frameId")] = context.value("id", 0);
      context_frames_[context.value("id", 0)] = StringField(aux, "frameId");
    }
  } else if (method == "Runtime.bindingCalled" &&
             DispatchPageHook(this, StringField(params, "name"),
                              params.value("executionContextId", 0),
                              StringField(params, "payload"))) {
    // handled by the hook
  } else if (method == "Runtime.bindingCalled") {
    // Page hooks had the first try above; only the title binding is handled here.
    if (StringField(params, "name") != kTitleBinding)
      return;
    std::string title = StringField(params, "payload");
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Only the main frame's own document names the browser.
      if (params.value("executionContextId", -1) != contexts_[target_id_])
        return;
      // An empty title is replaced by the main frame's URL.
      if (title.empty() && main_frame_)
        title = main_frame_->GetURL().ToString();
      if (title == title_)
        return;
      title_ = title;
    }
    PostUi([self, title] {
      if (auto handler =
              self->client_ ? self->client_->GetDisplayHandler() : nullptr)
        handler->OnTitleChange(self.get(), title);
    });
  } else if (method == "Runtime.executionContextsCleared") {
    // Only the frame-to-context map is emptied; until new contexts are created, ContextIdOfFrame
    // returns 0 and scripts use the default context.
    std::lock_guard<std::mutex> lock(mutex_);
    contexts_.clear();
  } else if (method == "Runtime.consoleAPICalled" ||
             method == "Runtime.exceptionThrown") {
    // A thrown exception is rewrapped as an error-type message carrying exceptionDetails, so
    // OnConsole takes its exception branch.
    OnConsole(method == "Runtime.exceptionThrown"
                  ? Json{{"type", "error"},
                         {"exceptionDetails",
                          params.value("exceptionDetails", Json::object())}}
                  : params);
  } else if (method == "Network.requestWillBeSent") {
    // Document requests are remembered by request id, with their frame and URL, so that
    // Network.loadingFailed can report them against that frame.
    if (StringField(params, "type") == "Document") {
      std::lock_guard<std::mutex> lock(mutex_);
      document_requests_[StringField(params, "requestId")] = {
          StringField(params, "frameId"),
          StringField(params.value("request", Json::object()), "url")};
    }
  } else if (method == "Network.responseReceived") {
    // The latest document response of each frame sets the status that the load-end events report.
    if (StringField(params, "type") == "Document") {
      const Json response = params.value("response", Json::object());
      std::lock_guard<std::mutex> lock(mutex_);
      document_status_[StringField(params, "frameId")] =
          response.value("status", 0);
    }
  } else if (method == "Network.loadingFailed") {
    // The interceptor hears of every failure; only remembered document requests go on to
    // OnLoadFailed, and each is forgotten after that.
    RequestInterceptor::OnLoadingFailed(this, params);
    std::string request_id = StringField(params, "requestId");
    std::pair<std::string, std::string> request;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = document_requests_.find(request_id);
      if (it == document_requests_.end())
        return;
      request = it->second;
      document_requests_.erase(it);
    }
    OnLoadFailed(request_id, request.first, request.second,
                 StringField(params, "errorText"),
                 params.value("canceled", false));
  } else if (method == "Inspector.targetCrashed") {
    // Reported as a crash with no further status.
    PostUi([self] {
      if (auto handler =
              self->client_ ? self->client_->GetRequestHandler() : nullptr)
        handler->OnRenderProcessTerminated(self.get(), TS_PROCESS_CRASHED);
    });
  }
}

void BrowserImpl::DeliverToClient(CefRefPtr<FrameImpl> frame,
                                  CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<BrowserImpl> self(this);
  // A message that is still queued when the browser closes is dropped.
  PostUi([self, frame, message] {
    if (self->client_ && !self->closed_) {
      self->client_->OnProcessMessageReceived(self.get(), frame.get(),
                                              PID_RENDERER, message);
    }
  });
}

// Nothing is reported once the browser is closed.
void BrowserImpl::OnRendererTerminated(cef_termination_status_t status) {
  if (closed_)
    return;
  CefRefPtr<BrowserImpl> self(this);
  PostUi([self, status] {
    if (auto handler =
            self->client_ ? self->client_->GetRequestHandler() : nullptr)
      handler->OnRenderProcessTerminated(self.get(), status);
  });
}

void BrowserImpl::OnFrameNavigated(const Json& frame_json) {
  std::string frame_id = StringField(frame_json, "id");
  CefRefPtr<FrameImpl> frame =
      FrameFor(frame_id, StringField(frame_json, "parentId"));
  // An error page's unreachableUrl comes first, so the application sees the URL that failed;
  // otherwise the URL plus its fragment.
  std::string engine_url = StringField(frame_json, "unreachableUrl");
  if (engine_url.empty())
    engine_url =
        StringField(frame_json, "url") + StringField(frame_json, "urlFragment");
  std::string url = ToAppUrl(engine_url);
  frame->SetUrl(url);
  frame->SetName(StringField(frame_json, "name"));
  CefRefPtr<BrowserImpl> self(this);
  bool is_main = frame->IsMain();
  // Handlers run in this order: address change, load start (always TT_EXPLICIT), then, for the
  // main frame only, document available.
  PostUi([self, frame, url, is_main] {
    CefRefPtr<CefClient> client = self->client_;
    if (!client)
      return;
    if (auto display = client->GetDisplayHandler())
      display->OnAddressChange(self.get(), frame.get(), url);
    if (auto load = client->GetLoadHandler())
      load->OnLoadStart(self.get(), frame.get(), TT_EXPLICIT);
    if (is_main) {
      if (auto request = client->GetRequestHandler())
        request->OnDocumentAvailableInMainFrame(self.get());
    }
  });
  // Only a main-frame navigation refreshes the back and forward state.
  if (is_main)
    RefreshHistory();
}

void BrowserImpl::RefreshHistory() {
  CefRefPtr<BrowserImpl> self(this);
  Send("Page.getNavigationHistory", Json::object(),
       [self](const CommandResult& r) {
         if (!r.ok)
           return;
         // Example: currentIndex 2 with 3 entries gives back true and forward false, because 2 + 1
         // < 3 is false.
         int current = r.result.value("currentIndex", 0);
         size_t count = r.result.value("entries", Json::array()).size();
         std::lock_guard<std::mutex> lock(self->mutex_);
         self->can_go_back_ = current > 0;
         self->can_go_forward_ = current + 1 < static_cast<int>(count);
       });
}

void BrowserImpl::OnLoadFailed(const std::string& loader_id,
                               const std::string& frame_id,
                               const std::string& engine_url,
                               const std::string& error_text,
                               bool canceled) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each non-empty loader id is reported once; an empty id is never deduplicated.
    if (!loader_id.empty() && !reported_failures_.insert(loader_id).second)
      return;
  }
  cef_errorcode_t code = canceled ? ERR_ABORTED : NetErrorFromText(error_text);
  std::string text = error_text;
  // An aborted load whose URL has a noted refused certificate is reported with the certificate's
  // code and text, but only if no navigation began after the note. The note is erased either way.
  if (code == ERR_ABORTED) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto refused = refused_certificates_.find(engine_url);
    if (refused != refused_certificates_.end()) {
      if (refused->second.navigations_before == navigations_) {
        code = refused->second.code;
        text = refused->second.error_text;
      }
      refused_certificates_.erase(refused);
    }
  }
  // The browser gives up on custom-scheme URLs that it was never meant to
  // load itself; the navigation continues through the mapped origin.
  if (IsCustomStandardUrl(engine_url) &&
      (code == ERR_ABORTED || code == ERR_UNKNOWN_URL_SCHEME)) {
    return;
  }
  CefRefPtr<FrameImpl> frame = FindFrameById(frame_id);
  // An unknown frame is reported as the main frame.
  if (!frame)
    frame = main_frame_;
  std::string url = ToAppUrl(engine_url);
  CefRefPtr<BrowserImpl> self(this);
  PostUi([self, frame, code, text, url] {
    if (auto handler =
            self->client_ ? self->client_->GetLoadHandler() : nullptr)
      handler->OnLoadError(self.get(), frame.get(), code, text, url);
  });
}

void BrowserImpl::NoteRefusedCertificate(const std::string& engine_url,
                                         cef_errorcode_t code,
                                         const std::string& error_text,
                                         int navigations_before) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A later refusal for the same URL replaces the earlier note.
  refused_certificates_[engine_url] = {code, error_text, navigations_before};
}

void BrowserImpl::OnConsole(const Json& params) {
  std::string type = StringField(params, "type");
  cef_log_severity_t level = LOGSEVERITY_INFO;
  // assert counts as an error; any type not named here is info.
  if (type == "error" || type == "assert")
    level = LOGSEVERITY_ERROR;
  else if (type == "warning")
    level = LOGSEVERITY_WARNING;
  else if (type == "debug")
    level = LOGSEVERITY_DEBUG;

  std::string message;
  std::string source;
  int line = 0;
  // A remote object is described by its value (a string as is, anything else as JSON), else its
  // unserializableValue, else its description.
  auto describe = [](const Json& remote) {
    auto value = remote.find("value");
    if (value != remote.end())
      return value->is_string() ? value->get<std::string>() : value->dump();
    std::string text = StringField(remote, "unserializableValue");
    return text.empty() ? StringField(remote, "description") : text;
  };
  if (params.contains("exceptionDetails")) {
    const Json& details = params["exceptionDetails"];
    const Json exception = details.value("exception", Json::object());
    // An empty exception object falls back to the details' text.
    message = "Uncaught " + (exception.is_object() && !exception.empty()
                                 ? describe(exception)
                                 : StringField(details, "text"));
    source = StringField(details, "url");
    // Protocol line numbers start at 0; the handler gets them from 1.
    line = details.value("lineNumber", 0) + 1;
  } else {
    for (const Json& arg : params.value("args", Json::array())) {
      if (!message.empty())
        message += " ";
      message += describe(arg);
    }
    const Json stack = params.value("stackTrace", Json::object());
    const Json frames = stack.value("callFrames", Json::array());
    if (!frames.empty()) {
      source = StringField(frames[0], "url");
      line = frames[0].value("lineNumber", 0) + 1;
    }
  }
  source = ToAppUrl(source);
  CefRefPtr<BrowserImpl> self(this);
  PostUi([self, level, message, source, line] {
    auto handler = self->client_ ? self->client_->GetDisplayHandler() : nullptr;
    // When there is no handler, or the handler returns false, the message goes to the log.
    if (!handler ||
        !handler->OnConsoleMessage(self.get(), level, message, source, line)) {
      LOG(INFO) << "Console: \"" << message << "\", source: " << source << " ("
                << line << ")";
    }
  });
}

void BrowserImpl::OnJavaScriptDialog(const Json& params) {
  std::string type = StringField(params, "type");
  std::string message = StringField(params, "message");
  std::string default_prompt = StringField(params, "defaultPrompt");
  std::string origin = ToAppUrl(StringField(params, "url"));
  CefRefPtr<BrowserImpl> self(this);
  // Everything below runs on the UI thread.
  PostUi([self, type, message, default_prompt, origin] {
    bool before_unload = type == "beforeunload";
    CefRefPtr<CefJSDialogCallback> callback =
        new JSDialogCallbackImpl(self, [self, before_unload](bool accepted) {
          // A refused beforeunload clears closing_, so a later TryCloseBrowser starts a new close.
          if (before_unload && !accepted) {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->closing_ = false;  // the page refused to close
          }
        });
    CefRefPtr<CefJSDialogHandler> handler =
        self->client_ ? self->client_->GetJSDialogHandler() : nullptr;
    if (before_unload) {
      // The handler gets the first say; without one that takes the dialog, a native Yes/No box
      // answers.
      if (handler &&
          handler->OnBeforeUnloadDialog(self.get(), message, false, callback)) {
        return;
      }
      int answer = MessageBoxW(
          self->window_ ? self->window_->hwnd() : nullptr,
          L"Do you want to leave this page? Changes you made may not be saved.",
          L"Leave page?", MB_YESNO | MB_ICONQUESTION);
      callback->Continue(answer == IDYES, CefString());
      return;
    }
    // Any type other than confirm or prompt is shown as an alert.
    cef_jsdialog_type_t dialog_type = type == "confirm"  ? JSDIALOGTYPE_CONFIRM
                                      : type == "prompt" ? JSDIALOGTYPE_PROMPT
                                                         : JSDIALOGTYPE_ALERT;
    bool suppress = false;
    if (handler && handler->OnJSDialog(self.get(), origin, dialog_type, message,
                                       default_prompt, callback, suppress)) {
      return;
    }
    // A handler that sets suppress without taking the dialog makes it count as cancelled.
    if (suppress) {
      callback->Continue(false, CefString());
      return;
    }
    // The built-in dialog is modal to the top-level window, or to no window when there is none.
    JsDialogAnswer answer = RunJsDialogModal(
        self->window_ ? GetAncestor(self->window_->hwnd(), GA_ROOT) : nullptr,
        dialog_type, Wide(origin), Wide(message), Wide(default_prompt));
    callback->Continue(answer.accepted, CefString(answer.text));
  });
}

// These events come for every target, so each is matched against this browser's target or session
// first.
void BrowserImpl::OnTargetEvent(const std::string& method, const Json& params) {
  std::string target, session;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    target = target_id_;
    session = session_id_;
  }
  CefRefPtr<BrowserImpl> self(this);
  if (method == "Target.targetDestroyed") {
    if (StringField(params, "targetId") == target)
      OnClosed();
  } else if (method == "Target.detachedFromTarget") {
    if (StringField(params, "sessionId") == session)
      OnClosed();
  } else if (method == "Target.targetCrashed") {
    if (StringField(params, "targetId") != target)
      return;
    std::string status = StringField(params, "status");
    // killed and oom map to their own statuses; any other status counts as a crash.
    cef_termination_status_t termination =
        status == "killed" ? TS_PROCESS_WAS_KILLED
        : status == "oom"  ? TS_PROCESS_OOM
                           : TS_PROCESS_CRASHED;
    PostUi([self, termination] {
      if (auto handler =
              self->client_ ? self->client_->GetRequestHandler() : nullptr)
        handler->OnRenderProcessTerminated(self.get(), termination);
    });
  }
}

void BrowserImpl::OnClosed() {
  // exchange makes the teardown run once, however many close events arrive.
  if (closed_.exchange(true))
    return;
  if (Engine* engine = Engine::Get()) {
    for (int id : subscriptions_)
      engine->connection()->RemoveEventHandler(id);
  }
  RequestInterceptor::ForgetBrowser(this);
  StopRenderer();
  CefRefPtr<BrowserImpl> self(this);
  // On the UI thread the order is DoClose, window destroyed, frames detached, OnBeforeClose, and
  // removal from the engine last.
  PostTo(TID_UI, [self] {
    CefRefPtr<CefLifeSpanHandler> handler =
        self->client_ ? self->client_->GetLifeSpanHandler() : nullptr;
    if (handler)
      handler->DoClose(self.get());
    self->window_.reset();
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      for (auto& frame : self->frames_)
        frame.second->Detach();
    }
    if (handler)
      handler->OnBeforeClose(self.get());
    if (Engine* engine = Engine::Get())
      engine->RemoveBrowser(self->id_);
  });
}

// Marks the browser closed and detaches its frames without calling any handler.
void BrowserImpl::Abandon() {
  closed_ = true;
  StopRenderer();
  subscriptions_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& frame : frames_)
    frame.second->Detach();
}

void BrowserImpl::OnEngineLost() {
  // A load under way is reported as failed with ERR_CONNECTION_CLOSED and then stopped, with no
  // back or forward. The renderer is always reported as crashed.
  if (closed_)
    return;
  CefRefPtr<BrowserImpl> self(this);
  bool loading;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    loading = loading_;
    loading_ = false;
  }
  CefRefPtr<FrameImpl> frame = main_frame_;
  PostUi([self, loading, frame] {
    CefRefPtr<CefClient> client = self->client_;
    if (!client)
      return;
    if (loading) {
      if (auto load = client->GetLoadHandler()) {
        load->OnLoadError(self.get(), frame.get(), ERR_CONNECTION_CLOSED,
                          "The browser engine stopped.",
                          frame ? frame->GetURL() : CefString());
        load->OnLoadingStateChange(self.get(), false, false, false);
      }
    }
    if (auto request = client->GetRequestHandler())
      request->OnRenderProcessTerminated(self.get(), TS_PROCESS_CRASHED);
  });
}

// CefBrowser ---------------------------------------------------------------

bool BrowserImpl::CanGoBack() {
  std::lock_guard<std::mutex> lock(mutex_);
  // As found by the last RefreshHistory.
  return can_go_back_;
}

void BrowserImpl::GoBack() {
  // Steps back through the page's own history.
  Send("Runtime.evaluate", {{"expression", "history.back()"}});
}

bool BrowserImpl::CanGoForward() {
  std::lock_guard<std::mutex> lock(mutex_);
  return can_go_forward_;
}

void BrowserImpl::GoForward() {
  Send("Runtime.evaluate", {{"expression", "history.forward()"}});
}

bool BrowserImpl::IsLoading() {
  std::lock_guard<std::mutex> lock(mutex_);
  return loading_;
}

void BrowserImpl::Reload() {
  Send("Page.reload", Json::object());
}

void BrowserImpl::ReloadIgnoreCache() {
  Send("Page.reload", {{"ignoreCache", true}});
}

void BrowserImpl::StopLoad() {
  Send("Page.stopLoading", Json::object());
}

bool BrowserImpl::IsSame(CefRefPtr<CefBrowser> that) {
  // Browsers are the same when their ids match.
  return that && that->GetIdentifier() == id_;
}

bool BrowserImpl::HasDocument() {
  // A main frame with a URL counts as a document.
  CefRefPtr<FrameImpl> main = main_frame_;
  return main && !main->GetURL().empty();
}

CefRefPtr<CefFrame> BrowserImpl::GetMainFrame() {
  std::lock_guard<std::mutex> lock(mutex_);
  return main_frame_.get();
}

CefRefPtr<CefFrame> BrowserImpl::GetFocusedFrame() {
  return GetMainFrame();
}

CefRefPtr<CefFrame> BrowserImpl::GetFrame(int64 identifier) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A linear scan; nullptr when no frame has the identifier.
  for (auto& entry : frames_) {
    if (entry.second->GetIdentifier() == identifier)
      return entry.second.get();
  }
  return nullptr;
}

CefRefPtr<CefFrame> BrowserImpl::GetFrame(const CefString& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The first frame found with the name; nullptr when none has it.
  for (auto& entry : frames_) {
    if (entry.second->GetName() == name)
      return entry.second.get();
  }
  return nullptr;
}

size_t BrowserImpl::GetFrameCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_.size();
}

void BrowserImpl::GetFrameIdentifiers(std::vector<int64>& identifiers) {
  std::lock_guard<std::mutex> lock(mutex_);
  identifiers.clear();
  for (auto& entry : frames_)
    identifiers.push_back(entry.second->GetIdentifier());
}

void BrowserImpl::GetFrameNames(std::vector<CefString>& names) {
  std::lock_guard<std::mutex> lock(mutex_);
  names.clear();
  for (auto& entry : frames_)
    names.push_back(entry.second->GetName());
}

// CefBrowserHost -----------------------------------------------------------

void BrowserImpl::CloseBrowser(bool force_close) {
  // closing_ is set before anything is sent, even when no target exists yet. A forced close closes
  // the target without unload handlers; otherwise Page.close runs them and they may refuse. Either
  // way the teardown itself comes from the target events through OnClosed.
  if (closed_)
    return;
  std::string target;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    target = target_id_;
  }
  Engine* engine = Engine::Get();
  if (!engine || target.empty())
    return;
  if (force_close) {
    engine->connection()->SendCommand("Target.closeTarget",
                                      {{"targetId", target}}, "", nullptr);
  } else {
    // Runs the page's unload handlers, which may refuse.
    Send("Page.close", Json::object());
  }
}

bool BrowserImpl::TryCloseBrowser() {
  // True only once closed. Otherwise the first call starts a close, later ones wait for it, and
  // all return false.
  if (closed_)
    return true;
  bool closing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing = closing_;
  }
  if (!closing)
    CloseBrowser(false);
  return false;
}

void BrowserImpl::SetFocus(bool focus) {
  // A windowed browser also takes the keyboard focus; the page itself is told through focus
  // emulation.
  if (window_ && focus)
    ::SetFocus(window_->hwnd());
  Send("Emulation.setFocusEmulationEnabled", {{"enabled", focus}});
}

CefWindowHandle BrowserImpl::GetWindowHandle() {
  return window_ ? window_->hwnd() : nullptr;
}

double BrowserImpl::GetZoomLevel() {
  std::lock_guard<std::mutex> lock(mutex_);
  return zoom_level_;
}

void BrowserImpl::SetZoomLevel(double zoom_level) {
  // Browser zoom: the page lays out in a viewport that much smaller and
  // is drawn that much larger, so text and boxes grow and reflow and
  // media queries see the narrower width, as with the zoom of a desktop
  // browser.
  double factor = std::pow(1.2, zoom_level);
  // Examples: level 1 gives factor 1.2. Level 10 would give about 6.19, which is clamped to 5, so
  // the stored level is about 8.83.
  factor = std::min(kMaxZoomFactor, std::max(kMinZoomFactor, factor));
  int width, height;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    zoom_level_ = std::log(factor) / std::log(1.2);
    // Snapping undoes the round-off of the log round trip, so a level of 2 reads back as 2, not
    // 1.9999999.
    if (std::fabs(zoom_level_ - std::round(zoom_level_)) < 1e-9)
      zoom_level_ = std::round(zoom_level_);
    width = view_width_;
    height = view_height_;
  }
  if (width > 0 && height > 0) {
    ApplyViewMetrics();
    return;
  }
  // The size of a view nobody told us about yet is the page's own.
  CefRefPtr<BrowserImpl> self(this);
  // The page's inner size is adopted only if the view size is still unknown when the answer comes,
  // so a resize in between wins.
  Send("Runtime.evaluate",
       {{"expression", "[innerWidth, innerHeight].join(',')"},
        {"returnByValue", true}},
       [self](const CommandResult& r) {
         int w = 0, h = 0;
         std::string size =
             r.ok ? StringField(r.result.value("result", Json::object()),
                                "value")
                  : std::string();
         if (sscanf(size.c_str(), "%d,%d", &w, &h) != 2 || w <= 0 || h <= 0)
           return;
         {
           std::lock_guard<std::mutex> lock(self->mutex_);
           if (self->view_width_ <= 0) {
             self->view_width_ = w;
             self->view_height_ = h;
           }
         }
         self->ApplyViewMetrics();
       });
}

void BrowserImpl::ApplyViewMetrics() {
  int width, height;
  double factor;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    width = view_width_;
    height = view_height_;
    factor = std::pow(1.2, zoom_level_);
  }
  if (width <= 0 || height <= 0)
    return;
  // Example: a 1200 x 800 view at level 1 (factor 1.2) lays out at 1000 x 667 page pixels and is
  // drawn at scale 1.2. Neither side falls below 1.
  int css_width = std::max(1, static_cast<int>(std::lround(width / factor)));
  int css_height = std::max(1, static_cast<int>(std::lround(height / factor)));
  Send("Emulation.setDeviceMetricsOverride", {{"width", css_width},
                                              {"height", css_height},
                                              {"deviceScaleFactor", factor},
                                              {"mobile", false}});
}

void BrowserImpl::RunFileDialog(FileDialogMode mode,
                                const CefString& title,
                                const CefString& default_file_path,
                                const std::vector<CefString>& accept_filters,
                                int selected_accept_filter,
                                CefRefPtr<CefRunFileDialogCallback> callback) {
  // The strings are copied before the hop to the UI thread.
  std::wstring wide_title = title.ToWString();
  std::wstring path = default_file_path.ToWString();
  std::vector<std::wstring> filters;
  for (const CefString& filter : accept_filters)
    filters.push_back(filter.ToWString());
  CefRefPtr<BrowserImpl> self(this);
  // The dialog is modal on the UI thread, and its answer arrives there.
  PostTo(TID_UI, [self, mode, wide_title, path, filters, selected_accept_filter,
                  callback] {
    HWND owner =
        self->window_ ? GetAncestor(self->window_->hwnd(), GA_ROOT) : nullptr;
    FileDialogResult result = RunFileDialogModal(
        owner, mode, wide_title, path, filters, selected_accept_filter);
    // Errors are logged, but the callback still hears the result.
    if (!result.error.empty())
      LOG(ERROR) << "RunFileDialog: " << result.error;
    if (!callback)
      return;
    std::vector<CefString> paths;
    for (const std::wstring& p : result.paths)
      paths.push_back(p);
    callback->OnFileDialogDismissed(result.selected_filter, paths);
  });
}

void BrowserImpl::StartDownload(const CefString& url) {
  LOG(WARNING) << "StartDownload is not supported yet.";
}

void BrowserImpl::DownloadImage(const CefString& image_url,
                                bool is_favicon,
                                uint32 max_image_size,
                                bool bypass_cache,
                                CefRefPtr<CefDownloadImageCallback> callback) {
  engine::DownloadImage(this, image_url.ToString(), is_favicon, max_image_size,
                        bypass_cache, callback);
}

void BrowserImpl::Print() {
  // The headless browser has no printers and no print dialog; saying so
  // beats a print that silently goes nowhere.
  LOG(WARNING) << "Printing is not available: this browser engine has no "
                  "printers. Save the page as PDF instead.";
}

void BrowserImpl::PrintToPDF(const CefString& path,
                             const CefPdfPrintSettings& settings,
                             CefRefPtr<CefPdfPrintCallback> callback) {
  PrintBrowserToPdf(this, path.ToWString(), settings, callback);
}

void BrowserImpl::Find(int identifier,
                       const CefString& searchText,
                       bool forward,
                       bool matchCase,
                       bool findNext) {
  CefRefPtr<BrowserImpl> self(this);
  Send("Runtime.evaluate",
       {{"expression", find_in_page::FindExpression(searchText.ToString(),
                                                    forward, matchCase,
                                                    findNext)},
        {"returnByValue", true}},
       [self, identifier](const devtools::CommandResult& result) {
         // Missing result fields give a count of 0, no active match and an empty rectangle; a rect
         // is taken only as four numbers, x, y, width and height.
         const Json value = result.ok ? result.result.value("result", Json())
                                            .value("value", Json::object())
                                      : Json::object();
         const int count = value.value("count", 0);
         const int active = value.value("active", 0);
         CefRect rect;
         const Json box = value.value("rect", Json::array());
         if (box.is_array() && box.size() == 4) {
           rect = CefRect(box[0].get<int>(), box[1].get<int>(),
                          box[2].get<int>(), box[3].get<int>());
         }
         self->PostUi([self, identifier, count, active, rect] {
           CefRefPtr<CefFindHandler> handler =
               self->client_ ? self->client_->GetFindHandler() : nullptr;
           if (handler) {
             // Every result is reported as the final update.
             handler->OnFindResult(self.get(), identifier, count, rect, active,
                                   true);
           }
         });
       });
}

void BrowserImpl::StopFinding(bool clearSelection) {
  Send("Runtime.evaluate",
       {{"expression", find_in_page::StopExpression(clearSelection)}});
}

void BrowserImpl::ShowDevTools(const CefWindowInfo& windowInfo,
                               CefRefPtr<CefClient> client,
                               const CefBrowserSettings& settings,
                               const CefPoint& inspect_element_at) {
  LOG(WARNING) << "ShowDevTools is not supported by this framework.";
}

void BrowserImpl::CloseDevTools() {}

int BrowserImpl::ExecuteDevToolsMethod(int message_id,
                                       const CefString& method,
                                       CefRefPtr<CefDictionaryValue> params) {
  if (method.empty() || closed_)
    return 0;
  // Returns 0 for an empty method or a closed browser; otherwise the caller's id or the next one
  // from the counter.
  int id = message_id ? message_id : g_next_devtools_message++;
  Send(method.ToString(),
       params ? cef_values::DictionaryToJson(params) : Json::object());
  return id;
}

CefRefPtr<CefRegistration> BrowserImpl::AddDevToolsMessageObserver(
    CefRefPtr<CefDevToolsMessageObserver> observer) {
  return nullptr;
}

void BrowserImpl::GetNavigationEntries(
    CefRefPtr<CefNavigationEntryVisitor> visitor,
    bool current_only) {}

void BrowserImpl::SetMouseCursorChangeDisabled(bool disabled) {
  std::lock_guard<std::mutex> lock(mutex_);
  cursor_change_disabled_ = disabled;
}

bool BrowserImpl::IsMouseCursorChangeDisabled() {
  std::lock_guard<std::mutex> lock(mutex_);
  return cursor_change_disabled_;
}

void BrowserImpl::ReplaceMisspelling(const CefString& word) {}
void BrowserImpl::AddWordToDictionary(const CefString& word) {}

bool BrowserImpl::IsWindowRenderingDisabled() {
  return window_info_.windowless_rendering_enabled != 0;
}

void BrowserImpl::WasResized() {
  // A windowless browser learns its size from the render handler; without a handler nothing
  // happens, and an empty rectangle is ignored by OnViewResized.
  CefRefPtr<CefRenderHandler> handler =
      client_ ? client_->GetRenderHandler() : nullptr;
  if (!handler)
    return;
  CefRect rect;
  handler->GetViewRect(this, rect);
  OnViewResized(rect.width, rect.height);
}

IDropTarget* BrowserImpl::drop_target() {
  return window_ ? window_->drop_target() : nullptr;
}

int BrowserImpl::painted_frames() {
  return window_ ? window_->painted_frames() : 0;
}

void BrowserImpl::RequestSettledFrame() {
  CefRefPtr<BrowserImpl> self(this);
  // A one-off screenshot that is shown as a settled frame, through OnSettledFrame.
  Send("Page.captureScreenshot", {{"format", "jpeg"}, {"quality", 90}},
       [self](const CommandResult& r) {
         std::string bytes;
         if (!r.ok ||
             !devtools::Base64Decode(StringField(r.result, "data"), &bytes)) {
           return;
         }
         self->DecodeAndShow(std::move(bytes), /*settled=*/true);
       });
}

void BrowserImpl::DecodeAndShow(std::string bytes, bool settled) {
  bool schedule;
  {
    // Only the newest frame matters: a decoder or UI thread that falls
    // behind skips the others.
    std::lock_guard<std::mutex> lock(mutex_);
    // Only one decoder task is queued at a time, and each new frame replaces pending_frame_.
    // Example: three frames arriving while the decoder is busy queue one task, which decodes only
    // the third.
    schedule = !decode_scheduled_;
    decode_scheduled_ = true;
    pending_frame_ = std::move(bytes);
    pending_settled_ = settled;
  }
  if (!schedule)
    return;
  CefRefPtr<BrowserImpl> self(this);
  FrameDecoder::Get()->Post([self] {
    std::string encoded;
    bool settled;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      encoded.swap(self->pending_frame_);
      settled = self->pending_settled_;
      self->decode_scheduled_ = false;
    }
    DecodedFrame frame = DecodeFrame(encoded);
    // A frame that fails to decode is dropped; a decoded frame not yet shown stays.
    if (!frame.bitmap)
      return;
    bool post;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      // A newer decoded frame replaces one that the UI has not shown yet, and the older bitmap is
      // freed.
      if (self->decoded_.bitmap)
        DeleteObject(self->decoded_.bitmap);
      self->decoded_ = frame;
      self->decoded_settled_ = settled;
      post = !self->show_scheduled_;
      self->show_scheduled_ = true;
    }
    if (!post)
      return;
    self->PostUi([self] {
      DecodedFrame shown;
      bool shown_settled;
      {
        std::lock_guard<std::mutex> lock(self->mutex_);
        shown = self->decoded_;
        shown_settled = self->decoded_settled_;
        // Clearing decoded_ hands the bitmap to shown, so neither the next decode nor the
        // destructor frees it.
        self->decoded_ = DecodedFrame();
        self->show_scheduled_ = false;
      }
      if (!shown.bitmap)
        return;
      // Without a window, the bitmap is freed here; otherwise the window is given it.
      if (!self->window_)
        DeleteObject(shown.bitmap);
      else if (shown_settled)
        self->window_->OnSettledFrame(shown);
      else
        self->window_->OnFrame(shown);
    });
  });
}

void BrowserImpl::OnViewResized(int width, int height) {
  // An empty size is ignored, so the last known size stays.
  if (width <= 0 || height <= 0)
    return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    view_width_ = width;
    view_height_ = height;
  }
  ApplyViewMetrics();
}

void BrowserImpl::WasHidden(bool hidden) {
  // Visibility is passed on only as focus emulation.
  Send("Emulation.setFocusEmulationEnabled", {{"enabled", !hidden}});
}

void BrowserImpl::NotifyScreenInfoChanged() {
  WasResized();
}

void BrowserImpl::Invalidate(PaintElementType type) {}
void BrowserImpl::SendExternalBeginFrame() {}

void BrowserImpl::DispatchInput(const std::string& method, const Json& params) {
  // A mouse press is recorded with its button, modifiers and tick count before it is sent;
  // last_mouse_press returns the latest.
  if (method == "Input.dispatchMouseEvent" &&
      StringField(params, "type") == "mousePressed") {
    std::lock_guard<std::mutex> lock(mutex_);
    last_press_.button = StringField(params, "button");
    last_press_.modifiers = params.value("modifiers", 0);
    last_press_.tick = GetTickCount64();
  }
  Send(method, params);
}

BrowserImpl::MousePress BrowserImpl::last_mouse_press() {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_press_;
}

std::string BrowserImpl::target_id() {
  std::lock_guard<std::mutex> lock(mutex_);
  return target_id_;
}

void BrowserImpl::SendKeyEvent(const CefKeyEvent& event) {
  const char* type = event.type == KEYEVENT_KEYUP     ? "keyUp"
                     : event.type == KEYEVENT_CHAR    ? "char"
                     : event.type == KEYEVENT_KEYDOWN ? "keyDown"
                                                      : "rawKeyDown";
  // The native key code sent is the Windows key code.
  Json params = {{"type", type},
                 {"modifiers", ProtocolModifiers(event.modifiers)},
                 {"windowsVirtualKeyCode", event.windows_key_code},
                 {"nativeVirtualKeyCode", event.windows_key_code},
                 {"isSystemKey", event.is_system_key != 0}};
  // Only a char event with a character carries text, a single UTF-16 unit. unmodifiedText falls
  // back to the character when there is no unmodified one.
  if (event.type == KEYEVENT_CHAR && event.character) {
    std::wstring text(1, static_cast<wchar_t>(event.character));
    params["text"] = CefString(text).ToString();
    std::wstring unmodified(
        1, static_cast<wchar_t>(event.unmodified_character
                                    ? event.unmodified_character
                                    : event.character));
    params["unmodifiedText"] = CefString(unmodified).ToString();
  }
  Send("Input.dispatchKeyEvent", params);
}

void BrowserImpl::SendMouseClickEvent(const CefMouseEvent& event,
                                      MouseButtonType type,
                                      bool mouseUp,
                                      int clickCount) {
  // Any button other than left or middle is sent as right.
  const char* button = type == MBT_LEFT     ? "left"
                       : type == MBT_MIDDLE ? "middle"
                                            : "right";
  DispatchInput("Input.dispatchMouseEvent",
                {{"type", mouseUp ? "mouseReleased" : "mousePressed"},
                 {"x", event.x},
                 {"y", event.y},
                 {"button", button},
                 {"clickCount", clickCount},
                 {"modifiers", ProtocolModifiers(event.modifiers)}});
}

void BrowserImpl::SendMouseMoveEvent(const CefMouseEvent& event,
                                     bool mouseLeave) {
  // Leaving the view sends nothing.
  if (mouseLeave)
    return;
  Send("Input.dispatchMouseEvent",
       {{"type", "mouseMoved"},
        {"x", event.x},
        {"y", event.y},
        {"modifiers", ProtocolModifiers(event.modifiers)}});
}

// Example: a wheel step with deltaY 120 is sent as deltaY -120.
void BrowserImpl::SendMouseWheelEvent(const CefMouseEvent& event,
                                      int deltaX,
                                      int deltaY) {
  // The framework counts wheel steps up as positive, the page scrolls down
  // for positive deltas.
  Send("Input.dispatchMouseEvent",
       {{"type", "mouseWheel"},
        {"x", event.x},
        {"y", event.y},
        {"deltaX", -deltaX},
        {"deltaY", -deltaY},
        {"modifiers", ProtocolModifiers(event.modifiers)}});
}

void BrowserImpl::SendTouchEvent(const CefTouchEvent& event) {}

void BrowserImpl::SendFocusEvent(bool setFocus) {
  Send("Emulation.setFocusEmulationEnabled", {{"enabled", setFocus}});
}

void BrowserImpl::SendCaptureLostEvent() {}
void BrowserImpl::NotifyMoveOrResizeStarted() {}

int BrowserImpl::GetWindowlessFrameRate() {
  std::lock_guard<std::mutex> lock(mutex_);
  return frame_rate_;
}

void BrowserImpl::SetWindowlessFrameRate(int frame_rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Clamped to 1..60; for example, 0 becomes 1 and 120 becomes 60.
  frame_rate_ = frame_rate < 1 ? 1 : frame_rate > 60 ? 60 : frame_rate;
}

void BrowserImpl::ImeSetComposition(
    const CefString& text,
    const std::vector<CefCompositionUnderline>& underlines,
    const CefRange& replacement_range,
    const CefRange& selection_range) {
  // Only the text and the selection range are sent.
  Send("Input.imeSetComposition", {{"text", text.ToString()},
                                   {"selectionStart", selection_range.from},
                                   {"selectionEnd", selection_range.to}});
}

void BrowserImpl::ImeCommitText(const CefString& text,
                                const CefRange& replacement_range,
                                int relative_cursor_pos) {
  Send("Input.insertText", {{"text", text.ToString()}});
}

void BrowserImpl::ImeFinishComposingText(bool keep_selection) {}
void BrowserImpl::ImeCancelComposition() {
  // An empty composition ends the one in progress.
  Send("Input.imeSetComposition",
       {{"text", ""}, {"selectionStart", 0}, {"selectionEnd", 0}});
}

bool BrowserImpl::BeginDrag(CefRefPtr<CefDragData> data,
                            int x,
                            int y,
                            int allowed_ops,
                            int modifiers) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Any earlier drag is forgotten first, even if this one is refused.
    drag_data_ = nullptr;
  }
  if (!data)
    return false;
  CefRefPtr<CefClient> client = client_;
  CefRefPtr<CefDragHandler> handler =
      client ? client->GetDragHandler() : nullptr;
  // A handler that returns true keeps the drag out of the page, and BeginDrag then returns false.
  if (handler &&
      handler->OnDragEnter(this, data,
                           static_cast<DragOperationsMask>(allowed_ops))) {
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    drag_data_ = data;
    drag_ops_ = allowed_ops;
  }
  ContinueDrag("dragEnter", x, y, allowed_ops, modifiers);
  return true;
}

void BrowserImpl::ContinueDrag(const char* type,
                               int x,
                               int y,
                               int allowed_ops,
                               int modifiers) {
  CefRefPtr<CefDragData> data;
  double factor;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    data = drag_data_;
    // An allowed_ops of -1 keeps the stored mask. A drop or cancel ends the drag under the lock,
    // so later drag events send nothing until the next BeginDrag.
    if (allowed_ops >= 0)
      drag_ops_ = allowed_ops;
    allowed_ops = drag_ops_;
    factor = std::pow(1.2, zoom_level_);
    if (strcmp(type, "drop") == 0 || strcmp(type, "dragCancel") == 0)
      drag_data_ = nullptr;
  }
  if (!data)
    return;
  // The page counts in its own (zoomed) pixels.
  Send("Input.dispatchDragEvent",
       {{"type", type},
        {"x", x / factor},
        {"y", y / factor},
        {"data", ProtocolDragData(data, allowed_ops)},
        {"modifiers", modifiers}});
}

void BrowserImpl::DragTargetDragEnter(CefRefPtr<CefDragData> drag_data,
                                      const CefMouseEvent& event,
                                      DragOperationsMask allowed_ops) {
  // Enter, over, leave and drop map onto BeginDrag and ContinueDrag. A leave is sent as
  // dragCancel.
  BeginDrag(drag_data, event.x, event.y, allowed_ops,
            ProtocolModifiers(event.modifiers));
}
void BrowserImpl::DragTargetDragOver(const CefMouseEvent& event,
                                     DragOperationsMask allowed_ops) {
  ContinueDrag("dragOver", event.x, event.y, allowed_ops,
               ProtocolModifiers(event.modifiers));
}
void BrowserImpl::DragTargetDragLeave() {
  ContinueDrag("dragCancel", 0, 0, -1, 0);
}
void BrowserImpl::DragTargetDrop(const CefMouseEvent& event) {
  ContinueDrag("drop", event.x, event.y, -1,
               ProtocolModifiers(event.modifiers));
}
void BrowserImpl::DragSourceEndedAt(int x, int y, DragOperationsMask op) {}
void BrowserImpl::DragSourceSystemDragEnded() {}

CefRefPtr<CefNavigationEntry> BrowserImpl::GetVisibleNavigationEntry() {
  return nullptr;
}

void BrowserImpl::SetAccessibilityState(cef_state_t accessibility_state) {
  // The default leaves the browser as it is: off until asked for.
  if (accessibility_state == STATE_ENABLED)
    Send("Accessibility.enable", Json::object());
  else if (accessibility_state == STATE_DISABLED)
    Send("Accessibility.disable", Json::object());
}

void BrowserImpl::SetAutoResizeEnabled(bool enabled,
                                       const CefSize& min_size,
                                       const CefSize& max_size) {
  SetAutoResize(this, enabled, min_size, max_size);
}

void BrowserImpl::SetAudioMuted(bool mute) {
  // The flag is kept under mutex_, and IsAudioMuted reports it.
  std::lock_guard<std::mutex> lock(mutex_);
  audio_muted_ = mute;
}

bool BrowserImpl::IsAudioMuted() {
  std::lock_guard<std::mutex> lock(mutex_);
  return audio_muted_;
}

}  // namespace engine
