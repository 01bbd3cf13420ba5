// Security domain: certificate errors answered by this side.

#ifndef KOVREL_FRAMEWORK_CDP_SECURITY_H_
#define KOVREL_FRAMEWORK_CDP_SECURITY_H_

#include "cdp/response.h"

namespace cdp {
namespace security {

// Its handler still reads the parameters as they came.
struct CertificateError {
  static constexpr const char kMethod[] = "Security.certificateError";
  Json params;
};

bool FromJson(const Json& json, CertificateError* event);

}  // namespace security
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_SECURITY_H_
