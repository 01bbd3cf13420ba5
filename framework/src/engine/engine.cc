/*
 * Runs the one headless Chromium the framework drives and keeps a DevTools connection to it. Start
 * launches the process or takes a test transport, Connect turns target discovery on, and
 * AttachManagers hooks the downloads, page and popup managers onto the new connection. When the
 * connection drops, OnDisconnected hands recovery to a thread of its own. That thread detaches
 * everything, retires the dead connection, relaunches up to three times and reattaches every
 * browser; losses that come too often end recovery for good. Stop joins that thread before it
 * tears the engine down.
 */
#include "engine/engine.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "cdp/browser.h"
#include "cdp/target.h"
#include "cdp/typed_connection.h"
#include "devtools/pipe_transport.h"
#include "devtools/recording_transport.h"
#include "devtools/websocket_client.h"
#include "engine/browser/browser_impl.h"
#include "engine/browser/page_attachments.h"
#include "engine/browser/popups_manager.h"
#include "engine/network/downloads_manager.h"
#include "engine/renderer_host/renderer_host.h"
#include "engine/windows/engine_lost_win.h"
#include "engine/windows/frame_decoder_win.h"
#include "include/base/cef_logging.h"
#include "include/cef_command_line.h"

namespace engine {

namespace {

// Set only after Start succeeds and cleared in Stop, so Get returns null after a failed start.
std::atomic<Engine*> g_running{nullptr};

// Bound for each synchronous setup command: target discovery and page attachment.
const int kCommandTimeoutMs = 10000;
// Tries to start the browser process again after it was lost.
const int kRestartAttempts = 3;
// More losses than this within kLossWindowMs: something kills the browser
// as soon as it runs, and starting it again would go on for ever.
const size_t kLossesAllowed = 3;
// Ages are taken by unsigned DWORD subtraction, so they stay right when GetTickCount wraps.
const DWORD kLossWindowMs = 60000;
// Names the browser that restarts run instead of the first one, so that
// tests can make a restart fail.
const char kRestartChromiumVariable[] = "KOVREL_TEST_RESTART_CHROMIUM";

// New pages wait until their browser has set them up (interception, page
// script, bindings): a popup's first document could otherwise run before its
// browser listens, and its first native calls would fail.
const bool kHoldNewPages = true;

// TestTransportFactory copies the slot under this lock and runs the copy after the lock is
// released.
std::mutex g_factory_mutex;
// A function-local static, so the slot exists before any test sets it, whatever the order of
// static initialization.
Engine::TransportFactory& TestFactorySlot() {
  static Engine::TransportFactory factory;
  return factory;
}

Engine::TransportFactory TestTransportFactory() {
  std::lock_guard<std::mutex> lock(g_factory_mutex);
  return TestFactorySlot();
}

// The port of a remote debugging endpoint the user asked for: the switch
// wins over the setting; 0 for none.
uint16_t RequestedDebuggingPort(cef_core::Context* context) {
  int port = context->settings().remote_debugging_port;
  CefRefPtr<CefCommandLine> command_line = context->command_line();
  if (command_line && command_line->HasSwitch("remote-debugging-port")) {
    // atoi gives 0 for a value that is not a number, so such a switch means no endpoint, without a
    // warning.
    port = std::atoi(command_line->GetSwitchValue("remote-debugging-port")
                         .ToString()
                         .c_str());
  }
  // For example, 80 or 70000 log a warning and give 0; 0 is the usual "none" and gives 0 without a
  // warning.
  if (port < 1024 || port > 65535) {
    if (port != 0)
      LOG(WARNING) << "Remote debugging port " << port
                   << " is not between 1024 and 65535; no endpoint is opened";
    return 0;
  }
  return static_cast<uint16_t>(port);
}

// Measurements compare the framework over the endpoint with the pipe; the
// endpoint must have been asked for.
bool SpeakOverEndpoint() {
  // Anything but exactly this lowercase value keeps the pipe.
  const char* choice = std::getenv("KOVREL_DEVTOOLS_TRANSPORT");
  return choice && std::string(choice) == "websocket";
}

std::string ToHostPath(const CefString& windows_path) {
  // The caller passes only nonempty paths, so an empty result there means the conversion failed.
  if (windows_path.empty())
    return std::string();
  return chromium::ChromiumProcess::ToHostPath(windows_path.ToWString());
}

}  // namespace

Engine::Engine() = default;
Engine::~Engine() = default;

void Engine::SetTransportFactoryForTesting(TransportFactory factory) {
  std::lock_guard<std::mutex> lock(g_factory_mutex);
  TestFactorySlot() = std::move(factory);
}

Engine* Engine::Get() {
  return g_running.load();
}

Engine* Engine::Instance() {
  static Engine engine;
  return &engine;
}

std::unique_ptr<devtools::Transport> Engine::LaunchChromium(
    bool restarting,
    std::string* error) {
  cef_core::Context* context = cef_core::Context::Get();
  chromium::LaunchOptions options;
  if (context) {
    const CefSettings& settings = context->settings();
    options.no_sandbox = settings.no_sandbox != 0;
    // cache_path wins over root_cache_path; with neither set, profile_dir stays unset.
    CefString cache = settings.cache_path.empty() ? settings.root_cache_path
                                                  : settings.cache_path;
    if (!cache.empty()) {
      options.profile_dir = ToHostPath(cache);
      // A nonempty cache path that maps to no host path fails the start outright.
      if (options.profile_dir.empty()) {
        *error = "The cache path " + cache.ToString() +
                 " cannot be used as the browser's profile directory.";
        return nullptr;
      }
    }
    if (!settings.user_agent.empty())
      options.extra_args.push_back("--user-agent=" +
                                   settings.user_agent.ToString());
    if (!settings.accept_language_list.empty())
      options.extra_args.push_back("--lang=" +
                                   settings.accept_language_list.ToString());
    options.remote_debugging_port = RequestedDebuggingPort(context);
  }
  // Only a restart reads the test variable; the first launch never does.
  if (restarting) {
    const char* chromium = std::getenv(kRestartChromiumVariable);
    if (chromium && *chromium)
      options.chromium_path = chromium;
  } else {
    // The first page's renderer starts while Chromium does.
    RendererHost::PrepareSpare();
  }
  std::string launch_error;
  if (!process_.Start(options, &launch_error)) {
    // Each failure after a spare was prepared drops it again, here and at the endpoint failure
    // below.
    RendererHost::DropSpare();
    *error = "Chromium could not be started: " + launch_error;
    return nullptr;
  }

  // The endpoint is used only when the variable asks for it and the process opened a port;
  // otherwise the pipe is used even if the variable is set.
  if (SpeakOverEndpoint() && process_.devtools_port()) {
    auto socket = std::make_unique<devtools::WebSocketClient>();
    std::string connect_error;
    if (!socket->Connect("127.0.0.1", process_.devtools_port(),
                         process_.devtools_path(), "", &connect_error)) {
      process_.Stop();
      RendererHost::DropSpare();
      *error = "Chromium started but its debugging endpoint refused us: " +
               connect_error;
      return nullptr;
    }
    return socket;
  }
  std::string already_received;
  // Whatever TakePipe had already read is handed on to the transport with the socket.
  SOCKET pipe = process_.TakePipe(&already_received);
  return std::make_unique<devtools::PipeTransport>(pipe, already_received);
}

bool Engine::Start(std::string* error) {
  // Cleared so that an engine stopped earlier can start again and recover.
  stopping_ = false;
  std::unique_ptr<devtools::Transport> transport;
  // A set factory replaces launching entirely; a spare renderer is prepared only when the factory
  // produced a transport.
  if (TransportFactory factory = TestTransportFactory()) {
    transport = factory();
    if (transport)
      RendererHost::PrepareSpare();
  } else {
    transport = LaunchChromium(/*restarting=*/false, error);
  }
  if (!transport) {
    // Keeps any more specific error the launcher wrote; the factory path writes none.
    if (error->empty())
      *error = "There is no connection to the browser.";
    return false;
  }
  // Connect has already stopped the process on failure, so only the spare is left to drop.
  if (!Connect(std::move(transport), error)) {
    RendererHost::DropSpare();
    return false;
  }
  // After the first Start the generation is 1; each successful restart adds one.
  ++generation_;
  AttachManagers();
  // Published last, so Get never returns an engine whose managers are not attached.
  g_running = this;
  return true;
}

bool Engine::Connect(std::unique_ptr<devtools::Transport> transport,
                     std::string* error) {
  auto connection = std::make_unique<devtools::DevToolsConnection>(
      devtools::RecordIfAsked(std::move(transport)));
  connection->set_error_callback([](const std::string& what) {
    LOG(WARNING) << "Browser protocol: " << what;
  });
  connection->set_disconnect_callback(
      [this](const std::string& reason) { OnDisconnected(reason); });
  connection->Start();

  // Target discovery also serves as a liveness check: a browser that does not answer within ten
  // seconds fails the connect.
  cdp::Response<cdp::Empty> discover =
      cdp::TypedConnection(connection.get())
          .SendSync(cdp::target::SetDiscoverTargets{true}, kCommandTimeoutMs);
  if (!discover.ok) {
    connection->Stop();
    process_.Stop();
    *error = "Chromium does not answer: " + discover.error_message;
    return false;
  }
  // Only a connection that answered becomes current. connection_ owns it, and current_ is the
  // pointer other threads read without a lock.
  connection_ = std::move(connection);
  current_ = connection_.get();
  return true;
}

void Engine::AttachManagers() {
  std::string downloads_error;
  // A downloads failure is only logged; pages and popups are attached regardless.
  if (!DownloadsManager::Get()->Attach(connection_.get(), &downloads_error)) {
    LOG(ERROR) << "Downloads are not available: " << downloads_error;
  }
  PageAttachments::Get()->Attach(connection_.get(), kHoldNewPages,
                                 kCommandTimeoutMs);
  PopupsManager::Get()->Attach(connection_.get());
}

void Engine::Stop() {
  // Set first, so a running recovery stops at its next check and a late disconnect is ignored.
  stopping_ = true;
  std::thread recovery;
  {
    std::lock_guard<std::mutex> lock(recovery_mutex_);
    // Swapped out under the lock and joined outside it, because Recover takes recovery_mutex_
    // itself.
    recovery.swap(recovery_);
  }
  // A restart under way ends at its next step; it must not outlive us.
  if (recovery.joinable())
    recovery.join();
  g_running = nullptr;
  // Abandon runs on a snapshot, without mutex_ held, before the map is cleared.
  for (CefRefPtr<BrowserImpl>& browser : Browsers())
    browser->Abandon();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    browsers_.clear();
  }
  DownloadsManager::Get()->Detach();
  PopupsManager::Get()->Detach();
  PageAttachments::Get()->Detach();
  RendererHost::DropSpare();
  FrameDecoder::Get()->Stop();
  // Nulled before the connection is destroyed, so connection() never returns a freed object.
  current_ = nullptr;
  if (connection_) {
    // A polite close first: the browser then ends its helpers itself.
    cdp::TypedConnection(connection_.get())
        .SendSync(cdp::browser::Close{}, 3000);
    connection_->Stop();
    connection_.reset();
  }
  retired_.clear();
  process_.Stop();
}

