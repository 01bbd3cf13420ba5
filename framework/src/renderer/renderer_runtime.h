// The renderer process: connects to its browser process over the private
// pipe, hosts the application's render process handler and answers the
// page's native calls. Everything runs on the renderer main thread; the
// pipe's reader thread only queues what arrives.

#ifndef KOVREL_FRAMEWORK_RENDERER_RENDERER_RUNTIME_H_
#define KOVREL_FRAMEWORK_RENDERER_RENDERER_RUNTIME_H_

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_app.h"
#include "include/cef_render_process_handler.h"
#include "ipc/page_protocol.h"
#include "ipc/renderer_endpoint_win.h"
#include "ipc/renderer_messages.h"
#include "renderer/page_link.h"
#include "renderer/renderer_browser.h"
#include "renderer/v8_context_impl.h"

namespace renderer {

class RendererRuntime : public PageLink {
 public:
  explicit RendererRuntime(CefRefPtr<CefApp> app);
  ~RendererRuntime() override;

  // The runtime of this process while Run runs; null otherwise.
  static RendererRuntime* Get();

  // Serves the browser until it goes away. Returns the exit code.
  int Run();

  CefRefPtr<V8ContextImpl> ContextOfFrame(int64 frame_id);
  // Sends the work queued for documents now, unless a message being
  // handled will send it when it is done.
  void FlushSoon();
  void SendProcessMessage(int64 frame_id, CefRefPtr<CefProcessMessage> message);

  // PageLink methods.
  bool Run(V8ContextImpl* context,
           const ipc::PageOps& ops,
           ipc::PageValue* result,
           std::string* exception) override;
  int epoch() const override { return epoch_; }
  CefRefPtr<V8ContextImpl> CurrentContext() override;
  CefRefPtr<V8ContextImpl> EnteredContext() override;
  void Enter(CefRefPtr<V8ContextImpl> context) override;
  bool Exit(V8ContextImpl* context) override;
  int NextFunctionId() override { return ++next_function_id_; }
  long long NextObjectId() override { return ++next_object_id_; }

 private:
  // A native call the page is blocked in.
  struct Call {
    CefRefPtr<V8ContextImpl> context;
    std::string request;  // the page request to answer
    int awaiting = 0;     // token of the "need" we wait on
    bool continued = false;
    std::string next_request;
    ipc::PageOutcome result;
  };

  void OnMessage(ipc::ToRenderer message);
  void OnClosed(const std::string& reason);
  void PumpQueued();
  // Takes and handles the next message; false when the channel closed and
  // nothing is left.
  bool DispatchNext(DWORD wait_ms);
  void Dispatch(const ipc::ToRenderer& message);
  void HandlePageRequest(const ipc::Call& message);
  // A query or cancellation the page sent without waiting.
  void HandlePageQuery(CefRefPtr<V8ContextImpl> context,
                       const ipc::PageRequest& body);
  void Reply(const std::string& request, ipc::PageAnswer body);
  void FlushQueued();
  bool WaitFor(const std::function<bool()>& done, DWORD timeout_ms);

  // A page request the renderer now answers; calls nest.
  Call* BeginCall(CefRefPtr<V8ContextImpl> context, const std::string& request);
  // Answers the innermost call with |answer| and the work queued for its page.
  void FinishCall(ipc::PageAnswer answer);
  void CreateContext(const std::string& request,
                     const ipc::CallFrame& frame,
                     const ipc::PageRequest& body);
  void ReleaseContext(CefRefPtr<V8ContextImpl> context);
  ipc::PageAnswer CallFunction(Call* call, const ipc::PageRequest& body);

  CefRefPtr<CefApp> app_;
  CefRefPtr<CefRenderProcessHandler> handler_;
  CefRefPtr<RendererBrowser> browser_;
  ipc::RendererEndpoint channel_;
  int exception_stack_size_ = 0;

  std::mutex mutex_;
  std::deque<ipc::ToRenderer> inbox_;
  bool closed_ = false;
  HANDLE arrived_ = nullptr;

  int depth_ = 0;
  int waiting_ = 0;  // nested waits for the page
  bool quit_ = false;
  int epoch_ = 0;
  int next_token_ = 0;
  int next_eval_ = 0;
  int next_function_id_ = 0;
  long long next_object_id_ = 0;
  std::vector<std::unique_ptr<Call>> calls_;
  std::vector<CefRefPtr<V8ContextImpl>> entered_;
  std::map<std::string, CefRefPtr<V8ContextImpl>> contexts_;  // by key
  std::map<int, ipc::PageOutcome> eval_results_;
};

}  // namespace renderer

#endif  // KOVREL_FRAMEWORK_RENDERER_RENDERER_RUNTIME_H_
