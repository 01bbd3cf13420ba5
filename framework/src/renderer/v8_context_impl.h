// One document's script context in the renderer process, with the native
// functions and objects the document received from it.

#ifndef KOVREL_FRAMEWORK_RENDERER_V8_CONTEXT_IMPL_H_
#define KOVREL_FRAMEWORK_RENDERER_V8_CONTEXT_IMPL_H_

#include <map>
#include <string>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_v8.h"
#include "ipc/page_protocol.h"

namespace renderer {

class V8ValueImpl;

class V8ContextImpl : public CefV8Context {
 public:
  V8ContextImpl(const std::string& key,
                CefRefPtr<CefBrowser> browser,
                CefRefPtr<CefFrame> frame);
  ~V8ContextImpl() override;

  // The document's secret: only its own script can run what we send.
  const std::string& key() const { return key_; }
  int64 frame_id() const { return frame_id_; }

  // The document went away: its values stop working.
  void MarkGone();

  // A native function the document may call.
  int AddFunction(CefRefPtr<V8ValueImpl> function);
  CefRefPtr<V8ValueImpl> FindFunction(int id) const;

  // Operations on the document that need no answer; they run before the
  // next thing that does.
  void Queue(ipc::PageOp op);
  ipc::PageOps TakeQueued();
  bool has_queued() const { return !queued_.empty(); }

  // CefV8Context methods.
  bool IsValid() override { return valid_; }
  CefRefPtr<CefBrowser> GetBrowser() override { return browser_; }
  CefRefPtr<CefFrame> GetFrame() override { return frame_; }
  CefRefPtr<CefV8Value> GetGlobal() override;
  bool Enter() override;
  bool Exit() override;
  bool IsSame(CefRefPtr<CefV8Context> that) override;
  bool Eval(const CefString& code,
            const CefString& script_url,
            int start_line,
            CefRefPtr<CefV8Value>& retval,
            CefRefPtr<CefV8Exception>& exception) override;

 private:
  std::string key_;
  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefFrame> frame_;
  int64 frame_id_;
  bool valid_ = true;
  std::map<int, CefRefPtr<V8ValueImpl>> functions_;
  ipc::PageOps queued_;

  IMPLEMENT_REFCOUNTING(V8ContextImpl);
};

}  // namespace renderer

#endif  // KOVREL_FRAMEWORK_RENDERER_V8_CONTEXT_IMPL_H_
