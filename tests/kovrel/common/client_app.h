#ifndef KOVREL_COMMON_CLIENT_APP_H_
#define KOVREL_COMMON_CLIENT_APP_H_

#include "include/cef_app.h"
#include "include/cef_command_line.h"

namespace client {

// The application object handed to the framework. Every process kind shares
// the one executable; each kind gets its own subclass of this.
class ClientApp : public CefApp {
 public:
  enum ProcessType {
    BrowserProcess,
    RendererProcess,
    OtherProcess,
  };

  ClientApp();

  // Tells the process kinds apart by the "type" switch the framework gives
  // the processes it launches.
  static ProcessType GetProcessType(CefRefPtr<CefCommandLine> command_line);

  // CefApp methods. Every process must agree on how kovrel:// URLs parse,
  // so the scheme is registered here rather than in one subclass.
  void OnRegisterCustomSchemes(
      CefRawPtr<CefSchemeRegistrar> registrar) override;

 private:
  DISALLOW_COPY_AND_ASSIGN(ClientApp);
};

}  // namespace client

#endif  // KOVREL_COMMON_CLIENT_APP_H_
