/*
 * Answers the page's certificate-error events through the application's request handler. Enable
 * switches on the security domain and asks the page to hold each such request until it is
 * answered. Subscribe routes each event to Handle. Handle turns the error name into a code and
 * creates a callback that sends exactly one reply for the event. It then fetches the server's
 * chain on a blocking thread, builds SSL info from it, and asks the handler on the UI thread; when
 * nobody takes the callback, it cancels at once.
 */
#include "engine/network/certificate_errors.h"

#include <atomic>
#include <cstdlib>
#include <ctime>

#include "cdp/net_errors.h"
#include "cdp/security.h"
#include "engine/network/server_certificate_win.h"
#include "engine/network/url_mapping.h"
#include "engine/ui_task.h"
#include "features/x509_certificate_win.h"
#include "include/base/cef_logging.h"
#include "include/cef_parser.h"
#include "include/cef_request_handler.h"

namespace engine {

namespace {

// Long enough for a slow server, short enough that a page whose server
// went away is not held for long.
constexpr int kHandshakeTimeoutMs = 5000;

// Each held request is answered exactly once: as the application decided,
// or refused when it does not decide, so that no page waits for ever.
class CertificateCallbackImpl : public CefRequestCallback {
 public:
  // |navigations_before| is the navigation count taken when the event arrived and is handed on
  // unchanged to NoteRefusedCertificate. The "net::" prefix that Handle strips is put back for the
  // error text.
  CertificateCallbackImpl(PageHost* host,
                          Navigation* navigation,
                          int event_id,
                          const std::string& engine_url,
                          cef_errorcode_t code,
                          const std::string& error_name,
                          int navigations_before)
      : host_(host),
        navigation_(navigation),
        keep_(host->browser()),
        event_id_(event_id),
        engine_url_(engine_url),
        code_(code),
        error_text_("net::" + error_name),
        navigations_before_(navigations_before) {}
  // A callback that the application drops without answering still refuses the request. After an
  // answer, the answered_ flag makes this call do nothing.
  ~CertificateCallbackImpl() override { Cancel(); }

  // Continue(false) goes through Cancel, so a refusal by the handler is also noted on the
  // navigation.
  void Continue(bool allow) override {
    if (!allow) {
      Cancel();
      return;
    }
    // exchange returns the previous value, so only the first of Continue, Cancel or the destructor
    // sends a reply; every later call returns here.
    if (answered_.exchange(true))
      return;
    host_->session().Send(
        cdp::security::HandleCertificateError{event_id_, "continue"});
  }
  void Cancel() override {
    if (answered_.exchange(true))
      return;
    // The browser reports a refused request as aborted; the application
    // is to hear why it failed.
    navigation_->NoteRefusedCertificate(engine_url_, code_, error_text_,
                                        navigations_before_);
    host_->session().Send(
        cdp::security::HandleCertificateError{event_id_, "cancel"});
  }

