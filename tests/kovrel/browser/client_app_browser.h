#ifndef KOVREL_BROWSER_CLIENT_APP_BROWSER_H_
#define KOVREL_BROWSER_CLIENT_APP_BROWSER_H_

#include <vector>

#include "include/cef_browser_process_handler.h"
#include "include/cef_print_handler.h"
#include "tests/kovrel/common/client_app.h"

namespace client {

// Application object of the browser process. Adjusts the framework's command
// line, reacts to the framework's life cycle through its delegates, and
// relays requests for message-pump work to the external pump.
class ClientAppBrowser : public ClientApp, public CefBrowserProcessHandler {
 public:
  // Application-specific reactions, so that this class stays generic.
  class Delegate : public virtual CefBaseRefCounted {
   public:
    virtual void OnBeforeCommandLineProcessing(
        CefRefPtr<ClientAppBrowser> app,
        CefRefPtr<CefCommandLine> command_line) {}

    virtual void OnContextInitialized(CefRefPtr<ClientAppBrowser> app) {}

    virtual void OnBeforeChildProcessLaunch(
        CefRefPtr<ClientAppBrowser> app,
        CefRefPtr<CefCommandLine> command_line) {}
  };

  typedef std::vector<CefRefPtr<Delegate>> DelegateSet;

  ClientAppBrowser();

  // CefApp methods.
  void OnBeforeCommandLineProcessing(
      const CefString& process_type,
      CefRefPtr<CefCommandLine> command_line) override;
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override {
    return this;
  }

  // CefBrowserProcessHandler methods.
  void OnContextInitialized() override;
  void OnBeforeChildProcessLaunch(
      CefRefPtr<CefCommandLine> command_line) override;
  CefRefPtr<CefPrintHandler> GetPrintHandler() override {
    return print_handler_;
  }
  void OnScheduleMessagePumpWork(int64 delay) override;

 private:
  // Filled once here and read-only afterwards, so no lock is needed.
  static void CreateDelegates(DelegateSet& delegates);

  DelegateSet delegates_;

  // Always none on this platform.
  CefRefPtr<CefPrintHandler> print_handler_;

  IMPLEMENT_REFCOUNTING(ClientAppBrowser);
  DISALLOW_COPY_AND_ASSIGN(ClientAppBrowser);
};

}  // namespace client

#endif  // KOVREL_BROWSER_CLIENT_APP_BROWSER_H_
