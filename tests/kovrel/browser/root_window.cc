/*
 * Creates root windows, finds them, and gives them their default reaction to extension changes.
 * Create picks the Views or the native implementation. GetForBrowser goes through the main
 * context's manager and returns null when either the context or the manager is missing.
 */
#include "tests/kovrel/browser/root_window.h"

#include "include/base/cef_logging.h"
#include "tests/kovrel/browser/main_context.h"
#include "tests/kovrel/browser/root_window_manager.h"
#include "tests/kovrel/browser/root_window_views.h"
#include "tests/kovrel/browser/root_window_win.h"

namespace client {

// static
CefRefPtr<RootWindow> RootWindow::Create(bool use_views) {
  if (use_views)
    return new RootWindowViews();
  return new RootWindowWin();
}

// static
CefRefPtr<RootWindow> RootWindow::GetForBrowser(int browser_id) {
  MainContext* context = MainContext::Get();
  RootWindowManager* manager =
      context ? context->GetRootWindowManager() : nullptr;
  return manager ? manager->GetWindowForBrowser(browser_id) : nullptr;
}

void RootWindow::OnExtensionsChanged(const ExtensionSet& extensions) {
  DCHECK(delegate_);
  DCHECK(!WithExtension());
  // Each extension asks the delegate for a window with empty source bounds, no parent, no close
  // callback, and this window's own off-screen rendering mode.
  for (const auto& extension : extensions) {
    delegate_->CreateExtensionWindow(extension, CefRect(), nullptr,
                                     base::Closure(),
                                     WithWindowlessRendering());
  }
}

}  // namespace client
