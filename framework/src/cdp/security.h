// Security domain: certificate errors answered by this side.

#ifndef KOVREL_FRAMEWORK_CDP_SECURITY_H_
#define KOVREL_FRAMEWORK_CDP_SECURITY_H_

#include <string>

#include "cdp/response.h"

namespace cdp {
namespace security {

struct Enable {
  static constexpr const char kMethod[] = "Security.enable";
  using Result = Empty;
};

// While set, a request with a certificate the browser refuses waits for
// HandleCertificateError.
struct SetOverrideCertificateErrors {
  static constexpr const char kMethod[] =
      "Security.setOverrideCertificateErrors";
  using Result = Empty;
  bool override_errors = false;
};

struct CertificateError {
  static constexpr const char kMethod[] = "Security.certificateError";
  int event_id = 0;
  std::string error_type;  // "net::ERR_CERT_DATE_INVALID", …
  std::string request_url;
};

struct HandleCertificateError {
  static constexpr const char kMethod[] = "Security.handleCertificateError";
  using Result = Empty;
  int event_id = 0;
  std::string action;  // "continue" or "cancel"
};

Json ToJson(const Enable& command);
Json ToJson(const SetOverrideCertificateErrors& command);
Json ToJson(const HandleCertificateError& command);
bool FromJson(const Json& json, CertificateError* event);

}  // namespace security
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_SECURITY_H_
