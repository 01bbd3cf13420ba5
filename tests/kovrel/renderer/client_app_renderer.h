#ifndef KOVREL_RENDERER_CLIENT_APP_RENDERER_H_
#define KOVREL_RENDERER_CLIENT_APP_RENDERER_H_

#include "include/cef_render_process_handler.h"
#include "tests/kovrel/common/client_app.h"

namespace client {

// Application object of renderer processes: hosts the page side of the
// application in each renderer.
class ClientAppRenderer : public ClientApp, public CefRenderProcessHandler {
 public:
  ClientAppRenderer();

  // CefApp methods.
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override {
    return this;
  }

 private:
  IMPLEMENT_REFCOUNTING(ClientAppRenderer);
  DISALLOW_COPY_AND_ASSIGN(ClientAppRenderer);
};

}  // namespace client

#endif  // KOVREL_RENDERER_CLIENT_APP_RENDERER_H_