 private:
  PageHost* const host_;
  Navigation* const navigation_;
  const CefRefPtr<CefBrowser> keep_;  // keeps |host_| and |navigation_| alive
  const int event_id_;
  const std::string engine_url_;
  const cef_errorcode_t code_;
  const std::string error_text_;
  const int navigations_before_;
  std::atomic<bool> answered_{false};
  IMPLEMENT_REFCOUNTING(CertificateCallbackImpl);
};

// A zero time from GetTimeT counts as no bound, and that side is not checked. For example, start 0
// with an expiry in the past gives true.
bool IsOutsideValidity(CefRefPtr<CefX509Certificate> certificate) {
  time_t now = time(nullptr);
  time_t start = certificate->GetValidStart().GetTimeT();
  time_t expiry = certificate->GetValidExpiry().GetTimeT();
  return (start && now < start) || (expiry && now > expiry);
}

}  // namespace

// The protocol's own name table is tried first, but its code is accepted only inside the
// certificate range. The codes are negative, so that range runs from ERR_CERT_BEGIN down to just
// above ERR_CERT_END.
cef_errorcode_t CertificateErrorCode(const std::string& error_name) {
  cef_errorcode_t code = cdp::NetErrorFromText(error_name);
  if (code <= ERR_CERT_BEGIN && code > ERR_CERT_END)
    return code;
  // These names are matched only when the first lookup gave no code in the certificate range.
  static const struct {
    const char* name;
    cef_errorcode_t code;
  } kMore[] = {
      {"ERR_CERT_CONTAINS_ERRORS", ERR_CERT_CONTAINS_ERRORS},
      {"ERR_CERT_NO_REVOCATION_MECHANISM", ERR_CERT_NO_REVOCATION_MECHANISM},
      {"ERR_CERT_UNABLE_TO_CHECK_REVOCATION",
       ERR_CERT_UNABLE_TO_CHECK_REVOCATION},
      {"ERR_CERT_WEAK_SIGNATURE_ALGORITHM", ERR_CERT_WEAK_SIGNATURE_ALGORITHM},
      {"ERR_CERT_NON_UNIQUE_NAME", ERR_CERT_NON_UNIQUE_NAME},
      {"ERR_CERT_WEAK_KEY", ERR_CERT_WEAK_KEY},
      {"ERR_CERT_NAME_CONSTRAINT_VIOLATION",
       ERR_CERT_NAME_CONSTRAINT_VIOLATION},
      {"ERR_CERT_VALIDITY_TOO_LONG", ERR_CERT_VALIDITY_TOO_LONG},
      {"ERR_CERTIFICATE_TRANSPARENCY_REQUIRED",
       ERR_CERTIFICATE_TRANSPARENCY_REQUIRED},
  };
  // Names with or without the "net::" prefix match the same entry: "net::ERR_CERT_WEAK_KEY" and
  // "ERR_CERT_WEAK_KEY" both give ERR_CERT_WEAK_KEY.
  std::string name = error_name;
  if (name.compare(0, 5, "net::") == 0)
    name = name.substr(5);
  for (const auto& entry : kMore) {
    if (name == entry.name)
      return entry.code;
  }
  return ERR_CERT_INVALID;
}

// Gives one status bit per code. ERR_CERT_INVALID, ERR_CERT_CONTAINS_ERRORS and any other unlisted
// code fall to CERT_STATUS_INVALID. For example, ERR_CERTIFICATE_TRANSPARENCY_REQUIRED becomes
// CERT_STATUS_CT_COMPLIANCE_FAILED.
cef_cert_status_t CertificateStatusBit(cef_errorcode_t code) {
  switch (code) {
    case ERR_CERT_COMMON_NAME_INVALID:
      return CERT_STATUS_COMMON_NAME_INVALID;
    case ERR_CERT_DATE_INVALID:
      return CERT_STATUS_DATE_INVALID;
    case ERR_CERT_AUTHORITY_INVALID:
      return CERT_STATUS_AUTHORITY_INVALID;
    case ERR_CERT_NO_REVOCATION_MECHANISM:
      return CERT_STATUS_NO_REVOCATION_MECHANISM;
    case ERR_CERT_UNABLE_TO_CHECK_REVOCATION:
      return CERT_STATUS_UNABLE_TO_CHECK_REVOCATION;
    case ERR_CERT_REVOKED:
      return CERT_STATUS_REVOKED;
    case ERR_CERT_WEAK_SIGNATURE_ALGORITHM:
      return CERT_STATUS_WEAK_SIGNATURE_ALGORITHM;
    case ERR_CERT_NON_UNIQUE_NAME:
      return CERT_STATUS_NON_UNIQUE_NAME;
    case ERR_CERT_WEAK_KEY:
      return CERT_STATUS_WEAK_KEY;
    case ERR_CERT_NAME_CONSTRAINT_VIOLATION:
      return CERT_STATUS_NAME_CONSTRAINT_VIOLATION;
    case ERR_CERT_VALIDITY_TOO_LONG:
      return CERT_STATUS_VALIDITY_TOO_LONG;
    case ERR_CERTIFICATE_TRANSPARENCY_REQUIRED:
      return CERT_STATUS_CT_COMPLIANCE_FAILED;
    default:
      return CERT_STATUS_INVALID;
  }
}

void CertificateErrors::Enable(cdp::Session& session) {
  // Without the override, the page fails such requests on its own instead of waiting for
  // HandleCertificateError.
  session.Send(cdp::security::Enable{});
  session.Send(cdp::security::SetOverrideCertificateErrors{true});
}

void CertificateErrors::Subscribe(cdp::Session& session) {
  session.On<cdp::security::CertificateError>(
      [this](const cdp::security::CertificateError& e) { Handle(e); });
}

// Everything the lambdas need is copied into locals first. |self| holds the browser, and so the
// host, across both thread hops.
void CertificateErrors::Handle(const cdp::security::CertificateError& e) {
  PageHost* host = host_;
  CefRefPtr<CefBrowser> self = host_->browser();
  const int event_id = e.event_id;
  const std::string engine_url = e.request_url;
  std::string error_name = e.error_type;
  if (error_name.compare(0, 5, "net::") == 0)
    error_name = error_name.substr(5);
  const cef_errorcode_t code = CertificateErrorCode(error_name);
  // Counted now, before any later navigation can raise the count.
  const int navigations = navigation_->count();
  CefRefPtr<CefRequestCallback> callback = new CertificateCallbackImpl(
      host_, navigation_, event_id, engine_url, code, error_name, navigations);
  // The handshake blocks; it runs away from the protocol's reader and the
  // UI thread.
  PostTo(TID_FILE_USER_BLOCKING, [host, self, callback, engine_url, code] {
    // This runs on the blocking file thread.
    CefURLParts parts;
    std::vector<std::string> chain;
    std::string error;
    if (CefParseURL(engine_url, parts)) {
      std::string host = parts.host.ToString();
      std::string port_text = parts.port.ToString();
      // A URL without a port means 443. Port text that is not a number gives 0 through atoi.
      int port = port_text.empty() ? 443 : atoi(port_text.c_str());
      // On failure the chain stays empty and the error is only logged. The handler is still asked,
      // and the date test below is skipped when no certificate comes out of an empty chain.
      if (!FetchServerCertificates(host, port, kHandshakeTimeoutMs, &chain,
                                   &error)) {
        LOG(WARNING) << "No certificate of " << host << ":" << port << ": "
                     << error;
      }
    }
    CefRefPtr<CefX509Certificate> certificate =
        features::CreateX509Certificate(chain);
    // Example: ERR_CERT_AUTHORITY_INVALID for an expired certificate gives
    // CERT_STATUS_AUTHORITY_INVALID | CERT_STATUS_DATE_INVALID.
    int status = CertificateStatusBit(code);
    if (certificate && IsOutsideValidity(certificate))
      status |= CERT_STATUS_DATE_INVALID;
    CefRefPtr<CefSSLInfo> info = features::CreateSSLInfo(
        static_cast<cef_cert_status_t>(status), certificate);
    // The handler sees the URL in the application's form, not the engine's.
    std::string url = ToAppUrl(engine_url);
    PostTo(TID_UI, [host, self, callback, code, url, info] {
      CefRefPtr<CefRequestHandler> handler = host->handlers().request();
      // A closed host, a missing handler or a handler returning false refuses at once. A handler
      // returning true now owns the callback and must answer it later, or the destructor refuses.
      if (host->closed() || !handler ||
          !handler->OnCertificateError(self, code, url, info, callback)) {
        callback->Cancel();
      }
    });
  });
}

}  // namespace engine
