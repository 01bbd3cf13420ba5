#include "engine/engine.h"

#include <windows.h>

#include <atomic>

#include "cdp/browser.h"
#include "cdp/target.h"
#include "cdp/typed_connection.h"
#include "devtools/recording_transport.h"
#include "devtools/websocket_client.h"
#include "engine/browser/browser_impl.h"
#include "engine/browser/page_attachments.h"
#include "engine/browser/popups_manager.h"
#include "engine/network/downloads_manager.h"
#include "engine/renderer_host/renderer_host.h"
#include "engine/windows/frame_decoder_win.h"
#include "include/base/cef_logging.h"

namespace engine {

namespace {

std::atomic<Engine*> g_running{nullptr};

const int kCommandTimeoutMs = 10000;

// Holding new pages until they are set up is not switched on yet: a popup
// held from its start keeps its first, empty document's script context for
// the page it then loads (same origin), so the page script must run in that
// empty document; there, its native calls are not intercepted (the
// interception reaches the frame's requests only from its next document)
// and fail, leaving the popup's page without its native functions.
const bool kHoldNewPages = false;

std::mutex g_factory_mutex;
Engine::TransportFactory& TestFactorySlot() {
  static Engine::TransportFactory factory;
  return factory;
}

Engine::TransportFactory TestTransportFactory() {
  std::lock_guard<std::mutex> lock(g_factory_mutex);
  return TestFactorySlot();
}

std::string ToHostPath(const CefString& windows_path) {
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
    std::string* error) {
  cef_core::Context* context = cef_core::Context::Get();
  chromium::LaunchOptions options;
  if (context) {
    const CefSettings& settings = context->settings();
    options.no_sandbox = settings.no_sandbox != 0;
    CefString cache = settings.cache_path.empty() ? settings.root_cache_path
                                                  : settings.cache_path;
    if (!cache.empty()) {
      options.profile_dir = ToHostPath(cache);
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
  }
  // The first page's renderer starts while Chromium does.
  RendererHost::PrepareSpare();
  std::string launch_error;
  if (!process_.Start(options, &launch_error)) {
    RendererHost::DropSpare();
    *error = "Chromium could not be started: " + launch_error;
    return nullptr;
  }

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

bool Engine::Start(std::string* error) {
  std::unique_ptr<devtools::Transport> transport;
  if (TransportFactory factory = TestTransportFactory()) {
    transport = factory();
    if (transport)
      RendererHost::PrepareSpare();
  } else {
    transport = LaunchChromium(error);
  }
  if (!transport) {
    if (error->empty())
      *error = "There is no connection to the browser.";
    return false;
  }
  connection_ = std::make_unique<devtools::DevToolsConnection>(
      devtools::RecordIfAsked(std::move(transport)));
  connection_->set_error_callback([](const std::string& what) {
    LOG(WARNING) << "Browser protocol: " << what;
  });
  connection_->set_disconnect_callback(
      [this](const std::string& reason) { OnDisconnected(reason); });
  connection_->Start();

  cdp::Response<cdp::Empty> discover =
      cdp::TypedConnection(connection_.get())
          .SendSync(cdp::target::SetDiscoverTargets{true}, kCommandTimeoutMs);
  if (!discover.ok) {
    connection_->Stop();
    connection_.reset();
    process_.Stop();
    RendererHost::DropSpare();
    *error = "Chromium does not answer: " + discover.error_message;
    return false;
  }
  std::string downloads_error;
  if (!DownloadsManager::Get()->Attach(connection_.get(), &downloads_error)) {
    LOG(ERROR) << "Downloads are not available: " << downloads_error;
  }
  PageAttachments::Get()->Attach(connection_.get(), kHoldNewPages,
                                 kCommandTimeoutMs);
  PopupsManager::Get()->Attach(connection_.get());
  g_running = this;
  return true;
}

void Engine::Stop() {
  g_running = nullptr;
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
  if (connection_) {
    // A polite close first: the browser then ends its helpers itself.
    cdp::TypedConnection(connection_.get())
        .SendSync(cdp::browser::Close{}, 3000);
    connection_->Stop();
    connection_.reset();
  }
  process_.Stop();
}

void Engine::OnDisconnected(const std::string& reason) {
  LOG(ERROR) << "The connection to Chromium was lost: " << reason;
  for (CefRefPtr<BrowserImpl>& browser : Browsers())
    browser->OnEngineLost();
}

void Engine::AddBrowser(CefRefPtr<BrowserImpl> browser) {
  std::lock_guard<std::mutex> lock(mutex_);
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

std::vector<CefRefPtr<BrowserImpl>> Engine::Browsers() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<CefRefPtr<BrowserImpl>> list;
  for (auto& entry : browsers_)
    list.push_back(entry.second);
  return list;
}

int Engine::NextBrowserId() {
  std::lock_guard<std::mutex> lock(mutex_);
  return next_browser_id_++;
}

}  // namespace engine