void Engine::OnDisconnected(const std::string& reason) {
  // On the connection's reader thread, which stopping the connection joins:
  // the work goes to a thread of its own.
  LOG(ERROR) << "The connection to Chromium was lost: " << reason;
  std::lock_guard<std::mutex> lock(recovery_mutex_);
  if (stopping_)
    return;
  // A loss during recovery only sets lost_again_; Recover loops once more, and no second thread
  // starts.
  if (recovering_) {
    lost_again_ = true;
    return;
  }
  // The thread of the last recovery has nothing left to do.
  if (recovery_.joinable())
    recovery_.join();
  // Checked and set under one lock, so two losses at once start only one thread.
  recovering_ = true;
  recovery_ = std::thread([this, reason] { Recover(reason); });
}

bool Engine::LostTooOften() {
  const DWORD now = GetTickCount();
  losses_.push_back(now);
  // Example: losses at 20 s and 50 s, and now 70 s after one at 0 s; the 0 s entry is older than
  // the window and dropped, leaving three, which is not too many. A fourth within the window gives
  // true.
  while (!losses_.empty() && now - losses_.front() > kLossWindowMs)
    losses_.pop_front();
  return losses_.size() > kLossesAllowed;
}

void Engine::Recover(std::string reason) {
  // Loops only while the browser is lost again during a recovery; each pass counts as one loss in
  // LostTooOften.
  for (;;) {
    std::string error;
    const bool running = RecoverOnce(reason, &error);
    // Stopping wins over both outcomes: nothing is reported while Stop waits to join this thread.
    if (stopping_)
      break;
    if (!running) {
      ReportEngineLostForGood(error);
      break;
    }
    // lost_again_ is read and cleared under the lock OnDisconnected sets it under, so no loss
    // slips between the check and recovering_ going false.
    std::lock_guard<std::mutex> lock(recovery_mutex_);
    if (!lost_again_) {
      recovering_ = false;
      return;
    }
    lost_again_ = false;
    reason = "the browser process ended again while its pages were restored";
  }
  // Reached on stop or on final failure; recovering_ is cleared so that a later disconnect is not
  // ignored.
  std::lock_guard<std::mutex> lock(recovery_mutex_);
  recovering_ = false;
}

