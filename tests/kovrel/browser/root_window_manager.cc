#include "tests/kovrel/browser/root_window_manager.h"

#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "include/cef_browser.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/main_context.h"
#include "tests/kovrel/browser/main_message_loop.h"
#include "tests/kovrel/browser/test_runner.h"

namespace client {

namespace {

const char kRequestContextPerBrowser[] = "request-context-per-browser";
const char kRequestContextSharedCache[] = "request-context-shared-cache";

bool OnMainThread() {
  MainMessageLoop* loop = MainMessageLoop::Get();
  return !loop || loop->RunsTasksOnCurrentThread();
}

}  // namespace

// static
void RootWindowManager::PostToMainThread(const base::Closure& closure) {
  MainMessageLoop::Get()->PostClosure(closure);
}

namespace {

bool UseViews() {
  MainContext* context = MainContext::Get();
  return context && context->UseViews();
}

void PopulateBrowserSettings(CefBrowserSettings* settings) {
  if (MainContext* context = MainContext::Get())
    context->PopulateBrowserSettings(settings);
}

}  // namespace

RootWindowManager::RootWindowManager(bool terminate_when_all_windows_closed)
    : terminate_when_all_windows_closed_(terminate_when_all_windows_closed),
      request_context_per_browser_(false),
      request_context_shared_cache_(false) {
  CefRefPtr<CefCommandLine> command_line =
      CefCommandLine::GetGlobalCommandLine();
  if (command_line) {
    request_context_per_browser_ =
        command_line->HasSwitch(kRequestContextPerBrowser);
    request_context_shared_cache_ =
        command_line->HasSwitch(kRequestContextSharedCache);
  }
}

RootWindowManager::~RootWindowManager() {
  // Explicitly, in this order: later members may still be referenced by
  // what earlier ones release.
  image_cache_ = nullptr;
  extensions_.clear();
  shared_request_context_ = nullptr;
  temp_window_.reset();
  {
    std::lock_guard<std::mutex> lock(active_browser_lock_);
    active_browser_ = nullptr;
  }
  active_root_window_ = nullptr;
  root_windows_.clear();
}

CefRefPtr<RootWindow> RootWindowManager::NewRootWindow() {
  if (root_window_factory_)
    return root_window_factory_(UseViews());
  return RootWindow::Create(UseViews());
}

CefRefPtr<RootWindow> RootWindowManager::CreateRootWindow(
    std::unique_ptr<RootWindowConfig> config) {
  if (!root_window_factory_ && !CefTaskRunner::GetForThread(TID_UI)) {
    // Without the framework no browser can ever fill the window. Rather than
    // leave the process running with an empty window, treat the request as
    // a window that closed at once.
    LOG(ERROR) << "The framework is not running: no window for " << config->url;
    if (terminate_when_all_windows_closed_ && root_windows_.empty() &&
        MainMessageLoop::Get()) {
      // Posted, so that the caller reaches the loop first.
      PostToMainThread(base::Bind(&RootWindowManager::QuitMainLoop));
    }
    return nullptr;
  }

  CefBrowserSettings settings;
  PopulateBrowserSettings(&settings);

  CefRefPtr<RootWindow> root_window = NewRootWindow();
  root_window->Init(this, std::move(config), settings);

  OnRootWindowCreated(root_window);
  return root_window;
}

CefRefPtr<RootWindow> RootWindowManager::CreateRootWindowAsPopup(
    bool with_controls,
    bool with_osr,
    const CefPopupFeatures& popup_features,
    CefWindowInfo& window_info,
    CefRefPtr<CefClient>& client,
    CefBrowserSettings& settings) {
  CEF_REQUIRE_UI_THREAD();

  // The popup's browser is born under this window, which must belong to the
  // UI thread that creates the browser.
  if (!temp_window_)
    temp_window_ = std::make_unique<TempWindowWin>();

  PopulateBrowserSettings(&settings);

  CefRefPtr<RootWindow> root_window = NewRootWindow();
  root_window->InitAsPopup(this, with_controls, with_osr, popup_features,
                           window_info, client, settings);

  OnRootWindowCreated(root_window);
  return root_window;
}

CefRefPtr<RootWindow> RootWindowManager::GetWindowForBrowser(int browser_id) {
  for (const auto& root_window : root_windows_) {
    CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
    if (browser && browser->GetIdentifier() == browser_id)
      return root_window;
  }
  return nullptr;
}

CefRefPtr<CefBrowser> RootWindowManager::GetActiveBrowser() {
  std::lock_guard<std::mutex> lock(active_browser_lock_);
  return active_browser_;
}

void RootWindowManager::CloseAllWindows(bool force) {
  if (!OnMainThread()) {
    PostToMainThread(base::Bind(&RootWindowManager::CloseAllWindows,
                                base::Unretained(this), force));
    return;
  }

  // Windows leave the set while they close, so work on a copy.
  const RootWindowSet root_windows = root_windows_;
  for (const auto& root_window : root_windows)
    root_window->Close(force);
}

void RootWindowManager::OnRootWindowCreated(CefRefPtr<RootWindow> root_window) {
  if (!OnMainThread()) {
    PostToMainThread(base::Bind(&RootWindowManager::OnRootWindowCreated,
                                base::Unretained(this), root_window));
    return;
  }

  root_windows_.insert(root_window);
  if (root_window->WithExtension())
    return;

  root_window->OnExtensionsChanged(extensions_);

  // The first window counts as active before the system says so, so that
  // menu commands and extensions find a browser from the start.
  if (root_windows_.size() == 1U)
    OnRootWindowActivated(root_window.get());
}

void RootWindowManager::NotifyExtensionsChanged() {
  const RootWindowSet root_windows = root_windows_;
  for (const auto& root_window : root_windows) {
    if (!root_window->WithExtension())
      root_window->OnExtensionsChanged(extensions_);
  }
}

CefRefPtr<ImageCache> RootWindowManager::GetImageCache() {
  if (!image_cache_)
    image_cache_ = new ImageCache();
  return image_cache_;
}

void RootWindowManager::OnTest(RootWindow* root_window, int test_id) {
  test_runner::RunCommand(root_window->GetBrowser(), test_id);
}

void RootWindowManager::OnExit(RootWindow* root_window) {
  CloseAllWindows(false);
}

void RootWindowManager::OnRootWindowDestroyed(RootWindow* root_window) {
  DCHECK(OnMainThread());

  for (auto it = extension_windows_.begin(); it != extension_windows_.end();
       ++it) {
    if (it->second == root_window) {
      extension_windows_.erase(it);
      break;
    }
  }

  if (root_window == active_root_window_.get()) {
    active_root_window_ = nullptr;
    std::lock_guard<std::mutex> lock(active_browser_lock_);
    active_browser_ = nullptr;
  }

  // Last, because this may drop the final reference to the window.
  for (auto it = root_windows_.begin(); it != root_windows_.end(); ++it) {
    if (it->get() == root_window) {
      root_windows_.erase(it);
      break;
    }
  }

  if (terminate_when_all_windows_closed_ && root_windows_.empty()) {
    // The temporary window and the image cache belong to the UI thread.
    // Without a running framework there is no UI thread to wait for, and
    // waiting would leave the application running with nothing on screen.
    if (!CefPostTask(TID_UI, base::Bind(&RootWindowManager::CleanupOnUIThread,
                                        base::Unretained(this)))) {
      CleanupOnUIThread();
    }
  }
}

void RootWindowManager::OnRootWindowActivated(RootWindow* root_window) {
  DCHECK(OnMainThread());

  // Extension windows are helpers of the window that opened them.
  if (root_window->WithExtension())
    return;
  if (root_window == active_root_window_.get())
    return;

  active_root_window_ = root_window;
  CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
  std::lock_guard<std::mutex> lock(active_browser_lock_);
  active_browser_ = browser;
}

void RootWindowManager::OnBrowserCreated(RootWindow* root_window,
                                         CefRefPtr<CefBrowser> browser) {
  DCHECK(OnMainThread());
  if (root_window == active_root_window_.get()) {
    std::lock_guard<std::mutex> lock(active_browser_lock_);
    active_browser_ = browser;
  }
}

void RootWindowManager::CleanupOnUIThread() {
  temp_window_.reset();
  image_cache_ = nullptr;
  QuitMainLoop();
}

// static
void RootWindowManager::QuitMainLoop() {
  if (MainMessageLoop* loop = MainMessageLoop::Get())
    loop->Quit();
}

}  // namespace client
