/*
 * Maps network errors in two directions: from the browser's error names to the framework's numeric
 * codes, and from those codes to the protocol's Network.ErrorReason strings. NetErrorFromText cuts
 * an optional "net::" prefix and searches a fixed name table by exact match. ErrorReasonFor is a
 * switch over a smaller set of codes. The two functions share no state and need no call order.
 */
#include "cdp/net_errors.h"

#include <cstring>

namespace cdp {

namespace {

// One row of the name table; name is spelled without the "net::" prefix.
struct Entry {
  const char* name;
  cef_errorcode_t code;
};

// Searched front to back, so on a duplicate name the first row wins; new names must match the
// browser's spelling exactly, case included.
const Entry kErrors[] = {
    {"ERR_FAILED", ERR_FAILED},
    {"ERR_ABORTED", ERR_ABORTED},
    {"ERR_INVALID_ARGUMENT", ERR_INVALID_ARGUMENT},
    {"ERR_INVALID_HANDLE", ERR_INVALID_HANDLE},
    {"ERR_FILE_NOT_FOUND", ERR_FILE_NOT_FOUND},
    {"ERR_TIMED_OUT", ERR_TIMED_OUT},
    {"ERR_FILE_TOO_BIG", ERR_FILE_TOO_BIG},
    {"ERR_UNEXPECTED", ERR_UNEXPECTED},
    {"ERR_ACCESS_DENIED", ERR_ACCESS_DENIED},
    {"ERR_NOT_IMPLEMENTED", ERR_NOT_IMPLEMENTED},
    {"ERR_BLOCKED_BY_CLIENT", ERR_BLOCKED_BY_CLIENT},
    {"ERR_BLOCKED_BY_RESPONSE", ERR_BLOCKED_BY_RESPONSE},
    {"ERR_CONNECTION_CLOSED", ERR_CONNECTION_CLOSED},
    {"ERR_CONNECTION_RESET", ERR_CONNECTION_RESET},
    {"ERR_CONNECTION_REFUSED", ERR_CONNECTION_REFUSED},
    {"ERR_CONNECTION_ABORTED", ERR_CONNECTION_ABORTED},
    {"ERR_CONNECTION_FAILED", ERR_CONNECTION_FAILED},
    {"ERR_NAME_NOT_RESOLVED", ERR_NAME_NOT_RESOLVED},
    {"ERR_INTERNET_DISCONNECTED", ERR_INTERNET_DISCONNECTED},
    {"ERR_SSL_PROTOCOL_ERROR", ERR_SSL_PROTOCOL_ERROR},
    {"ERR_ADDRESS_INVALID", ERR_ADDRESS_INVALID},
    {"ERR_ADDRESS_UNREACHABLE", ERR_ADDRESS_UNREACHABLE},
    {"ERR_CONNECTION_TIMED_OUT", ERR_CONNECTION_TIMED_OUT},
    {"ERR_NAME_RESOLUTION_FAILED", ERR_NAME_RESOLUTION_FAILED},
    {"ERR_CERT_COMMON_NAME_INVALID", ERR_CERT_COMMON_NAME_INVALID},
    {"ERR_CERT_DATE_INVALID", ERR_CERT_DATE_INVALID},
    {"ERR_CERT_AUTHORITY_INVALID", ERR_CERT_AUTHORITY_INVALID},
    {"ERR_CERT_REVOKED", ERR_CERT_REVOKED},
    {"ERR_CERT_INVALID", ERR_CERT_INVALID},
    {"ERR_INVALID_URL", ERR_INVALID_URL},
    {"ERR_DISALLOWED_URL_SCHEME", ERR_DISALLOWED_URL_SCHEME},
    {"ERR_UNKNOWN_URL_SCHEME", ERR_UNKNOWN_URL_SCHEME},
    {"ERR_TOO_MANY_REDIRECTS", ERR_TOO_MANY_REDIRECTS},
    {"ERR_UNSAFE_REDIRECT", ERR_UNSAFE_REDIRECT},
    {"ERR_UNSAFE_PORT", ERR_UNSAFE_PORT},
    {"ERR_INVALID_RESPONSE", ERR_INVALID_RESPONSE},
    {"ERR_EMPTY_RESPONSE", ERR_EMPTY_RESPONSE},
    {"ERR_CACHE_MISS", ERR_CACHE_MISS},
    {"ERR_INSECURE_RESPONSE", ERR_INSECURE_RESPONSE},
};

}  // namespace

cef_errorcode_t NetErrorFromText(const std::string& error_text) {
  // A copy, so the prefix can be cut without touching the caller's string.
  std::string name = error_text;
  // compare with a count of 5 is safe on shorter strings and simply fails to match; e.g.
  // "net::ERR_ABORTED" becomes "ERR_ABORTED", while a bare "ERR_ABORTED" is matched as given.
  if (name.compare(0, 5, "net::") == 0)
    name = name.substr(5);
  for (const Entry& e : kErrors) {
    if (name == e.name)
      return e.code;
  }
  // Unknown names, an empty string and a bare "net::" all end here; because ERR_FAILED is also a
  // table row, a caller cannot tell a real "ERR_FAILED" from an unknown name.
  return ERR_FAILED;
}

const char* ErrorReasonFor(cef_errorcode_t error) {
  // Codes not listed fall to "Failed", including ERR_FAILED and every certificate and URL error in
  // the table; e.g. ERR_TIMED_OUT gives "TimedOut" but ERR_CONNECTION_TIMED_OUT gives "Failed".
  switch (error) {
    case ERR_ABORTED:
      return "Aborted";
    case ERR_TIMED_OUT:
      return "TimedOut";
    case ERR_ACCESS_DENIED:
      return "AccessDenied";
    case ERR_CONNECTION_CLOSED:
      return "ConnectionClosed";
    case ERR_CONNECTION_RESET:
      return "ConnectionReset";
    case ERR_CONNECTION_REFUSED:
      return "ConnectionRefused";
    case ERR_CONNECTION_ABORTED:
      return "ConnectionAborted";
    case ERR_CONNECTION_FAILED:
      return "ConnectionFailed";
    case ERR_NAME_NOT_RESOLVED:
      return "NameNotResolved";
    case ERR_INTERNET_DISCONNECTED:
      return "InternetDisconnected";
    case ERR_ADDRESS_UNREACHABLE:
      return "AddressUnreachable";
    case ERR_BLOCKED_BY_CLIENT:
      return "BlockedByClient";
    case ERR_BLOCKED_BY_RESPONSE:
      return "BlockedByResponse";
    default:
      return "Failed";
  }
}

}  // namespace cdp
