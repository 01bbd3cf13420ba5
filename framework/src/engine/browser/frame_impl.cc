/*
 * Implements one frame of the application's frame interface on top of the page protocol. Editing
 * commands, source, text and script execution all become evaluate calls sent through the host's
 * session, aimed at the frame's own script context when it is not the main frame. Navigation and
 * renderer messages are handed to the host, addressed by protocol frame id or by numeric
 * identifier. The owner sets url, name, parent and the detached flag, and the application reads
 * them, all under one mutex.
 */
#include "engine/browser/frame_impl.h"

#include "cdp/runtime.h"
#include "engine/network/url_request_impl.h"
#include "engine/ui_task.h"
#include "include/base/cef_logging.h"
#include "include/cef_browser.h"
#include "include/cef_request.h"

namespace engine {

FrameImpl::FrameImpl(FrameHost* host,
                     const std::string& frame_id,
                     int64 identifier,
                     bool is_main)
    : host_(host),
      frame_id_(frame_id),
      identifier_(identifier),
      is_main_(is_main) {}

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

void FrameImpl::Detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  detached_ = true;
  parent_ = nullptr;
}

bool FrameImpl::IsValid() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A frame stays valid until Detach runs or its browser reports closed.
  return !detached_ && !host_->closed();
}

void FrameImpl::EditCommand(const char* command) {
  // The command goes between single quotes in the script, so it must contain none; only the fixed
  // names below are passed.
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

void FrameImpl::EvaluateToVisitor(const std::string& expression,
                                  CefRefPtr<CefStringVisitor> visitor) {
  if (!visitor)
    return;
  cdp::runtime::Evaluate evaluate;
  evaluate.expression = expression;
  evaluate.return_by_value = true;
  // The context is looked up for every frame, but only a subframe uses it; the main frame
  // evaluates in the page's default context. A subframe whose context is still unknown gets 0.
  int context = host_->ContextIdOfFrame(frame_id_);
  if (!is_main_)
    evaluate.context_id = context;
  CefRefPtr<CefBrowser> keep = host_->browser();
  host_->session().Send(
      evaluate,
      [keep, visitor](const cdp::Response<cdp::runtime::EvaluateResult>& r) {
        std::string text;
        // A failed call or a non-string result leaves the visitor an empty string.
        if (r.ok && r.result.result.value_is_string)
          text = r.result.result.value;
        // The visitor hears back even when the page is gone.
        PostTo(TID_UI, [visitor, text] { visitor->Visit(text); });
      });
}

void FrameImpl::GetSource(CefRefPtr<CefStringVisitor> visitor) {
  EvaluateToVisitor(
      "(document.doctype ? new XMLSerializer().serializeToString("
      "document.doctype) + '\\n' : '') + "
      "(document.documentElement ? document.documentElement.outerHTML : '')",
      visitor);
}

void FrameImpl::GetText(CefRefPtr<CefStringVisitor> visitor) {
  EvaluateToVisitor(
      "document.body ? document.body.innerText : "
      "(document.documentElement ? document.documentElement.textContent : '')",
      visitor);
}

void FrameImpl::LoadRequest(CefRefPtr<CefRequest> request) {
  if (!request || request->GetURL().empty())
    return;
  host_->NavigateWithRequest(request, frame_id_);
}

void FrameImpl::LoadURL(const CefString& url) {
  host_->Navigate(url.ToString(), frame_id_);
}

void FrameImpl::ExecuteJavaScript(const CefString& code,
                                  const CefString& script_url,
                                  int start_line) {
  cdp::runtime::Evaluate evaluate;
  evaluate.expression = code.ToString();
  std::string source = script_url.ToString();
  // A script url names the code in the page's debugger through a sourceURL comment. One containing
  // a line break is left out, since the break would end the comment and leave the rest as code.
  if (!source.empty() && source.find_first_of("\r\n") == std::string::npos)
    evaluate.expression += "\n//# sourceURL=" + source;
  evaluate.silent = false;
  if (!is_main_)
    evaluate.context_id = host_->ContextIdOfFrame(frame_id_);
  host_->session().Send(evaluate);
}

bool FrameImpl::IsFocused() {
  // The main frame always answers focused and subframes never do.
  return is_main_;
}

CefString FrameImpl::GetName() {
  std::lock_guard<std::mutex> lock(mutex_);
  return name_;
}

CefRefPtr<CefFrame> FrameImpl::GetParent() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Null when no parent was ever set, and again after Detach clears it.
  return parent_.get();
}

CefString FrameImpl::GetURL() {
  std::lock_guard<std::mutex> lock(mutex_);
  return url_;
}

CefRefPtr<CefBrowser> FrameImpl::GetBrowser() {
  return host_->browser();
}

void FrameImpl::SendProcessMessage(CefProcessId target_process,
                                   CefRefPtr<CefProcessMessage> message) {
  // Only the renderer is accepted as a target; the host routes the message by this frame's numeric
  // identifier.
  if (target_process != PID_RENDERER || !message) {
    LOG(ERROR) << "The browser process sends messages to its renderer only";
    return;
  }
  host_->SendToRenderer(GetIdentifier(), message);
}

CefRefPtr<CefURLRequest> FrameImpl::CreateURLRequest(
    CefRefPtr<CefRequest> request,
    CefRefPtr<CefURLRequestClient> client) {
  if (!request)
    return nullptr;
  CefRefPtr<CefBrowser> browser = host_->browser();
  // Without a browser the request starts with a null context; the frame's current url goes along
  // with it.
  CefRefPtr<CefRequestContext> context =
      browser ? browser->GetHost()->GetRequestContext() : nullptr;
  return URLRequestImpl::Start(request, client, context, GetURL().ToString())
      .get();
}

}  // namespace engine
