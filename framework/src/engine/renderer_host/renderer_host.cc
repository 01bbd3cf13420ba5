#include "engine/renderer_host/renderer_host.h"

#include "cdp/runtime.h"
#include "core/context.h"
#include "engine/browser/frame_impl.h"
#include "engine/browser/frame_tree.h"
#include "engine/browser/page_host.h"
#include "engine/ui_task.h"
#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "include/cef_command_line.h"
#include "ipc/browser_endpoint_win.h"
#include "ipc/page_script.h"
#include "ipc/page_texts.h"
#include "ipc/pipe_channel_win.h"

namespace engine {

namespace {

// How long a freshly started renderer may take to call back.
const DWORD kConnectTimeoutMs = 30000;
// How long a renderer whose pipe was closed may take to end by itself.
const DWORD kEndGraceMs = 3000;

std::wstring OwnExecutable() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length =
        GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string PathOf(const std::string& url) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos)
    return std::string();
  size_t slash = url.find('/', scheme + 3);
  if (slash == std::string::npos)
    return std::string();
  size_t end = url.find_first_of("?#", slash);
  return url.substr(slash,
                    end == std::string::npos ? std::string::npos : end - slash);
}

}  // namespace

struct RendererHost::Process {
  ipc::BrowserEndpoint channel;
  std::string token;
  HANDLE handle = nullptr;
  bool connected = false;
  bool gone = false;
  // Sent once connected, each with the request id of a native call (empty
  // for other messages) so that the call fails if the process never is.
  std::vector<std::pair<std::string, ipc::ToRenderer>> waiting;
  std::thread launcher;
  // Outcome of starting the process and waiting for it to open the pipe.
  bool spawned = false;
  std::string spawn_error;

  ~Process() {
    // The last reference may be the launcher's own.
    if (launcher.joinable())
      launcher.detach();
    if (handle)
      CloseHandle(handle);
  }
};

// A renderer started before any browser wants one: the first browser's
// page then need not wait for a Wine process to start (its document cannot
// run before its renderer has answered).
struct RendererHost::Spare {
  std::shared_ptr<Process> process = std::make_shared<Process>();
  std::thread starter;
};

namespace {
std::mutex g_spare_mutex;
std::shared_ptr<RendererHost::Spare> g_spare;
}  // namespace

RendererHost::RendererHost(PageHost* page,
                           FrameTree* frames,
                           RendererOwner* owner)
    : page_(page), frames_(frames), owner_(owner) {}

RendererHost::~RendererHost() {
  Stop();
}

std::string RendererHost::PageScript() {
  std::string script = ipc::kPageScript;
  int stack_size = 0;
  if (cef_core::Context* context = cef_core::Context::Get())
    stack_size = context->settings().uncaught_exception_stack_size;
  const std::string settings = ipc::PageScriptSettings(stack_size > 0);
  const std::string marker = "%SETTINGS%";
  size_t at = script.find(marker);
  if (at != std::string::npos)
    script.replace(at, marker.size(), settings);
  return script;
}

bool RendererHost::IsNativeCall(const std::string& engine_url) {
  return PathOf(engine_url) == ipc::kNativePath;
}

void RendererHost::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureStarted();
}

void RendererHost::EnsureStarted() {
  // Called with mutex_ held.
  if (stopped_ || (process_ && !process_->gone))
    return;
  std::shared_ptr<Spare> spare;
  {
    std::lock_guard<std::mutex> lock(g_spare_mutex);
    spare = std::move(g_spare);
  }
  if (spare) {
    std::shared_ptr<Process> process = spare->process;
    process_ = process;
    process->launcher = std::thread([this, spare, process] {
      spare->starter.join();
      if (process->spawned &&
          WaitForSingleObject(process->handle, 0) == WAIT_TIMEOUT) {
        Attach(process);
        return;
      }
      // A spare that did not come up (or has gone) is replaced by one
      // started for this browser.
      LOG(WARNING) << "The prepared renderer process is not usable ("
                   << (process->spawned ? std::string("it has ended")
                                        : process->spawn_error)
                   << "); starting another";
      End(process.get(), 0);
      Launch(process);
    });
    return;
  }
  auto process = std::make_shared<Process>();
  process_ = process;
  process->launcher = std::thread([this, process] { Launch(process); });
}

void RendererHost::PrepareSpare() {
  auto spare = std::make_shared<Spare>();
  Process* process = spare->process.get();
  spare->starter = std::thread([process] { Spawn(process); });
  std::shared_ptr<Spare> previous;
  {
    std::lock_guard<std::mutex> lock(g_spare_mutex);
    previous = std::move(g_spare);
    g_spare = spare;
  }
  if (previous)
    Discard(previous);
}

