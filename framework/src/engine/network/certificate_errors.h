// A request whose server certificate the browser did not accept: the
// application's request handler sees the certificate and decides, and the
// request is held until it has.

#ifndef KOVREL_FRAMEWORK_ENGINE_CERTIFICATE_ERRORS_H_
#define KOVREL_FRAMEWORK_ENGINE_CERTIFICATE_ERRORS_H_

#include <string>

#include "devtools/devtools_connection.h"
#include "include/cef_ssl_info.h"
#include "include/internal/cef_types.h"

namespace engine {

class BrowserImpl;

// The protocol commands that make |browser|'s page hold such requests and
// report them ("Security.certificateError").
void EnableCertificateErrors(BrowserImpl* browser);

// Answers one "Security.certificateError" event of |browser|'s page.
void HandleCertificateError(BrowserImpl* browser, const devtools::Json& params);

// The framework's code and status bit for the protocol's error name
// ("ERR_CERT_DATE_INVALID"); ERR_CERT_INVALID and CERT_STATUS_INVALID for
// names it does not know.
cef_errorcode_t CertificateErrorCode(const std::string& error_name);
cef_cert_status_t CertificateStatusBit(cef_errorcode_t code);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_CERTIFICATE_ERRORS_H_
