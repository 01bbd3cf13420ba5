// The host and port an authentication challenge's origin names: what the
// application's credentials callback is asked about.

#include "engine/network/origin.h"

#include "gtest/gtest.h"

namespace {

TEST(OriginTest, HostAndPortWithTheSchemesDefault) {
  const struct {
    const char* origin;
    const char* host;
    int port;
  } cases[] = {
      {"http://proxy.test", "proxy.test", 80},
      {"https://secure.test", "secure.test", 443},
      {"http://proxy.test:3128", "proxy.test", 3128},
      {"https://secure.test:8443/", "secure.test", 8443},
      {"http://[::1]:9000", "[::1]", 9000},
      {"https://[2001:db8::1]", "[2001:db8::1]", 443},
      {"proxy.test:8080", "proxy.test", 8080},
  };
  for (const auto& c : cases) {
    std::string host;
    int port = 0;
    engine::SplitOrigin(c.origin, &host, &port);
    EXPECT_EQ(c.host, host) << c.origin;
    EXPECT_EQ(c.port, port) << c.origin;
  }
}

}  // namespace
