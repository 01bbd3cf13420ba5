// Reads the certificates a TLS server presents, by a handshake of our own:
// while the browser holds a request back over a certificate error the
// protocol tells only the error's name, and the application is to judge
// the certificate itself.

#ifndef KOVREL_FRAMEWORK_ENGINE_SERVER_CERTIFICATE_WIN_H_
#define KOVREL_FRAMEWORK_ENGINE_SERVER_CERTIFICATE_WIN_H_

#include <string>
#include <vector>

namespace engine {

// The DER certificates that |host|:|port| sends, its own first and then its
// issuers, nearest first. Nothing is verified and no request is sent; the
// connection ends after the handshake. False with |error| set when the
// server cannot be reached or does not speak TLS; gives up after
// |timeout_ms|.
bool FetchServerCertificates(const std::string& host,
                             int port,
                             int timeout_ms,
                             std::vector<std::string>* chain,
                             std::string* error);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_SERVER_CERTIFICATE_WIN_H_