void RendererHost::DropSpare() {
  std::shared_ptr<Spare> spare;
  {
    std::lock_guard<std::mutex> lock(g_spare_mutex);
    spare = std::move(g_spare);
  }
  if (spare)
    Discard(spare);
}

void RendererHost::Discard(std::shared_ptr<Spare> spare) {
  if (spare->starter.joinable())
    spare->starter.join();
  End(spare->process.get(), kEndGraceMs);
}

void RendererHost::End(Process* process, DWORD grace_ms) {
  process->channel.Close();
  if (!process->handle)
    return;
  // Without its pipe the renderer ends by itself; one that hangs is ended.
  if (WaitForSingleObject(process->handle, grace_ms) != WAIT_OBJECT_0)
    TerminateProcess(process->handle, 1);
  CloseHandle(process->handle);
  process->handle = nullptr;
}

bool RendererHost::Spawn(Process* process) {
  std::string error;
  const std::wstring pipe = ipc::NewPipeName();
  process->token = ipc::NewToken();
  bool ok = process->channel.Create(pipe, &error);
  if (ok) {
    cef_core::Context* context = cef_core::Context::Get();
    std::wstring program = OwnExecutable();
    int stack_size = 0;
    if (context) {
      if (!context->settings().browser_subprocess_path.empty())
        program = context->settings().browser_subprocess_path.ToWString();
      stack_size = context->settings().uncaught_exception_stack_size;
    }
    CefRefPtr<CefCommandLine> command_line =
        CefCommandLine::CreateCommandLine();
    command_line->SetProgram(program);
    command_line->AppendSwitchWithValue("type", "renderer");
    command_line->AppendSwitchWithValue(ipc::kPipeSwitch, pipe);
    command_line->AppendSwitchWithValue(ipc::kTokenSwitch, process->token);
    if (stack_size > 0) {
      command_line->AppendSwitchWithValue(ipc::kExceptionStackSwitch,
                                          std::to_string(stack_size));
    }
    // Settings the renderer would otherwise not know.
    CefRefPtr<CefCommandLine> own = CefCommandLine::GetGlobalCommandLine();
    for (const char* name : {"lang", "enable-logging", "v"}) {
      if (own && own->HasSwitch(name))
        command_line->AppendSwitchWithValue(name, own->GetSwitchValue(name));
    }
    if (context && context->browser_process_handler())
      context->browser_process_handler()->OnBeforeChildProcessLaunch(
          command_line);
    std::wstring line = command_line->GetCommandLineString().ToWString();
    // The renderer writes its log where the browser process writes its own.
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &info)) {
      error = "cannot start " + CefString(program).ToString() + " (error " +
              std::to_string(GetLastError()) + ")";
      ok = false;
    } else {
      CloseHandle(info.hThread);
      process->handle = info.hProcess;
      ok = process->channel.WaitForClient(kConnectTimeoutMs, &error);
    }
  }
  process->spawned = ok;
  process->spawn_error = error;
  return ok;
}

void RendererHost::Launch(std::shared_ptr<Process> process) {
  Spawn(process.get());
  Attach(process);
}

void RendererHost::Attach(std::shared_ptr<Process> process) {
  if (!process->spawned) {
    LOG(ERROR) << "The renderer process of browser "
               << page_->browser()->GetIdentifier()
               << " is not available: " << process->spawn_error;
    OnRendererGone(process, process->spawn_error);
    return;
  }
  // The channel belongs to the process record: its callbacks must not keep
  // the record alive.
  std::weak_ptr<Process> weak = process;
  process->channel.Start(
      [this, weak](ipc::FromRenderer message) {
        if (std::shared_ptr<Process> p = weak.lock())
          OnRendererMessage(p, std::move(message));
      },
      [this, weak](const std::string& reason) {
        if (std::shared_ptr<Process> p = weak.lock())
          OnRendererGone(p, reason);
      });
}

