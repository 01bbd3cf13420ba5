/*
 * Implements the renderer-side CefBrowser and CefFrame: RendererBrowser keeps RendererFrame
 * objects in a map keyed by frame id, made by FrameFor when a frame is first seen and dropped by
 * RemoveFrame, while navigation and most frame content calls only log a warning. A frame reaches
 * its V8 context and sends process messages through the process-wide RendererRuntime, so both do
 * nothing while no runtime is running. Lookup by name and the identifier and name lists walk the
 * map in id order.
 */
#include "renderer/renderer_browser.h"

#include "include/base/cef_logging.h"
#include "renderer/renderer_runtime.h"

namespace renderer {

namespace {

// Shared warning for calls that exist on the CEF interfaces but have no effect in this process;
// the caller gets nothing back.
void NotHere(const char* what) {
  LOG(WARNING) << what
               << " is a browser-process operation; it does nothing in the "
                  "renderer process";
}

}  // namespace

RendererFrame::RendererFrame(RendererBrowser* browser, int64 id, bool is_main)
    : browser_(browser), id_(id), is_main_(is_main) {}

// Called each time a new document is created in the frame, so GetURL and GetName report the latest
// document's values.
void RendererFrame::Update(const std::string& url, const std::string& name) {
  url_ = url;
  name_ = name;
}

void RendererFrame::GetSource(CefRefPtr<CefStringVisitor> visitor) {
  NotHere("GetSource");
}

void RendererFrame::GetText(CefRefPtr<CefStringVisitor> visitor) {
  NotHere("GetText");
}

void RendererFrame::LoadRequest(CefRefPtr<CefRequest> request) {
  NotHere("LoadRequest");
}

void RendererFrame::LoadURL(const CefString& url) {
  NotHere("LoadURL");
}

void RendererFrame::ExecuteJavaScript(const CefString& code,
                                      const CefString& script_url,
                                      int start_line) {
  // The context is looked up by frame id at each call; a frame with no context, or a process with
  // no runtime, logs and returns.
  CefRefPtr<CefV8Context> context = GetV8Context();
  if (!context) {
    LOG(WARNING) << "ExecuteJavaScript: the frame has no document";
    return;
  }
  CefRefPtr<CefV8Value> retval;
  CefRefPtr<CefV8Exception> exception;
  // The result and any exception are held only in these locals; the caller learns nothing about
  // how the script went.
  context->Eval(code, script_url, start_line, retval, exception);
}

CefRefPtr<CefBrowser> RendererFrame::GetBrowser() {
  return browser_;
}

// Looks up by this frame's id on every call rather than holding a context, so it follows whichever
// document currently holds the frame.
CefRefPtr<CefV8Context> RendererFrame::GetV8Context() {
  RendererRuntime* runtime = RendererRuntime::Get();
  return runtime ? runtime->ContextOfFrame(id_).get() : nullptr;
}

void RendererFrame::VisitDOM(CefRefPtr<CefDOMVisitor> visitor) {
  LOG(WARNING) << "VisitDOM is not supported by this engine";
}

void RendererFrame::SendProcessMessage(CefProcessId target_process,
                                       CefRefPtr<CefProcessMessage> message) {
  // Only PID_BROWSER with a non-null message passes; anything else is logged as an error and
  // dropped.
  if (target_process != PID_BROWSER || !message) {
    LOG(ERROR) << "A renderer process can only send messages to the browser "
                  "process";
    return;
  }
  // The message goes out tagged with this frame's id.
  RendererRuntime* runtime = RendererRuntime::Get();
  if (runtime)
    runtime->SendProcessMessage(id_, message);
}

RendererBrowser::RendererBrowser(int id, bool is_popup)
    : id_(id), is_popup_(is_popup) {}

// Returns the existing frame for id and ignores is_main in that case; otherwise creates one,
// stores it and, if is_main, makes it the main frame, replacing any earlier main frame.
CefRefPtr<RendererFrame> RendererBrowser::FrameFor(int64 id, bool is_main) {
  auto it = frames_.find(id);
  if (it != frames_.end())
    return it->second;
  CefRefPtr<RendererFrame> frame = new RendererFrame(this, id, is_main);
  frames_[id] = frame;
  if (is_main)
    main_frame_ = frame;
  return frame;
}

void RendererBrowser::RemoveFrame(int64 id) {
  // A request to remove the main frame is ignored, so HasDocument and GetMainFrame keep answering;
  // any other id, known or not, is erased.
  if (main_frame_ && main_frame_->GetIdentifier() == id)
    return;  // the main frame lives as long as the browser
  frames_.erase(id);
}

void RendererBrowser::GoBack() {
  NotHere("GoBack");
}
void RendererBrowser::GoForward() {
  NotHere("GoForward");
}
void RendererBrowser::Reload() {
  NotHere("Reload");
}
void RendererBrowser::ReloadIgnoreCache() {
  NotHere("ReloadIgnoreCache");
}
void RendererBrowser::StopLoad() {
  NotHere("StopLoad");
}

bool RendererBrowser::IsSame(CefRefPtr<CefBrowser> that) {
  // Compares identifiers only, so two distinct objects with the same id count as the same; a null
  // argument gives false.
  return that && that->GetIdentifier() == id_;
}

CefRefPtr<CefFrame> RendererBrowser::GetMainFrame() {
  return main_frame_.get();
}

CefRefPtr<CefFrame> RendererBrowser::GetFrame(int64 identifier) {
  auto it = frames_.find(identifier);
  return it == frames_.end() ? nullptr : it->second.get();
}

CefRefPtr<CefFrame> RendererBrowser::GetFrame(const CefString& name) {
  // The first match in ascending id order wins, so with duplicate names the lowest id is returned;
  // no match gives null.
  for (auto& entry : frames_) {
    if (entry.second->GetName() == name)
      return entry.second.get();
  }
  return nullptr;
}

void RendererBrowser::GetFrameIdentifiers(std::vector<int64>& identifiers) {
  // Appends to the caller's vector without clearing it; ids come out in ascending order.
  for (auto& entry : frames_)
    identifiers.push_back(entry.first);
}

void RendererBrowser::GetFrameNames(std::vector<CefString>& names) {
  // Appended in the same id order as GetFrameIdentifiers, so the two lists line up index by index.
  for (auto& entry : frames_)
    names.push_back(entry.second->GetName());
}

}  // namespace renderer
