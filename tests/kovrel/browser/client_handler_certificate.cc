// The certificate table of the certificate error page.

#include <vector>

#include "include/cef_parser.h"
#include "include/cef_values.h"
#include "include/cef_x509_certificate.h"
#include "tests/kovrel/browser/client_handler_pages.h"

namespace client {

namespace {

// Yields "&nbsp;" for a null principal so that the table cell still holds something.
std::string DisplayName(CefRefPtr<CefX509CertPrincipal> principal) {
  return principal ? principal->GetDisplayName().ToString() : "&nbsp;";
}

}  // namespace

// Copies the value's bytes into a local buffer and base64-encodes them. A null value gives
// "&nbsp;", and a zero-size value skips GetData and encodes an empty buffer.
std::string Base64Cell(CefRefPtr<CefBinaryValue> value) {
  if (!value)
    return "&nbsp;";
  const size_t size = value->GetSize();
  std::vector<unsigned char> bytes(size);
  // Skipped for size 0 because data() of an empty vector may be null.
  if (size > 0)
    value->GetData(bytes.data(), size, 0);
  return CefBase64Encode(bytes.data(), bytes.size()).ToString();
}

// certificate must be non-null; it is dereferenced without a check. Rows come in a fixed order:
// status if any, subject, issuer, serial, the two validity times, then one DER/PEM pair for each
// certificate in the chain.
std::string CertificateTable(CefRefPtr<CefX509Certificate> certificate,
                             int cert_status) {
  std::string html =
      "<h3>X.509 Certificate Information:</h3><table border=1>"
      "<tr><th>Field</th><th>Value</th></tr>";
  // A status of 0 leaves out the Status row entirely instead of showing an empty cell.
  if (cert_status != 0) {
    html +=
        "<tr><td>Status</td><td>" + CertStatusNames(cert_status) + "</td></tr>";
  }
  html += "<tr><td>Subject</td><td>" + DisplayName(certificate->GetSubject()) +
          "</td></tr><tr><td>Issuer</td><td>" +
          DisplayName(certificate->GetIssuer()) +
          "</td></tr><tr><td>Serial #*</td><td>" +
          Base64Cell(certificate->GetSerialNumber()) + "</td></tr>";
  html += "<tr><td>Valid Start</td><td>" +
          CertTimeText(certificate->GetValidStart()) +
          "</td></tr><tr><td>Valid Expiry</td><td>" +
          CertTimeText(certificate->GetValidExpiry()) + "</td></tr>";

  // Each chain starts with the certificate itself and is followed by its issuers, so index 0 is
  // always the leaf.
  CefX509Certificate::IssuerChainBinaryList der_chain, pem_chain;
  der_chain.push_back(certificate->GetDEREncoded());
  pem_chain.push_back(certificate->GetPEMEncoded());
  CefX509Certificate::IssuerChainBinaryList der_issuers, pem_issuers;
  certificate->GetDEREncodedIssuerChain(der_issuers);
  certificate->GetPEMEncodedIssuerChain(pem_issuers);
  der_chain.insert(der_chain.end(), der_issuers.begin(), der_issuers.end());
  pem_chain.insert(pem_chain.end(), pem_issuers.begin(), pem_issuers.end());

  // Stops at the shorter list. For example, 3 DER entries and 2 PEM entries give two pairs of
  // rows, and the third DER entry is not shown.
  for (size_t i = 0; i < der_chain.size() && i < pem_chain.size(); ++i) {
    html +=
        "<tr><td>DER Encoded*</td>"
        "<td style=\"max-width:800px;overflow:scroll;\">" +
        Base64Cell(der_chain[i]) +
        "</td></tr><tr><td>PEM Encoded*</td>"
        "<td style=\"max-width:800px;overflow:scroll;\">" +
        Base64Cell(pem_chain[i]) + "</td></tr>";
  }
  // The asterisk footnote covers the serial, DER and PEM rows.
  html += "</table> * Displayed value is base64 encoded.";
  return html;
}

}  // namespace client
