// The manager's request contexts and extension windows.
#include "tests/kovrel/browser/root_window_manager.h"

#include <ctime>

#include "include/base/cef_logging.h"
#include "include/cef_browser.h"
#include "include/cef_extension.h"
#include "include/cef_request_context.h"
#include "tests/kovrel/browser/client_request_context_handler.h"
#include "tests/kovrel/browser/main_message_loop.h"
#include "tests/shared/browser/extension_util.h"

namespace client {

namespace {

const char kCachePath[] = "cache-path";

// Extensions are compared by identifier, not by object, and a null on either side never matches.
bool SameExtension(CefRefPtr<CefExtension> a, CefRefPtr<CefExtension> b) {
  return a && b && a->GetIdentifier() == b->GetIdentifier();
}

bool OnMainThread() {
  MainMessageLoop* loop = MainMessageLoop::Get();
  return !loop || loop->RunsTasksOnCurrentThread();
}

}  // namespace

CefRefPtr<RootWindow> RootWindowManager::CreateRootWindowAsExtension(
    CefRefPtr<CefExtension> extension,
    const CefRect& source_bounds,
    CefRefPtr<CefWindow> parent_window,
    const base::Closure& close_callback,
    bool with_controls,
    bool with_osr) {
  const std::string extension_url =
      extension_util::ExtensionPopupUrl(extension);
  // An extension without a popup page gets neither a window nor an entry in extension_windows_.
  if (extension_url.empty())
    return nullptr;

  auto config = std::make_unique<RootWindowConfig>();
  config->with_controls = with_controls;
  config->with_osr = with_osr;
  config->with_extension = true;
  // Shown once the browser reports the size its page wants.
  config->initially_hidden = true;
  config->source_bounds = source_bounds;
  config->parent_window = parent_window;
  config->close_callback = close_callback;
  config->url = extension_url;
  CefRefPtr<RootWindow> root_window = CreateRootWindow(std::move(config));
  // The window is recorded before its browser exists, so that HasRootWindowForExtension sees it at
  // once. A second window for the same identifier replaces the entry, and OnRootWindowDestroyed
  // removes the entry by pointer.
  extension_windows_[extension->GetIdentifier().ToString()] = root_window.get();
  return root_window;
}

bool RootWindowManager::HasRootWindowForExtension(
    CefRefPtr<CefExtension> extension) {
  // This is the fast path through the map. The scan below also finds extension windows whose
  // browser already reports the extension.
  if (extension_windows_.count(extension->GetIdentifier().ToString()))
    return true;
  for (const auto& root_window : root_windows_) {
    if (!root_window->WithExtension())
      continue;
    CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
    if (!browser)
      continue;
    if (SameExtension(browser->GetHost()->GetExtension(), extension))
      return true;
  }
  return false;
}

void RootWindowManager::AddExtension(CefRefPtr<CefExtension> extension) {
  // Posted to the main thread with a reference to the extension, because extensions_ and the
  // windows are touched only there.
  if (!OnMainThread()) {
    PostToMainThread(base::Bind(&RootWindowManager::AddExtension,
                                base::Unretained(this), extension));
    return;
  }

  // Without a popup page there is nothing a window could show.
  if (extension_util::ExtensionPopupUrl(extension).empty())
    return;

  // Duplicates are judged by identifier, so a second object for a known extension is ignored and
  // the windows are not told again.
  for (const auto& known : extensions_) {
    if (SameExtension(known, extension))
      return;
  }

  extensions_.insert(extension);
  // Every window that does not host an extension receives the whole updated set.
  NotifyExtensionsChanged();
}

CefRefPtr<CefRequestContext> RootWindowManager::GetRequestContext(
    RootWindow* root_window) {
  // In per-browser mode each call makes a new context, and nothing is cached.
  if (request_context_per_browser_) {
    CefRequestContextSettings settings;
    CefRefPtr<CefCommandLine> command_line =
        CefCommandLine::GetGlobalCommandLine();
    // Without a cache-path switch the settings keep their defaults.
    if (command_line && command_line->HasSwitch(kCachePath)) {
      const std::string cache_path =
          command_line->GetSwitchValue(kCachePath).ToString();
      // With a shared cache, all per-browser contexts use the same directory. Otherwise each one
      // gets its own timestamped directory, made unique by per_browser_cache_paths_.
      if (request_context_shared_cache_) {
        settings.cache_path = cache_path;
      } else {
        settings.cache_path = per_browser_cache_paths_.Next(
            cache_path, static_cast<int64_t>(std::time(nullptr)));
      }
    }
    return CefRequestContext::CreateContext(settings,
                                            new ClientRequestContextHandler);
  }

  // The shared context is made on the first call from the global one, then reused by every later
  // window until the destructor releases it.
  if (!shared_request_context_) {
    shared_request_context_ = CefRequestContext::CreateContext(
        CefRequestContext::GetGlobalContext(), new ClientRequestContextHandler);
  }
  return shared_request_context_;
}

void RootWindowManager::CreateExtensionWindow(
    CefRefPtr<CefExtension> extension,
    const CefRect& source_bounds,
    CefRefPtr<CefWindow> parent_window,
    const base::Closure& close_callback,
    bool with_osr) {
  DCHECK(OnMainThread());
  // A request for an extension that already has a window is ignored. A new one is made without
  // controls.
  if (!HasRootWindowForExtension(extension)) {
    CreateRootWindowAsExtension(extension, source_bounds, parent_window,
                                close_callback, false, with_osr);
  }
}

}  // namespace client
