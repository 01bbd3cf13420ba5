#ifndef FRAMEWORK_SRC_CORE_CONTEXT_H_
#define FRAMEWORK_SRC_CORE_CONTEXT_H_

// The framework's process-wide state, shared between the core (threads,
// message loop, command line, logging) and the engine that drives the
// browser. Internal: nothing under include/ may include this.
//
// How the engine plugs in
// -----------------------
// The core names no layer above it. The framework's top layer (wiring/)
// hands the core a wiring function with SetEngineWiring during static
// initialisation; the first GetEngineHooks() calls it, and it installs the
// hooks with RegisterEngineHooks. Then:
//  - CefInitialize, on the main thread, after the settings, the global
//    command line, the custom schemes and the framework threads exist, calls
//    Start(). If Start() fails, CefInitialize stops the threads again, logs
//    the reason and returns false. OnContextInitialized is posted only after
//    a successful Start().
//  - CefShutdown calls Stop() first, on the main thread, while every
//    framework thread still runs (so the engine can close browsers and hop
//    threads), then stops the threads. With the standard loop or the
//    external pump the main thread is the UI thread: Stop() must not wait
//    for UI tasks there.
//  - CefExecuteProcess, for "--type=renderer", calls the application's
//    OnBeforeCommandLineProcessing("renderer", ...) and
//    OnRegisterCustomSchemes, makes the calling thread TID_RENDERER (a
//    message loop: CefPostTask(TID_RENDERER, ...) works) and then calls
//    RunRendererProcess(), which may drive that loop with RunRendererLoop()
//    until QuitRendererLoop(). Its result is the process exit code.
// Tests install their own hooks (or none) with SetEngineHooksForTesting
// before CefInitialize; the wiring is then not consulted.

#include <string>
#include <vector>

#include "include/cef_app.h"
#include "include/cef_command_line.h"
#include "include/internal/cef_types.h"

namespace cef_core {

class EngineHooks {
 public:
  virtual ~EngineHooks() {}

  // Browser process start-up. Return false with |error| set to refuse.
  virtual bool Start(std::string* error) = 0;

  // Browser process shutdown; undo everything Start() did.
  virtual void Stop() = 0;

  // Main function of a renderer sub-process; returns its exit code.
  virtual int RunRendererProcess(const CefMainArgs& args,
                                 CefRefPtr<CefApp> app) = 0;
};

// Installs the engine. The hooks object must outlive the process's use of
// the framework (a function-local static is fine).
void RegisterEngineHooks(EngineHooks* hooks);

// Overrides whatever the wiring would install; null means "no engine".
void SetEngineHooksForTesting(EngineHooks* hooks);

// The hooks in force (null when there is no engine).
EngineHooks* GetEngineHooks();

// Installs the engine's hooks when first asked for. Without one (a program
// that links the core alone) there is no engine.
using EngineWiring = void (*)();
void SetEngineWiring(EngineWiring wiring);

// Renderer process only, on its main thread: runs tasks and window messages
// until QuitRendererLoop() (callable from any thread).
void RunRendererLoop();
void QuitRendererLoop();

struct CustomScheme {
  std::string name;  // lower-case
  int options = 0;   // cef_scheme_options_t flags
};

// Custom schemes the application registered in this process. Thread-safe.
std::vector<CustomScheme> GetCustomSchemes();
// True (and |options| set when non-null) when |name| is registered; the
// comparison ignores ASCII case.
bool FindCustomScheme(const std::string& name, int* options);

// Process-wide state of the browser process between CefInitialize and
// CefShutdown. Everything here is set before the engine's Start() and not
// changed until Stop() has returned, so it may be read from any thread.
class Context {
 public:
  // Null outside CefInitialize ... CefShutdown.
  static Context* Get();

  const CefSettings& settings() const { return settings_; }
  CefRefPtr<CefApp> app() const { return app_; }
  // The application's browser process handler, or null.
  CefRefPtr<CefBrowserProcessHandler> browser_process_handler() const {
    return browser_process_handler_;
  }
  // The global command line (read-only).
  CefRefPtr<CefCommandLine> command_line() const { return command_line_; }
  const CefMainArgs& main_args() const { return main_args_; }
  // True when the UI thread is a framework thread apart from the main
  // thread (multi-threaded message loop).
  bool multi_threaded_message_loop() const {
    return settings_.multi_threaded_message_loop != 0;
  }
  bool external_message_pump() const {
    return settings_.external_message_pump != 0;
  }

 private:
  friend class ContextAccess;
  Context() {}

  CefSettings settings_;
  CefRefPtr<CefApp> app_;
  CefRefPtr<CefBrowserProcessHandler> browser_process_handler_;
  CefRefPtr<CefCommandLine> command_line_;
  CefMainArgs main_args_;
};

}  // namespace cef_core

#endif  // FRAMEWORK_SRC_CORE_CONTEXT_H_
