// An HTTPS server on the loopback address for tests, run on the host side:
// a certificate of its own, issued by a test authority no browser trusts,
// so every visit raises a certificate error.

#ifndef KOVREL_TESTS_ENGINETESTS_LOOPBACK_TLS_SERVER_H_
#define KOVREL_TESTS_ENGINETESTS_LOOPBACK_TLS_SERVER_H_

#include <string>
#include <vector>

namespace enginetest {

class LoopbackTlsServer {
 public:
  // Subject and issuer common names, and the serial number (hex).
  static constexpr const char* kSubject = "Kovrel Loopback Server";
  static constexpr const char* kIssuer = "Kovrel Test CA";
  static constexpr const char* kSerial = "1234ABCD";

  LoopbackTlsServer() = default;
  ~LoopbackTlsServer();  // Stop()s

  // Makes the certificates and starts the server; false when it cannot.
  // Every path answers with a page titled "Secure".
  bool Start();
  void Stop();

  int port() const { return port_; }
  std::string Url(const std::string& path) const;
  // Paths the server was asked for so far.
  std::vector<std::string> RequestedPaths();
  // The DER bytes of the server's and the authority's certificates, and
  // the validity of the server's as "YYYY-MM-DD HH:MM:SS" (UTC).
  std::string ServerDer();
  std::string AuthorityDer();
  std::string ServerNotBefore();

 private:
  std::string dir_;
  std::string pid_;
  int port_ = 0;
};

}  // namespace enginetest

#endif  // KOVREL_TESTS_ENGINETESTS_LOOPBACK_TLS_SERVER_H_
