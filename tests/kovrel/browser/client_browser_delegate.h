#ifndef KOVREL_BROWSER_CLIENT_BROWSER_DELEGATE_H_
#define KOVREL_BROWSER_CLIENT_BROWSER_DELEGATE_H_

#include <functional>
#include <string>

#include "tests/kovrel/browser/client_app_browser.h"

namespace client {

// This application's reactions to the browser process's life cycle: touch
// events, test crash keys and the certificate revocation list.
class ClientBrowserDelegate : public ClientAppBrowser::Delegate {
 public:
  // The framework calls the delegate makes once the context is ready; tests
  // replace them to observe the calls.
  struct FrameworkCalls {
    std::function<bool()> crash_reporting_enabled;
    std::function<void(const std::string& key, const std::string& value)>
        set_crash_key_value;
    std::function<void(const std::string& path)> load_crl_sets_file;
    std::function<CefRefPtr<CefCommandLine>()> global_command_line;
  };

  // Uses the framework's own functions.
  ClientBrowserDelegate();
  explicit ClientBrowserDelegate(FrameworkCalls calls);

  // ClientAppBrowser::Delegate methods.
  void OnBeforeCommandLineProcessing(
      CefRefPtr<ClientAppBrowser> app,
      CefRefPtr<CefCommandLine> command_line) override;
  void OnContextInitialized(CefRefPtr<ClientAppBrowser> app) override;

 private:
  const FrameworkCalls calls_;

  IMPLEMENT_REFCOUNTING(ClientBrowserDelegate);
  DISALLOW_COPY_AND_ASSIGN(ClientBrowserDelegate);
};

}  // namespace client

#endif  // KOVREL_BROWSER_CLIENT_BROWSER_DELEGATE_H_
