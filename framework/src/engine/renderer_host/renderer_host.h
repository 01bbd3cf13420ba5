// The browser process's side of one browser's renderer process: starts the
// executable again with "--type=renderer", carries the page's native calls
// (synchronous requests the page makes to a private path, paused by the
// Fetch domain) and process messages over the private pipe, and runs what
// the renderer wants done in a document. When the renderer dies the
// browser hears of it, waiting calls fail instead of hanging, and the next
// document starts a new one.

#ifndef KOVREL_FRAMEWORK_ENGINE_RENDERER_HOST_H_
#define KOVREL_FRAMEWORK_ENGINE_RENDERER_HOST_H_

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cdp/fetch.h"
#include "include/cef_process_message.h"
#include "include/internal/cef_types_browser.h"
#include "ipc/renderer_messages.h"

namespace engine {

class FrameImpl;
class FrameTree;
class PageHost;

// What the host tells the browser that owns it.
class RendererOwner {
 public:
  // A process message of the renderer, for the client on the UI thread.
  virtual void DeliverToClient(CefRefPtr<FrameImpl> frame,
                               CefRefPtr<CefProcessMessage> message) = 0;
  // The renderer process ended on its own.
  virtual void OnRendererTerminated(cef_termination_status_t status) = 0;

 protected:
  virtual ~RendererOwner() = default;
};

class RendererHost {
 public:
  // The page's host, its frames and |owner| belong to the browser that owns
  // this host and outlive it.
  RendererHost(PageHost* page, FrameTree* frames, RendererOwner* owner);
  ~RendererHost();

  // Starts the renderer process ahead of the first document.
  void Start();

  // Starts a renderer process that no browser has yet; the next browser
  // takes it. DropSpare ends one that nobody took.
  static void PrepareSpare();
  static void DropSpare();
  struct Spare;

  // The script every document of the browser starts with.
  static std::string PageScript();

  // True for a paused request that carries a native call; the host answers
  // it.
  static bool IsNativeCall(const std::string& engine_url);
  void OnNativeCall(const cdp::fetch::RequestPaused& paused);
  // A query or cancellation the page sent through the query binding from
  // the main script context |context_id| of |frame| (null when that
  // context is no frame's).
  void OnQueryEvent(CefRefPtr<FrameImpl> frame,
                    int context_id,
                    const std::string& payload);

  void SendProcessMessage(int64 frame_id, CefRefPtr<CefProcessMessage> message);
  void OnFrameDetached(int64 frame_id);
  // Ends the renderer process; no termination is reported.
  void Stop();

 private:
  struct Process;

  void EnsureStarted();
  // Starts the process and waits for it to open its pipe; false (with the
  // reason kept in |process|) when it did not.
  static bool Spawn(Process* process);
  static void Discard(std::shared_ptr<Spare> spare);
  // Closes the pipe and ends the process, at once after |grace_ms|.
  static void End(Process* process, DWORD grace_ms);
  void Launch(std::shared_ptr<Process> process);
  // Takes the messages of a spawned process, or reports it gone.
  void Attach(std::shared_ptr<Process> process);
  void OnRendererMessage(std::shared_ptr<Process> process,
                         ipc::FromRenderer message);
  void OnRendererGone(std::shared_ptr<Process> process,
                      const std::string& reason);
  void Deliver(ipc::ToRenderer message);
  // Hands |call| to the renderer, or queues it until the renderer is up
  // (|waiting_id|: the request that fails if it never is). False when no
  // renderer will take it.
  bool SendCall(ipc::Call call, const std::string& waiting_id);
  // Fulfils the page's request with |text| (the page's JSON).
  void Answer(const std::string& request_id, const std::string& text);
  void Fail(const std::string& request_id);
  void RunInDocument(const ipc::Eval& eval);

  PageHost* const page_;
  FrameTree* const frames_;
  RendererOwner* const owner_;
  std::mutex mutex_;
  std::shared_ptr<Process> process_;
  std::set<std::string> open_requests_;
  bool stopped_ = false;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_RENDERER_HOST_H_