void RendererHost::OnRendererMessage(std::shared_ptr<Process> process,
                                     ipc::FromRenderer message) {
  if (!process->connected) {
    // The first word must prove the process is the one we started.
    const ipc::Hi* hi = std::get_if<ipc::Hi>(&message);
    if (!hi || hi->token != process->token) {
      LOG(ERROR) << "A process that is not our renderer opened its pipe";
      process->channel.Close();
      OnRendererGone(process, "wrong peer");
      return;
    }
    std::vector<std::pair<std::string, ipc::ToRenderer>> waiting;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      process->connected = true;
      waiting.swap(process->waiting);
    }
    // The renderer learns its browser here, so that one started ahead of
    // any browser can serve whichever comes first.
    ipc::Hello hello;
    hello.browser_id = page_->browser()->GetIdentifier();
    hello.popup = page_->browser()->IsPopup();
    process->channel.Send(hello);
    for (auto& queued : waiting)
      process->channel.Send(queued.second);
    return;
  }
  if (const ipc::Reply* reply = std::get_if<ipc::Reply>(&message)) {
    Answer(reply->request_id, ipc::PageAnswerText(reply->body));
  } else if (const ipc::ProcessMessage* process_message =
                 std::get_if<ipc::ProcessMessage>(&message)) {
    CefRefPtr<FrameImpl> frame =
        frames_->FindByIdentifier(process_message->frame_id);
    if (!frame)
      frame = frames_->main();
    owner_->DeliverToClient(frame, process_message->message);
  } else if (const ipc::Eval* eval = std::get_if<ipc::Eval>(&message)) {
    RunInDocument(*eval);
  } else {
    LOG(WARNING) << "A second greeting from the renderer dropped";
  }
}

void RendererHost::RunInDocument(const ipc::Eval& eval) {
  const int id = eval.id;
  std::shared_ptr<Process> process;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    process = process_;
  }
  auto answer = [process, id](ipc::PageOutcome outcome) {
    if (id != 0 && process)
      process->channel.Send(ipc::EvalResult{id, std::move(outcome)});
  };
  CefRefPtr<FrameImpl> frame = frames_->FindByIdentifier(eval.frame_id);
  const int context_id =
      frame ? frames_->ContextIdOfFrame(frame->frame_id()) : 0;
  if (!context_id) {
    answer(ipc::PageOutcome());  // gone
    return;
  }
  cdp::runtime::Evaluate evaluate;
  evaluate.expression = ipc::PageOpsExpression(eval.key, eval.ops);
  evaluate.context_id = context_id;
  evaluate.return_by_value = true;
  page_->session().Send(
      evaluate,
      [answer](const cdp::Response<cdp::runtime::EvaluateResult>& result) {
        const cdp::runtime::RemoteObject& object = result.result.result;
        // The page answers with an object; anything else means the
        // document is not the one the ops were for.
        if (!result.ok || !object.has_value || object.value_is_string) {
          answer(ipc::PageOutcome());
          return;
        }
        answer(ipc::ParsePageOutcome(object.value));
      });
}

namespace {

bool IsQuery(const ipc::PageRequest& request) {
  return request.kind == ipc::PageRequest::Kind::kQuery ||
         request.kind == ipc::PageRequest::Kind::kCancelQuery;
}

void DescribeFrame(FrameImpl* frame, ipc::CallFrame* out) {
  out->id = frame->GetIdentifier();
  out->main = frame->IsMain();
  out->url = frame->GetURL().ToString();
  out->name = frame->GetName().ToString();
}

}  // namespace

void RendererHost::OnNativeCall(const cdp::fetch::RequestPaused& paused) {
  const std::string& request_id = paused.request_id;
  const cdp::fetch::Request& request = paused.request;
  const std::string& body_text =
      request.post_data.empty() ? request.post_data_bytes : request.post_data;
  CefRefPtr<FrameImpl> frame = frames_->Find(paused.frame_id);
  ipc::Call call;
  if (!ipc::ParsePageRequest(body_text, &call.body) || !frame ||
      request.method != "POST") {
    LOG(WARNING) << "Refused a malformed native call from a page";
    Fail(request_id);
    return;
  }
  call.request_id = request_id;
  DescribeFrame(frame.get(), &call.frame);
  // A query is sent by a page that does not wait for it: its request is
  // answered as soon as the renderer has it, and the renderer answers
  // nothing back (the query's answers come as process messages).
  const bool page_waits = !IsQuery(call.body);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_requests_.insert(request_id);
  }
  if (!SendCall(std::move(call), page_waits ? request_id : std::string())) {
    Fail(request_id);
    return;
  }
  if (!page_waits)
    Answer(request_id, "{}");
}

