#ifndef KOVREL_BROWSER_CLIENT_HANDLER_PAGES_H_
#define KOVREL_BROWSER_CLIENT_HANDLER_PAGES_H_

#include <string>

#include "include/cef_base.h"
#include "include/internal/cef_time.h"

class CefBinaryValue;
class CefX509Certificate;

namespace client {

// The page shown in place of a load that failed. |failed_url| and
// |other_info| go in as given: |other_info| may itself be HTML (the
// certificate table).
std::string ErrorPageHtml(const std::string& failed_url,
                          int error_code,
                          const std::string& other_info);

// The certificate table of the certificate error page.
std::string CertificateTable(CefRefPtr<CefX509Certificate> certificate,
                             int cert_status);

// Names of the set status bits, each followed by "<br/>"; "&nbsp;" for none.
std::string CertStatusNames(int cert_status);

// "Month D, YYYY HH:MM:SS", or "Unspecified" for an unset time.
std::string CertTimeText(const CefTime& time);

// Base64 of the value's bytes; "&nbsp;" for none.
std::string Base64Cell(CefRefPtr<CefBinaryValue> value);

}  // namespace client

#endif  // KOVREL_BROWSER_CLIENT_HANDLER_PAGES_H_
