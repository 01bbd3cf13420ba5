// The browser reports network errors by name ("net::ERR_NAME_NOT_RESOLVED");
// the application expects the framework's numeric codes.

#ifndef KOVREL_FRAMEWORK_CDP_NET_ERRORS_H_
#define KOVREL_FRAMEWORK_CDP_NET_ERRORS_H_

#include <string>

#include "include/internal/cef_types.h"

namespace cdp {

// ERR_FAILED for names that are not known.
cef_errorcode_t NetErrorFromText(const std::string& error_text);

// The protocol's Network.ErrorReason for failing an intercepted request.
const char* ErrorReasonFor(cef_errorcode_t error);

}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_NET_ERRORS_H_