bool Engine::RecoverOnce(const std::string& reason, std::string* error) {
  // Browsers let go of their pages while the lost connection is still the
  // current one: their subscriptions were made on it.
  for (CefRefPtr<BrowserImpl>& browser : Browsers())
    browser->OnEngineLost();
  // Managers detach from the dead connection before it is stopped and retired.
  DownloadsManager::Get()->Detach();
  PopupsManager::Get()->Detach();
  PageAttachments::Get()->Detach();
  if (connection_) {
    connection_->Stop();
    // current_ still points here until Connect replaces it, so the object must live on.
    retired_.push_back(std::move(connection_));
  }
  process_.Stop();

  bool too_often;
  {
    std::lock_guard<std::mutex> lock(recovery_mutex_);
    too_often = LostTooOften();
  }
  // Too many losses skip relaunching entirely; the message gives one more than the allowed count,
  // that is four.
  if (too_often) {
    *error = "Chromium ended " + std::to_string(kLossesAllowed + 1) +
             " times within a minute.";
    return false;
  }
  *error = "Chromium ended (" + reason + ").";
  bool running = false;
  // Each attempt overwrites the error, so a final failure reports the last attempt's reason.
  for (int attempt = 1; attempt <= kRestartAttempts && !stopping_ && !running;
       ++attempt) {
    LOG(WARNING) << "Starting Chromium again (attempt " << attempt << " of "
                 << kRestartAttempts << ")";
    std::unique_ptr<devtools::Transport> transport =
        LaunchChromium(/*restarting=*/true, error);
    // A failed Connect has already stopped the process, so the next attempt starts clean.
    running = transport && Connect(std::move(transport), error);
    if (!running)
      LOG(WARNING) << *error;
  }
  // When the engine is stopping, even a successful restart is not attached; Stop tears it down.
  if (!running || stopping_)
    return running;
  ++generation_;
  AttachManagers();
  LOG(WARNING) << "Chromium runs again; its pages are shown again.";
  // Browsers reattach only after the managers sit on the new connection.
  for (CefRefPtr<BrowserImpl>& browser : Browsers())
    browser->Reattach();
  return true;
}

void Engine::AddBrowser(CefRefPtr<BrowserImpl> browser) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A browser with an identifier already present replaces the earlier one.
  browsers_[browser->GetIdentifier()] = browser;
}

void Engine::RemoveBrowser(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  browsers_.erase(id);
}

CefRefPtr<BrowserImpl> Engine::FindBrowser(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = browsers_.find(id);
  return it == browsers_.end() ? nullptr : it->second;
}

// Returns a copy so callers iterate without holding mutex_ while browsers are added or removed.
std::vector<CefRefPtr<BrowserImpl>> Engine::Browsers() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<CefRefPtr<BrowserImpl>> list;
  for (auto& entry : browsers_)
    list.push_back(entry.second);
  return list;
}

int Engine::NextBrowserId() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Identifiers start at 1 and are not reused while the engine lives.
  return next_browser_id_++;
}

}  // namespace engine
