/*
 * Fetches the certificates a TLS server presents by opening its own TCP connection and running a
 * Schannel client handshake with certificate validation turned off. FetchServerCertificates starts
 * Winsock and lets a Handshake hold the socket, credentials handle and security context for the
 * length of Run; the Handshake's destructor releases them before Winsock is cleaned up. Run
 * connects and repeats InitializeSecurityContextW, sending each output token and reading more
 * bytes whenever the handshake needs them. Once the handshake succeeds, or fails after the
 * certificate arrived, it reads the remote certificate, and OrderChain walks that certificate's
 * store from the leaf up through its issuers.
 */
#include "engine/network/server_certificate_win.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <wincrypt.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>

#include <memory>

namespace engine {

namespace {

// The first call, with no output buffer, returns the number of wide characters needed. n is 0 for
// empty input or a failed conversion, and then the empty string is returned without a second call.
std::wstring Wide(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(),
                              static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  if (n) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                        &out[0], n);
  }
  return out;
}

// Tries each resolved address in turn and keeps the first socket that connects. The receive and
// send timeouts set here also bound every send and recv of the later handshake.
SOCKET Connect(const std::string& host,
               int port,
               int timeout_ms,
               std::string* error) {
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  // getaddrinfo takes an IPv6 literal without its brackets, so "[::1]" becomes "::1". A bare "[]"
  // has size 2 and is left as written.
  std::string bare = host;
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
    bare = bare.substr(1, bare.size() - 2);
  if (getaddrinfo(bare.c_str(), std::to_string(port).c_str(), &hints, &found) !=
      0) {
    *error = "cannot resolve " + host;
    return INVALID_SOCKET;
  }
  SOCKET s = INVALID_SOCKET;
  for (addrinfo* a = found; a && s == INVALID_SOCKET; a = a->ai_next) {
    s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (s == INVALID_SOCKET)
      continue;
    DWORD timeout = static_cast<DWORD>(timeout_ms);
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO,
               reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO,
               reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    if (connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
      closesocket(s);
      s = INVALID_SOCKET;
    }
  }
  freeaddrinfo(found);
  if (s == INVALID_SOCKET)
    *error = "cannot connect to " + host + ":" + std::to_string(port);
  return s;
}

