// A request whose server certificate the browser did not accept: the
// application's request handler sees the certificate and decides, and the
// request is held until it has.

#ifndef KOVREL_FRAMEWORK_ENGINE_CERTIFICATE_ERRORS_H_
#define KOVREL_FRAMEWORK_ENGINE_CERTIFICATE_ERRORS_H_

#include <string>

#include "cdp/security.h"
#include "engine/browser/navigation.h"
#include "engine/browser/page_host.h"
#include "include/cef_ssl_info.h"
#include "include/internal/cef_types.h"

namespace engine {

// Makes the page hold such requests and answers each it reports.
class CertificateErrors : public PageFeature {
 public:
  // |navigation| learns why a refused request failed; both belong to the
  // browser, which owns this feature.
  CertificateErrors(PageHost* host, Navigation* navigation)
      : host_(host), navigation_(navigation) {}

  // PageFeature:
  void Subscribe(cdp::Session& session) override;
  void Enable(cdp::Session& session) override;

 private:
  void Handle(const cdp::security::CertificateError& event);

  PageHost* const host_;
  Navigation* const navigation_;
};

// The framework's code and status bit for the protocol's error name
// ("ERR_CERT_DATE_INVALID"); ERR_CERT_INVALID and CERT_STATUS_INVALID for
// names it does not know.
cef_errorcode_t CertificateErrorCode(const std::string& error_name);
cef_cert_status_t CertificateStatusBit(cef_errorcode_t code);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_CERTIFICATE_ERRORS_H_
