// The host and port an authentication challenge names, as the application's
// GetAuthCredentials callback is given them.

#ifndef KOVREL_FRAMEWORK_ENGINE_NETWORK_ORIGIN_H_
#define KOVREL_FRAMEWORK_ENGINE_NETWORK_ORIGIN_H_

#include <string>

namespace engine {

// "scheme://host[:port]" -> host and port; the scheme's default port (443 for
// https, else 80) when it has none. A bracketed IPv6 host keeps its brackets.
void SplitOrigin(const std::string& origin, std::string* host, int* port);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_NETWORK_ORIGIN_H_
