/*
 * Encodes the Security commands' parameters and reads certificate-error events. A missing eventId
 * reads as 0, and missing strings read as empty.
 */
#include "cdp/security.h"

namespace cdp {
namespace security {

Json ToJson(const Enable&) {
  return Json::object();
}

Json ToJson(const SetOverrideCertificateErrors& command) {
  return {{"override", command.override_errors}};
}

Json ToJson(const HandleCertificateError& command) {
  return {{"eventId", command.event_id}, {"action", command.action}};
}

bool FromJson(const Json& json, CertificateError* event) {
  event->event_id = IntOf(json, "eventId");
  event->error_type = StringOf(json, "errorType");
  event->request_url = StringOf(json, "requestURL");
  return true;
}

}  // namespace security
}  // namespace cdp
