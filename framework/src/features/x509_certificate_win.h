// Certificates handed to the application, read from their DER encoding.

#ifndef KOVREL_FRAMEWORK_FEATURES_X509_CERTIFICATE_WIN_H_
#define KOVREL_FRAMEWORK_FEATURES_X509_CERTIFICATE_WIN_H_

#include <string>
#include <vector>

#include "include/cef_ssl_info.h"
#include "include/cef_x509_certificate.h"

namespace features {

// |der_chain| is the certificate followed by its issuers, nearest first.
// Null when the first entry is missing or not a certificate; issuers that
// cannot be read are left out.
CefRefPtr<CefX509Certificate> CreateX509Certificate(
    const std::vector<std::string>& der_chain);

CefRefPtr<CefSSLInfo> CreateSSLInfo(cef_cert_status_t status,
                                    CefRefPtr<CefX509Certificate> certificate);

}  // namespace features

#endif  // KOVREL_FRAMEWORK_FEATURES_X509_CERTIFICATE_WIN_H_
