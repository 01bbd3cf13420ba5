// A page on an HTTPS server whose certificate no authority vouches for: the
// request handler sees the server's certificate and decides whether the
// page loads.

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_ssl_info.h"
#include "include/cef_task.h"
#include "include/cef_x509_certificate.h"
#include "loopback_tls_server.h"

namespace enginetest {
namespace {

std::string Bytes(CefRefPtr<CefBinaryValue> value) {
  if (!value)
    return "<null>";
  std::string bytes(value->GetSize(), '\0');
  value->GetData(&bytes[0], bytes.size(), 0);
  return bytes;
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::string TimeText(const CefTime& t) {
  char text[32];
  snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month,
           t.day_of_month, t.hour, t.minute, t.second);
  return text;
}

// How the handler answers a certificate error.
enum class Answer {
  kProceed,       // returns true, Continue(true) at once
  kRefuse,        // returns false
  kDenyLater,     // returns true, Continue(false) from another thread
  kCancelLater,   // returns true, Cancel() from another thread
  kDropCallback,  // returns true, never calls the callback
};

class CertificateClient : public RecordingClient {
 public:
  explicit CertificateClient(Answer answer) : answer_(answer) {}

  bool OnCertificateError(CefRefPtr<CefBrowser> browser,
                          cef_errorcode_t cert_error,
                          const CefString& request_url,
                          CefRefPtr<CefSSLInfo> ssl_info,
                          CefRefPtr<CefRequestCallback> callback) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ssl_info_ = ssl_info;
      on_ui_ = CefCurrentlyOn(TID_UI);
    }
    Record("OnCertificateError " + std::to_string(cert_error) + " " +
           request_url.ToString());
    switch (answer_) {
      case Answer::kProceed:
        callback->Continue(true);
        return true;
      case Answer::kRefuse:
        return false;
      case Answer::kDenyLater:
      case Answer::kCancelLater: {
        bool deny = answer_ == Answer::kDenyLater;
        std::thread([callback, deny] {
          Sleep(200);
          if (deny)
            callback->Continue(false);
          else
            callback->Cancel();
        }).detach();
        return true;
      }
      case Answer::kDropCallback:
        return true;
    }
    return false;
  }

  CefRefPtr<CefSSLInfo> ssl_info() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ssl_info_;
  }
  bool on_ui() {
    std::lock_guard<std::mutex> lock(mutex_);
    return on_ui_;
  }

 private:
  const Answer answer_;
  std::mutex mutex_;
  CefRefPtr<CefSSLInfo> ssl_info_;
  bool on_ui_ = false;
};

class CertificateErrorTest : public ::testing::Test {
 protected:
  // A server (and certificate) per test: the browser remembers for the
  // session that a certificate was let through once.
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    server_ = std::make_unique<LoopbackTlsServer>();
    ASSERT_TRUE(server_->Start()) << "the HTTPS test server did not start";
  }
  void TearDown() override {
    if (client_)
      CloseTestBrowser(client_);
  }

  std::unique_ptr<LoopbackTlsServer> server_;
  CefRefPtr<CertificateClient> client_;
};

TEST_F(CertificateErrorTest, TheHandlerSeesTheServersCertificateAndProceeds) {
  client_ = new CertificateClient(Answer::kProceed);
  const std::string url = server_->Url("/proceed.html");
  CefRefPtr<CefBrowser> browser = CreateTestBrowser(client_, url);
  ASSERT_TRUE(browser);
  EXPECT_EQ("OnCertificateError " + std::to_string(ERR_CERT_AUTHORITY_INVALID) +
                " " + url,
            client_->WaitFor("OnCertificateError"));
  ASSERT_NE("", client_->WaitFor("OnLoadEnd main 200"));
  EXPECT_EQ("Secure", Evaluate(browser, "document.title"));
  EXPECT_TRUE(client_->on_ui());

  CefRefPtr<CefSSLInfo> info = client_->ssl_info();
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->GetCertStatus() & CERT_STATUS_AUTHORITY_INVALID);
  CefRefPtr<CefX509Certificate> cert = info->GetX509Certificate();
  ASSERT_TRUE(cert);
  ASSERT_TRUE(cert->GetSubject());
  ASSERT_TRUE(cert->GetIssuer());
  EXPECT_EQ(LoopbackTlsServer::kSubject,
            cert->GetSubject()->GetDisplayName().ToString());
  EXPECT_EQ(LoopbackTlsServer::kIssuer,
            cert->GetIssuer()->GetDisplayName().ToString());
  std::vector<CefString> organisations;
  cert->GetSubject()->GetOrganizationNames(organisations);
  ASSERT_EQ(1u, organisations.size());
  EXPECT_EQ("Kovrel Tests", organisations[0].ToString());
  EXPECT_EQ(LoopbackTlsServer::kSerial, Hex(Bytes(cert->GetSerialNumber())));
  EXPECT_EQ(server_->ServerNotBefore(), TimeText(cert->GetValidStart()));
  // Issued for 30 days.
  EXPECT_EQ(30 * 24 * 3600, cert->GetValidExpiry().GetTimeT() -
                                cert->GetValidStart().GetTimeT());

  // The DER forms are exactly what the server sent, its issuer after it;
  // the PEM forms wrap the same bytes.
  EXPECT_EQ(server_->ServerDer(), Bytes(cert->GetDEREncoded()));
  ASSERT_EQ(1u, cert->GetIssuerChainSize());
  CefX509Certificate::IssuerChainBinaryList der, pem;
  cert->GetDEREncodedIssuerChain(der);
  cert->GetPEMEncodedIssuerChain(pem);
  ASSERT_EQ(1u, der.size());
  ASSERT_EQ(1u, pem.size());
  EXPECT_EQ(server_->AuthorityDer(), Bytes(der[0]));
  std::string own_pem = Bytes(cert->GetPEMEncoded());
  EXPECT_EQ(0u, own_pem.find("-----BEGIN CERTIFICATE-----\n"));
  EXPECT_NE(std::string::npos, own_pem.find("-----END CERTIFICATE-----"));
  EXPECT_EQ(0u, Bytes(pem[0]).find("-----BEGIN CERTIFICATE-----\n"));
  EXPECT_NE(own_pem, Bytes(pem[0]));
}

// Every way of not proceeding: the page does not load, the load error names
// the certificate's fault, and the server never sees the request.
TEST_F(CertificateErrorTest, RefusingInAnyWayShowsTheCertificateLoadError) {
  const struct {
    Answer answer;
    const char* path;
  } kCases[] = {
      {Answer::kRefuse, "/refused.html"},
      {Answer::kDenyLater, "/denied-later.html"},
      {Answer::kCancelLater, "/cancelled-later.html"},
      {Answer::kDropCallback, "/dropped.html"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    client_ = new CertificateClient(c.answer);
    const std::string url = server_->Url(c.path);
    CefRefPtr<CefBrowser> browser = CreateTestBrowser(client_, url);
    ASSERT_TRUE(browser);
    ASSERT_NE("", client_->WaitFor("OnCertificateError"));
    EXPECT_EQ(
        "OnLoadError " + std::to_string(ERR_CERT_AUTHORITY_INVALID) + " " + url,
        client_->WaitFor("OnLoadError"));
    EXPECT_NE("Secure", Evaluate(browser, "document.title"));
    CloseTestBrowser(client_);
    client_ = nullptr;
    for (const std::string& path : server_->RequestedPaths())
      EXPECT_NE(c.path, path);
  }
}

}  // namespace
}  // namespace enginetest
