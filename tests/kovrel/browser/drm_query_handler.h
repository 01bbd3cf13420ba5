#ifndef KOVREL_BROWSER_DRM_QUERY_HANDLER_H_
#define KOVREL_BROWSER_DRM_QUERY_HANDLER_H_

#include <functional>

#include "include/cef_web_plugin.h"
#include "include/wrapper/cef_message_router.h"

namespace client {

// The content-decryption page: {"widevine_cdm_path": path} registers the
// module found there and answers with the outcome.
class DrmQueryHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  typedef std::function<void(const CefString& path,
                             CefRefPtr<CefRegisterCdmCallback> callback)>
      Registrar;

  // Registers through the framework.
  DrmQueryHandler();
  explicit DrmQueryHandler(Registrar registrar);

  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64 query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override;

 private:
  Registrar registrar_;
  DISALLOW_COPY_AND_ASSIGN(DrmQueryHandler);
};

}  // namespace client

#endif  // KOVREL_BROWSER_DRM_QUERY_HANDLER_H_
