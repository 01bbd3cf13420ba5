#ifndef CEF_INCLUDE_CEF_APP_H_
#define CEF_INCLUDE_CEF_APP_H_

#include "include/cef_base.h"
#include "include/cef_browser_process_handler.h"
#include "include/cef_command_line.h"
#include "include/cef_render_process_handler.h"
#include "include/cef_resource_bundle_handler.h"
#include "include/cef_scheme.h"

// The application object handed to the framework in every process.
class CefApp : public virtual CefBaseRefCounted {
 public:
  // Before the framework reads its command line: |process_type| is empty in
  // the browser process. Switches appended here are seen by the engine.
  virtual void OnBeforeCommandLineProcessing(
      const CefString& process_type,
      CefRefPtr<CefCommandLine> command_line) {}

  // Register custom schemes; called in every process, with the same result
  // expected everywhere.
  virtual void OnRegisterCustomSchemes(
      CefRawPtr<CefSchemeRegistrar> registrar) {}

  virtual CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() {
    return nullptr;
  }
  virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() {
    return nullptr;
  }
  virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() {
    return nullptr;
  }
};

// Every process starts here. Returns -1 in the browser process, which then
// goes on to CefInitialize; in a sub-process runs it to completion and
// returns its exit code (0 or more).
int CefExecuteProcess(const CefMainArgs& args,
                      CefRefPtr<CefApp> application,
                      void* windows_sandbox_info);

// Starts the framework in the browser process, on the main thread. Returns
// false (and logs why) when it cannot start or is already running.
bool CefInitialize(const CefMainArgs& args,
                   const CefSettings& settings,
                   CefRefPtr<CefApp> application,
                   void* windows_sandbox_info);

// Stops the framework; on the thread that called CefInitialize, after every
// browser has closed.
void CefShutdown();

// Runs the UI work that is due and the pending window messages once, without
// waiting. For applications with their own loop (external message pump).
void CefDoMessageLoopWork();

// Runs the UI thread's message loop until CefQuitMessageLoop. Not for the
// multi-threaded message loop.
void CefRunMessageLoop();

// Makes CefRunMessageLoop return once the tasks already queued have run.
// Call on the UI thread.
void CefQuitMessageLoop();

// Tells the framework that a modal loop of the system (menus, dialogs, window
// moves) is running on the UI thread.
void CefSetOSModalLoop(bool os_modal_loop);

// Makes the process per-monitor DPI aware where the system allows it. Call
// first thing in every process.
void CefEnableHighDPISupport();

#endif  // CEF_INCLUDE_CEF_APP_H_