// send may accept fewer bytes than offered, so the loop advances past what was taken until nothing
// is left. A zero or negative return, which includes a timeout, fails the whole send.
bool SendAll(SOCKET s, const char* data, size_t size) {
  while (size > 0) {
    int n = send(s, data, static_cast<int>(size), 0);
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Puts the certificates of the server's store in issuing order, starting
// with the server's own.
void OrderChain(PCCERT_CONTEXT leaf, std::vector<std::string>* chain) {
  // The leaf goes first unconditionally, so a store holding no issuer still yields a chain of one.
  // At most 10 issuers follow, which gives 11 entries at most.
  chain->push_back(std::string(reinterpret_cast<char*>(leaf->pbCertEncoded),
                               leaf->cbCertEncoded));
  // Holding a reference of our own lets current be freed the same way at every step and at the
  // end, without releasing the caller's leaf.
  PCCERT_CONTEXT current = CertDuplicateCertificateContext(leaf);
  // A loop in the names must not keep us here; real chains are short.
  for (int depth = 0; depth < 10; ++depth) {
    if (CertCompareCertificateName(X509_ASN_ENCODING,
                                   &current->pCertInfo->Subject,
                                   &current->pCertInfo->Issuer)) {
      break;  // self-issued: the chain ends here
    }
    PCCERT_CONTEXT issuer = nullptr;
    PCCERT_CONTEXT candidate = nullptr;
    // CertEnumCertificatesInStore frees the context passed in on each step. Leaving the loop early
    // means the last candidate must be freed by hand, which is why it is duplicated and then
    // freed.
    while ((candidate = CertEnumCertificatesInStore(leaf->hCertStore,
                                                    candidate)) != nullptr) {
      // A candidate qualifies when it is not current itself and its subject equals current's
      // issuer name. The first match wins, and no signature is checked.
      if (!CertCompareCertificate(X509_ASN_ENCODING, candidate->pCertInfo,
                                  current->pCertInfo) &&
          CertCompareCertificateName(X509_ASN_ENCODING,
                                     &candidate->pCertInfo->Subject,
                                     &current->pCertInfo->Issuer)) {
        issuer = CertDuplicateCertificateContext(candidate);
        CertFreeCertificateContext(candidate);
        break;
      }
    }
    if (!issuer)
      break;
    chain->push_back(std::string(reinterpret_cast<char*>(issuer->pbCertEncoded),
                                 issuer->cbCertEncoded));
    CertFreeCertificateContext(current);
    current = issuer;
  }
  CertFreeCertificateContext(current);
}

// The destructor releases only what Run actually acquired, in reverse order, so Run may return at
// any step without cleaning up first.
class Handshake {
 public:
  ~Handshake() {
    if (have_context_)
      DeleteSecurityContext(&context_);
    if (have_credentials_)
      FreeCredentialsHandle(&credentials_);
    if (socket_ != INVALID_SOCKET)
      closesocket(socket_);
  }

  bool Run(const std::string& host,
           int port,
           int timeout_ms,
           std::vector<std::string>* chain,
           std::string* error) {
    socket_ = Connect(host, port, timeout_ms, error);
    if (socket_ == INVALID_SOCKET)
      return false;
    SCHANNEL_CRED settings = {};
    settings.dwVersion = SCHANNEL_CRED_VERSION;
    // The point is to see a certificate the browser did not trust.
    settings.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION |
                       SCH_CRED_NO_DEFAULT_CREDS | SCH_CRED_NO_SERVERNAME_CHECK;
    TimeStamp expiry;
    if (AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W),
                                  SECPKG_CRED_OUTBOUND, nullptr, &settings,
                                  nullptr, nullptr, &credentials_,
                                  &expiry) != SEC_E_OK) {
      *error = "no TLS support available";
      return false;
    }
    have_credentials_ = true;
    // Schannel uses the target name as the server's name in the handshake. Whether it matches the
    // certificate is not checked, because SCH_CRED_NO_SERVERNAME_CHECK is set above.
    std::wstring target = Wide(host);
    // With ISC_REQ_ALLOCATE_MEMORY, Schannel allocates each output token itself, and each one is
    // returned with FreeContextBuffer once it has been sent.
    const DWORD wanted = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                         ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY |
                         ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;
    std::string received;
    // Each round calls Initialize once and may read once, so a server that never finishes cannot
    // keep the loop running beyond 64 rounds.
    for (int round = 0; round < 64; ++round) {
      SecBuffer in_buffers[2] = {};
      in_buffers[0].BufferType = SECBUFFER_TOKEN;
      in_buffers[0].pvBuffer = received.empty() ? nullptr : &received[0];
      in_buffers[0].cbBuffer = static_cast<unsigned long>(received.size());
      in_buffers[1].BufferType = SECBUFFER_EMPTY;
      SecBufferDesc in_desc = {SECBUFFER_VERSION, 2, in_buffers};
      SecBuffer out_buffer = {0, SECBUFFER_TOKEN, nullptr};
      SecBufferDesc out_desc = {SECBUFFER_VERSION, 1, &out_buffer};
      unsigned long attributes = 0;
      // The first call passes no context and no input, and it creates context_. Every later call
      // passes that context together with the bytes received so far.
      SECURITY_STATUS status = InitializeSecurityContextW(
          &credentials_, have_context_ ? &context_ : nullptr, &target[0],
          wanted, 0, 0, have_context_ ? &in_desc : nullptr, 0,
          have_context_ ? nullptr : &context_, &out_desc, &attributes, nullptr);
      have_context_ = true;
      if (out_buffer.pvBuffer) {
        // An empty token counts as sent.
        bool sent = out_buffer.cbBuffer == 0 ||
                    SendAll(socket_, static_cast<char*>(out_buffer.pvBuffer),
                            out_buffer.cbBuffer);
        FreeContextBuffer(out_buffer.pvBuffer);
        if (!sent) {
          *error = "the server closed the connection";
          return false;
        }
      }
      if (status == SEC_E_OK)
        return ReadCertificates(chain, error);
      if (status == SEC_I_CONTINUE_NEEDED) {
        // Whatever the round did not use stays for the next one.
        if (in_buffers[1].BufferType == SECBUFFER_EXTRA && !received.empty())
          received = received.substr(received.size() - in_buffers[1].cbBuffer);
        else
          received.clear();
        // Bytes left over from the last round are handed straight to the next call without
        // reading. An empty buffer falls through to recv.
        if (!received.empty())
          continue;
      } else if (status != SEC_E_INCOMPLETE_MESSAGE) {
        // The handshake may fail after the server's certificate came, for
        // example over a protocol version; the certificate is still there.
        if (ReadCertificates(chain, error))
          return true;
        *error = "TLS handshake failed";
        return false;
      }
      // SEC_E_INCOMPLETE_MESSAGE also reaches this point: the new bytes are appended to the
      // partial record, so the next call sees all of it.
      char chunk[16384];
      int n = recv(socket_, chunk, sizeof(chunk), 0);
      if (n <= 0) {
        *error = "the server sent no TLS handshake";
        return false;
      }
      received.append(chunk, static_cast<size_t>(n));
    }
    *error = "TLS handshake did not end";
    return false;
  }

 private:
  // OrderChain copies the encoded bytes of every certificate it keeps, so the queried context can
  // be freed right afterwards.
  bool ReadCertificates(std::vector<std::string>* chain, std::string* error) {
    PCCERT_CONTEXT remote = nullptr;
    if (QueryContextAttributesW(&context_, SECPKG_ATTR_REMOTE_CERT_CONTEXT,
                                &remote) != SEC_E_OK ||
        !remote) {
      *error = "the server sent no certificate";
      return false;
    }
    OrderChain(remote, chain);
    CertFreeCertificateContext(remote);
    return true;
  }

  SOCKET socket_ = INVALID_SOCKET;
  CredHandle credentials_ = {};
  CtxtHandle context_ = {};
  // These flags tell the destructor which handles were actually obtained.
  bool have_credentials_ = false;
  bool have_context_ = false;
};

}  // namespace

// The Handshake is scoped inside a block so that its socket is closed before WSACleanup runs. The
// chain is cleared only after Winsock has started, so a "no sockets" failure leaves it as it was.
bool FetchServerCertificates(const std::string& host,
                             int port,
                             int timeout_ms,
                             std::vector<std::string>* chain,
                             std::string* error) {
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
    *error = "no sockets";
    return false;
  }
  chain->clear();
  bool ok;
  {
    Handshake handshake;
    ok = handshake.Run(host, port, timeout_ms, chain, error);
  }
  WSACleanup();
  return ok;
}

}  // namespace engine
