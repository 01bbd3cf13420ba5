#ifndef KOVREL_BROWSER_ROOT_WINDOW_H_
#define KOVREL_BROWSER_ROOT_WINDOW_H_

#include <windows.h>

#include <memory>
#include <set>
#include <string>

#include "include/base/cef_bind.h"
#include "include/base/cef_callback.h"
#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/views/cef_window.h"
#include "tests/kovrel/browser/main_context.h"
#include "tests/kovrel/browser/main_message_loop.h"

class CefExtension;
class CefRequestContext;

namespace client {

class ImageCache;

// Loaded extensions that can be shown in a window, in a fixed order.
typedef std::set<CefRefPtr<CefExtension>> ExtensionSet;

// What a root window is created from.
struct RootWindowConfig {
  // The first URL defaults to the main URL of the main context.
  RootWindowConfig()
      : url(MainContext::Get() ? MainContext::Get()->GetMainURL()
                               : std::string()) {}

  // The window stays above other windows.
  bool always_on_top = false;
  // The window shows its controls (for a native window, its menu bar).
  bool with_controls = true;
  // The browser renders off screen.
  bool with_osr = false;
  // The window hosts an extension app.
  bool with_extension = false;
  // The window is not shown after creation.
  bool initially_hidden = false;
  // Requested client-area bounds in screen coordinates; empty means the
  // system's default position and size.
  CefRect bounds;
  // Screen bounds of the element that opened the window (extension windows).
  CefRect source_bounds;
  // The Views window an extension window belongs to; Views windows only.
  CefRefPtr<CefWindow> parent_window;
  // Run on the main thread once the window has closed.
  base::Closure close_callback;
  // First URL to load.
  std::string url;
};

// One top-level window hosting exactly one browser. Reference counted across
// threads, but always deleted on the main thread: its native window and
// browser belong there.
class RootWindow : public virtual CefBaseRefCounted {
 public:
  enum ShowMode {
    ShowNormal,
    ShowMinimized,
    ShowMaximized,
    ShowNoActivate,
  };

  // What root windows need of their manager.
  class Delegate {
   public:
    // Request context for a new non-popup browser.
    virtual CefRefPtr<CefRequestContext> GetRequestContext(
        RootWindow* root_window) = 0;
    virtual CefRefPtr<ImageCache> GetImageCache() = 0;
    // Runs a menu command with the window's browser.
    virtual void OnTest(RootWindow* root_window, int test_id) = 0;
    // The user asked to quit.
    virtual void OnExit(RootWindow* root_window) = 0;
    virtual void OnRootWindowDestroyed(RootWindow* root_window) = 0;
    // The window became the foreground window.
    virtual void OnRootWindowActivated(RootWindow* root_window) = 0;
    virtual void OnBrowserCreated(RootWindow* root_window,
                                  CefRefPtr<CefBrowser> browser) = 0;
    // |parent_window| is the Views window whose button opened it, or null.
    virtual void CreateExtensionWindow(CefRefPtr<CefExtension> extension,
                                       const CefRect& source_bounds,
                                       CefRefPtr<CefWindow> parent_window,
                                       const base::Closure& close_callback,
                                       bool with_osr) = 0;

   protected:
    virtual ~Delegate() {}
  };

  // CefBaseRefCounted methods.
  void AddRef() const override { ref_count_.AddRef(); }
  bool Release() const override {
    if (!ref_count_.Release())
      return false;
    // The last reference may go on any thread; the window goes on the main
    // thread.
    MainMessageLoop* loop = MainMessageLoop::Get();
    if (loop && !loop->RunsTasksOnCurrentThread())
      loop->PostClosure(base::Bind(&RootWindow::Delete, this));
    else
      delete this;
    return true;
  }
  bool HasOneRef() const override { return ref_count_.HasOneRef(); }
  bool HasAtLeastOneRef() const override {
    return ref_count_.HasAtLeastOneRef();
  }

  // A window built with the framework's Views toolkit with |use_views|, a
  // native window otherwise.
  static CefRefPtr<RootWindow> Create(bool use_views);

  // The live root window hosting the browser with |browser_id|, or null.
  // Main thread only.
  static CefRefPtr<RootWindow> GetForBrowser(int browser_id);

  // Creates the window and its browser for a normal window.
  virtual void Init(Delegate* delegate,
                    std::unique_ptr<RootWindowConfig> config,
                    const CefBrowserSettings& settings) = 0;

  // Prepares the window for a popup browser that the framework is about to
  // create with the |window_info|, |client| and |settings| filled in here.
  virtual void InitAsPopup(Delegate* delegate,
                           bool with_controls,
                           bool with_osr,
                           const CefPopupFeatures& popup_features,
                           CefWindowInfo& window_info,
                           CefRefPtr<CefClient>& client,
                           CefBrowserSettings& settings) = 0;

  virtual void Show(ShowMode mode) = 0;
  virtual void Hide() = 0;
  virtual void SetBounds(int x, int y, size_t width, size_t height) = 0;

  // With |force| at once; otherwise the browser is let close first.
  virtual void Close(bool force) = 0;

  virtual void SetDeviceScaleFactor(float device_scale_factor) = 0;
  virtual float GetDeviceScaleFactor() const = 0;

  // None until the browser exists.
  virtual CefRefPtr<CefBrowser> GetBrowser() const = 0;

  virtual HWND GetWindowHandle() const = 0;
  virtual bool WithWindowlessRendering() const = 0;
  virtual bool WithExtension() const = 0;

  // The set of loaded extensions changed. By default every extension gets a
  // window of its own (the manager opens at most one per extension). Only
  // called on windows that host no extension themselves.
  virtual void OnExtensionsChanged(const ExtensionSet& extensions);

 protected:
  RootWindow() : delegate_(nullptr) {}
  ~RootWindow() override {}

  // The manager; set by Init or InitAsPopup.
  Delegate* delegate_;

 private:
  static void Delete(const RootWindow* root_window) { delete root_window; }

  mutable CefRefCount ref_count_;

  DISALLOW_COPY_AND_ASSIGN(RootWindow);
};

}  // namespace client

#endif  // KOVREL_BROWSER_ROOT_WINDOW_H_
