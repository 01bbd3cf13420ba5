#include "cdp/security.h"

namespace cdp {
namespace security {

bool FromJson(const Json& json, CertificateError* event) {
  event->params = json;
  return true;
}

}  // namespace security
}  // namespace cdp
