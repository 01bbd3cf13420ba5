/*
 * Splits an origin string into host and port by dropping any scheme and path, then reading a
 * trailing colon's digits as the port.
 */
#include "engine/network/origin.h"

#include <cstdlib>

namespace engine {

void SplitOrigin(const std::string& origin, std::string* host, int* port) {
  std::string rest = origin;
  const size_t scheme = rest.find("://");
  const bool https = rest.compare(0, 6, "https:") == 0;
  if (scheme != std::string::npos)
    rest = rest.substr(scheme + 3);
  rest = rest.substr(0, rest.find('/'));
  *port = https ? 443 : 80;
  const size_t colon = rest.rfind(':');
  // A bracketed IPv6 address has colons of its own.
  if (colon != std::string::npos &&
      rest.find(']', colon) == std::string::npos) {
    *port = atoi(rest.c_str() + colon + 1);
    rest = rest.substr(0, colon);
  }
  *host = rest;
}

}  // namespace engine
