#ifndef CEF_INCLUDE_CEF_BROWSER_PROCESS_HANDLER_H_
#define CEF_INCLUDE_CEF_BROWSER_PROCESS_HANDLER_H_

#include "include/cef_base.h"
#include "include/cef_command_line.h"
#include "include/cef_print_handler.h"

// Browser-process callbacks of the application.
class CefBrowserProcessHandler : public virtual CefBaseRefCounted {
 public:
  // The framework is ready; runs once, on the UI thread, after CefInitialize.
  virtual void OnContextInitialized() {}

  // A child process is about to start with |command_line|, which may still
  // be changed. Runs on the process-launcher thread.
  virtual void OnBeforeChildProcessLaunch(
      CefRefPtr<CefCommandLine> command_line) {}

  virtual CefRefPtr<CefPrintHandler> GetPrintHandler() { return nullptr; }

  // Only with CefSettings.external_message_pump: the application should call
  // CefDoMessageLoopWork on the main thread after |delay_ms| (at once when 0
  // or less). May be called on any thread.
  virtual void OnScheduleMessagePumpWork(int64 delay_ms) {}
};

#endif  // CEF_INCLUDE_CEF_BROWSER_PROCESS_HANDLER_H_