void RendererHost::OnQueryEvent(CefRefPtr<FrameImpl> frame,
                                int context_id,
                                const std::string& payload) {
  ipc::Call call;
  // Only the frame's own script context speaks for it, and only queries
  // travel this way; the renderer still checks the document's secret.
  if (!frame || !ipc::ParsePageRequest(payload, &call.body) ||
      !IsQuery(call.body)) {
    LOG(WARNING) << "Refused a malformed query from a page";
    return;
  }
  DescribeFrame(frame.get(), &call.frame);
  const ipc::PageRequest body = call.body;
  if (SendCall(std::move(call), std::string()) ||
      body.kind != ipc::PageRequest::Kind::kQuery)
    return;
  // Nobody will answer: the page's query fails as it would have had its
  // request been refused.
  ipc::PageOp op;
  op.verb = ipc::PageOp::Verb::kQueryAnswer;
  op.channel = body.channel;
  op.query_id = body.query_id;
  op.success = false;
  op.keep = false;
  op.error_code = -1;
  op.text = "The native side of this page is not available";
  cdp::runtime::Evaluate evaluate;
  evaluate.expression = ipc::PageOpsExpression(body.key, {op});
  evaluate.context_id = context_id;
  page_->session().Send(evaluate);
}

bool RendererHost::SendCall(ipc::Call call, const std::string& waiting_id) {
  std::shared_ptr<Process> process;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_)
      return false;
    EnsureStarted();
    process = process_;
    if (!process->connected) {
      process->waiting.emplace_back(waiting_id, std::move(call));
      return true;
    }
  }
  return process->channel.Send(call);
}

void RendererHost::Answer(const std::string& request_id,
                          const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_requests_.erase(request_id))
      return;
  }
  cdp::fetch::FulfillRequest fulfill;
  fulfill.request_id = request_id;
  fulfill.response_code = 200;
  fulfill.response_headers = {
      {"Content-Type", "application/json; charset=utf-8"},
      {"Access-Control-Allow-Origin", "*"},
      {"Cache-Control", "no-store"}};
  fulfill.body = text;
  page_->session().Send(fulfill);
}

void RendererHost::Fail(const std::string& request_id) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_requests_.erase(request_id);
  }
  // A status the page script reads as "the native side is gone", so the
  // calling script gets an exception instead of waiting forever.
  cdp::fetch::FulfillRequest fulfill;
  fulfill.request_id = request_id;
  fulfill.response_code = 503;
  fulfill.response_headers = {{"Access-Control-Allow-Origin", "*"}};
  fulfill.body = std::string();
  page_->session().Send(fulfill);
}

void RendererHost::OnRendererGone(std::shared_ptr<Process> process,
                                  const std::string& reason) {
  std::set<std::string> open;
  bool report = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (process->gone)
      return;
    process->gone = true;
    report = !stopped_ && process == process_ && process->connected;
    if (process == process_) {
      open.swap(open_requests_);
      for (auto& waiting : process->waiting) {
        if (!waiting.first.empty())
          open.insert(waiting.first);
      }
      process->waiting.clear();
    }
  }
  for (const std::string& request_id : open)
    Fail(request_id);
  if (!report)
    return;
  DWORD exit_code = 0;
  if (process->handle) {
    WaitForSingleObject(process->handle, 2000);
    GetExitCodeProcess(process->handle, &exit_code);
  }
  // Exception codes mean a crash; anything else ended it some other way.
  const cef_termination_status_t status =
      exit_code >= 0xC0000000u ? TS_PROCESS_CRASHED : TS_ABNORMAL_TERMINATION;
  LOG(ERROR) << "The renderer process of browser "
             << page_->browser()->GetIdentifier() << " ended (" << reason
             << ", exit code " << exit_code << ")";
  owner_->OnRendererTerminated(status);
}

void RendererHost::SendProcessMessage(int64 frame_id,
                                      CefRefPtr<CefProcessMessage> message) {
  Deliver(ipc::ProcessMessage{frame_id, message});
}

void RendererHost::OnFrameDetached(int64 frame_id) {
  Deliver(ipc::Released{frame_id});
}

void RendererHost::Deliver(ipc::ToRenderer message) {
  std::shared_ptr<Process> process;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_ || !process_ || process_->gone) {
      LOG(WARNING) << "A message for the renderer was dropped: it is not "
                      "running";
      return;
    }
    process = process_;
    if (!process->connected) {
      process->waiting.emplace_back(std::string(), std::move(message));
      return;
    }
  }
  process->channel.Send(message);
}

void RendererHost::Stop() {
  std::shared_ptr<Process> process;
  std::set<std::string> open;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_)
      return;
    stopped_ = true;
    process = process_;
    open.swap(open_requests_);
  }
  for (const std::string& request_id : open)
    Fail(request_id);
  if (!process)
    return;
  if (process->launcher.joinable()) {
    if (process->launcher.get_id() == std::this_thread::get_id())
      process->launcher.detach();
    else
      process->launcher.join();
  }
  End(process.get(), kEndGraceMs);
}

}  // namespace engine
