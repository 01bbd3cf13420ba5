#ifndef KOVREL_BROWSER_ROOT_WINDOW_MANAGER_H_
#define KOVREL_BROWSER_ROOT_WINDOW_MANAGER_H_

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "include/cef_command_line.h"
#include "tests/kovrel/browser/image_cache.h"
#include "tests/kovrel/browser/root_window.h"
#include "tests/kovrel/browser/root_window_manager_paths.h"
#include "tests/kovrel/browser/temp_window_win.h"

namespace client {

// Creates and tracks the application's top-level windows: knows the active
// one and its browser, hands out request contexts, keeps the loaded
// extensions, and ends the application when the last window is gone.
// Created once the framework is initialised and destroyed before it shuts
// down.
class RootWindowManager : public RootWindow::Delegate {
 public:
  // With |terminate_when_all_windows_closed| the main message loop quits
  // once no window is left.
  explicit RootWindowManager(bool terminate_when_all_windows_closed);
  ~RootWindowManager() override;

  // Creates a root window from |config|. Callable on any thread.
  CefRefPtr<RootWindow> CreateRootWindow(
      std::unique_ptr<RootWindowConfig> config);

  // A root window for a popup browser the framework is about to create; fills
  // in |window_info|, |client| and |settings| for it. Framework UI thread.
  CefRefPtr<RootWindow> CreateRootWindowAsPopup(
      bool with_controls,
      bool with_osr,
      const CefPopupFeatures& popup_features,
      CefWindowInfo& window_info,
      CefRefPtr<CefClient>& client,
      CefBrowserSettings& settings);

  // A hidden root window showing the popup page of |extension|, or null when
  // the extension has none.
  CefRefPtr<RootWindow> CreateRootWindowAsExtension(
      CefRefPtr<CefExtension> extension,
      const CefRect& source_bounds,
      CefRefPtr<CefWindow> parent_window,
      const base::Closure& close_callback,
      bool with_controls,
      bool with_osr);

  // Whether a live window already hosts |extension|.
  bool HasRootWindowForExtension(CefRefPtr<CefExtension> extension);

  // The first live window whose browser has |browser_id|. Main thread.
  CefRefPtr<RootWindow> GetWindowForBrowser(int browser_id);

  // The browser of the active window, or null. Any thread.
  CefRefPtr<CefBrowser> GetActiveBrowser();

  // Closes every window that exists when this runs on the main thread (it is
  // posted there from other threads).
  void CloseAllWindows(bool force);

  // Remembers a loaded extension that can be shown and tells the windows.
  void AddExtension(CefRefPtr<CefExtension> extension);

  bool request_context_per_browser() const {
    return request_context_per_browser_;
  }

  // Replaces RootWindow::Create, so that the bookkeeping can be exercised
  // with windows that need no engine.
  using RootWindowFactory = std::function<CefRefPtr<RootWindow>(bool)>;
  void SetRootWindowFactoryForTesting(RootWindowFactory factory) {
    root_window_factory_ = std::move(factory);
  }

 private:
  static void PostToMainThread(const base::Closure& closure);
  static void QuitMainLoop();
  CefRefPtr<RootWindow> NewRootWindow();
  void OnRootWindowCreated(CefRefPtr<RootWindow> root_window);
  void NotifyExtensionsChanged();
  // Runs on the framework UI thread once the last window is gone.
  void CleanupOnUIThread();

  // RootWindow::Delegate methods.
  CefRefPtr<CefRequestContext> GetRequestContext(
      RootWindow* root_window) override;
  CefRefPtr<ImageCache> GetImageCache() override;
  void OnTest(RootWindow* root_window, int test_id) override;
  void OnExit(RootWindow* root_window) override;
  void OnRootWindowDestroyed(RootWindow* root_window) override;
  void OnRootWindowActivated(RootWindow* root_window) override;
  void OnBrowserCreated(RootWindow* root_window,
                        CefRefPtr<CefBrowser> browser) override;
  void CreateExtensionWindow(CefRefPtr<CefExtension> extension,
                             const CefRect& source_bounds,
                             CefRefPtr<CefWindow> parent_window,
                             const base::Closure& close_callback,
                             bool with_osr) override;

  RootWindowFactory root_window_factory_;

  const bool terminate_when_all_windows_closed_;
  bool request_context_per_browser_;
  bool request_context_shared_cache_;

  // Main thread only.
  typedef std::set<CefRefPtr<RootWindow>> RootWindowSet;
  RootWindowSet root_windows_;
  CefRefPtr<RootWindow> active_root_window_;

  // The one thing read from other threads; the lock only covers copying the
  // reference.
  std::mutex active_browser_lock_;
  CefRefPtr<CefBrowser> active_browser_;

  // Framework UI thread only.
  std::unique_ptr<TempWindowWin> temp_window_;

  // Main thread only.
  CefRefPtr<CefRequestContext> shared_request_context_;
  PerBrowserCachePaths per_browser_cache_paths_;
  ExtensionSet extensions_;
  // Windows made for an extension, by extension identifier, from creation on:
  // their browser (which would name the extension) arrives only later.
  std::map<std::string, RootWindow*> extension_windows_;

  // Framework UI thread.
  CefRefPtr<ImageCache> image_cache_;

  DISALLOW_COPY_AND_ASSIGN(RootWindowManager);
};

}  // namespace client

#endif  // KOVREL_BROWSER_ROOT_WINDOW_MANAGER_H_
