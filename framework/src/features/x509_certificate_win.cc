/*
 * Builds CEF certificate objects on Windows from DER bytes through CryptoAPI.
 * CreateX509Certificate decodes the leaf into a certificate context and keeps only the issuer
 * entries that also decode. It hands the context to CertificateImpl, which copies out everything
 * it serves (DER bytes, subject and issuer principals, serial, validity), so the context is freed
 * right afterwards. PrincipalImpl decodes an X.500 name once, in its constructor, into
 * per-attribute fields. PEM text is rebuilt from the stored DER on each request, and SSLInfoImpl
 * only pairs a status with a certificate.
 */
#include "features/x509_certificate_win.h"

#include <windows.h>

#include <wincrypt.h>

#include <cstring>

#include "devtools/base64.h"

namespace features {

namespace {

CefRefPtr<CefBinaryValue> Binary(const std::string& bytes) {
  return CefBinaryValue::Create(bytes.data(), bytes.size());
}

// Base64 is wrapped at 64 characters per line between the armour lines. A 1000-byte DER gives 1336
// characters, which makes 20 full lines and one of 56.
std::string Pem(const std::string& der) {
  std::string base64 = devtools::Base64Encode(der);
  std::string pem = "-----BEGIN CERTIFICATE-----\n";
  for (size_t i = 0; i < base64.size(); i += 64)
    pem += base64.substr(i, 64) + "\n";
  pem += "-----END CERTIFICATE-----\n";
  return pem;
}

// FileTimeToSystemTime applies no time-zone shift, so the fields stay as the certificate stores
// them. If the conversion fails, the default-constructed CefTime is returned.
CefTime TimeFrom(const FILETIME& file_time) {
  SYSTEMTIME s;
  CefTime time;
  if (!FileTimeToSystemTime(&file_time, &s))
    return time;
  time.year = s.wYear;
  time.month = s.wMonth;
  time.day_of_week = s.wDayOfWeek;
  time.day_of_month = s.wDay;
  time.hour = s.wHour;
  time.minute = s.wMinute;
  time.second = s.wSecond;
  time.millisecond = s.wMilliseconds;
  return time;
}

class PrincipalImpl : public CefX509CertPrincipal {
 public:
  // |name| is an encoded X.500 name.
  explicit PrincipalImpl(const CERT_NAME_BLOB& name) {
    // CRYPT_DECODE_ALLOC_FLAG makes the call allocate |info| itself, and LocalFree releases it
    // below. On failure every field stays empty and each getter reports nothing.
    CERT_NAME_INFO* info = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_NAME, name.pbData,
                             name.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr,
                             &info, &size)) {
      return;
    }
    for (DWORD i = 0; i < info->cRDN; ++i) {
      const CERT_RDN& rdn = info->rgRDN[i];
      for (DWORD j = 0; j < rdn.cRDNAttr; ++j) {
        const CERT_RDN_ATTR& attr = rdn.rgRDNAttr[j];
        // The first call, with no buffer, returns the length needed including the terminating
        // null; the second call fills the string and resize drops that null.
        DWORD length = CertRDNValueToStrW(
            attr.dwValueType, const_cast<CERT_RDN_VALUE_BLOB*>(&attr.Value),
            nullptr, 0);
        std::wstring value(length, L'\0');
        if (length) {
          CertRDNValueToStrW(attr.dwValueType,
                             const_cast<CERT_RDN_VALUE_BLOB*>(&attr.Value),
                             &value[0], length);
          value.resize(length - 1);
        }
        // An attribute without an OID goes in as an empty string, which matches no branch in Add
        // and is dropped.
        Add(attr.pszObjId ? attr.pszObjId : "", value);
      }
    }
    LocalFree(info);
  }

  // Falls back from the common name to the first organization, then to the first unit. The result
  // is empty when none of them was present.
  CefString GetDisplayName() override {
    if (!common_name_.empty())
      return common_name_;
    if (!organizations_.empty())
      return organizations_.front();
    if (!units_.empty())
      return units_.front();
    return CefString();
  }
  CefString GetCommonName() override { return common_name_; }
  CefString GetLocalityName() override { return locality_; }
  CefString GetStateOrProvinceName() override { return state_; }
  CefString GetCountryName() override { return country_; }
  void GetStreetAddresses(std::vector<CefString>& addresses) override {
    addresses = streets_;
  }
  void GetOrganizationNames(std::vector<CefString>& names) override {
    names = organizations_;
  }
  void GetOrganizationUnitNames(std::vector<CefString>& names) override {
    names = units_;
  }
  void GetDomainComponents(std::vector<CefString>& components) override {
    components = domain_components_;
  }

 private:
  // The first common name wins, while later locality, state and country values overwrite earlier
  // ones. The multi-valued attributes keep every value in the order the name lists them, and
  // unrecognized OIDs are ignored.
  void Add(const std::string& oid, const std::wstring& value) {
    if (oid == szOID_COMMON_NAME) {
      if (common_name_.empty())
        common_name_ = value;
    } else if (oid == szOID_LOCALITY_NAME) {
      locality_ = value;
    } else if (oid == szOID_STATE_OR_PROVINCE_NAME) {
      state_ = value;
    } else if (oid == szOID_COUNTRY_NAME) {
      country_ = value;
    } else if (oid == szOID_STREET_ADDRESS) {
      streets_.push_back(value);
    } else if (oid == szOID_ORGANIZATION_NAME) {
      organizations_.push_back(value);
    } else if (oid == szOID_ORGANIZATIONAL_UNIT_NAME) {
      units_.push_back(value);
    } else if (oid == szOID_DOMAIN_COMPONENT) {
      domain_components_.push_back(value);
    }
  }

  CefString common_name_, locality_, state_, country_;
  std::vector<CefString> streets_, organizations_, units_, domain_components_;
  IMPLEMENT_REFCOUNTING(PrincipalImpl);
};

class CertificateImpl : public CefX509Certificate {
 public:
  // der_ copies the encoded bytes. Nothing here refers to |context| after construction, so the
  // caller may free it.
  CertificateImpl(PCCERT_CONTEXT context, std::vector<std::string> issuers)
      : der_(reinterpret_cast<char*>(context->pbCertEncoded),
             context->cbCertEncoded),
        issuers_(std::move(issuers)) {
    const CERT_INFO* info = context->pCertInfo;
    // An empty name blob leaves the principal null rather than creating an empty one.
    if (info->Subject.cbData)
      subject_ = new PrincipalImpl(info->Subject);
    if (info->Issuer.cbData)
      issuer_ = new PrincipalImpl(info->Issuer);
    // The blob keeps the integer least significant byte first; the
    // certificate (and everyone reading it) has it the other way round.
    serial_.assign(reinterpret_cast<char*>(info->SerialNumber.pbData),
                   info->SerialNumber.cbData);
    // For example, a blob holding 0x39 0x30 yields serial bytes 0x30 0x39.
    serial_.assign(serial_.rbegin(), serial_.rend());
    valid_start_ = TimeFrom(info->NotBefore);
    valid_expiry_ = TimeFrom(info->NotAfter);
  }

  CefRefPtr<CefX509CertPrincipal> GetSubject() override { return subject_; }
  CefRefPtr<CefX509CertPrincipal> GetIssuer() override { return issuer_; }
  CefRefPtr<CefBinaryValue> GetSerialNumber() override {
    // An empty serial blob is reported as null instead of an empty binary.
    return serial_.empty() ? nullptr : Binary(serial_);
  }
  CefTime GetValidStart() override { return valid_start_; }
  CefTime GetValidExpiry() override { return valid_expiry_; }
  CefRefPtr<CefBinaryValue> GetDEREncoded() override { return Binary(der_); }
  // Converted again on every call; nothing is cached.
  CefRefPtr<CefBinaryValue> GetPEMEncoded() override {
    return Binary(Pem(der_));
  }
  size_t GetIssuerChainSize() override { return issuers_.size(); }
  // Both chain getters replace the list's contents. They keep the order given to
  // CreateX509Certificate, without the entries that failed to decode.
  void GetDEREncodedIssuerChain(IssuerChainBinaryList& chain) override {
    chain.clear();
    for (const std::string& der : issuers_)
      chain.push_back(Binary(der));
  }
  void GetPEMEncodedIssuerChain(IssuerChainBinaryList& chain) override {
    chain.clear();
    for (const std::string& der : issuers_)
      chain.push_back(Binary(Pem(der)));
  }

 private:
  const std::string der_;
  const std::vector<std::string> issuers_;
  CefRefPtr<CefX509CertPrincipal> subject_;
  CefRefPtr<CefX509CertPrincipal> issuer_;
  std::string serial_;
  CefTime valid_start_;
  CefTime valid_expiry_;
  IMPLEMENT_REFCOUNTING(CertificateImpl);
};

class SSLInfoImpl : public CefSSLInfo {
 public:
  SSLInfoImpl(cef_cert_status_t status,
              CefRefPtr<CefX509Certificate> certificate)
      : status_(status), certificate_(certificate) {}
  cef_cert_status_t GetCertStatus() override { return status_; }
  CefRefPtr<CefX509Certificate> GetX509Certificate() override {
    return certificate_;
  }

 private:
  const cef_cert_status_t status_;
  const CefRefPtr<CefX509Certificate> certificate_;
  IMPLEMENT_REFCOUNTING(SSLInfoImpl);
};

// Empty input returns null without calling CryptoAPI. A non-null context must be released with
// CertFreeCertificateContext.
PCCERT_CONTEXT Decode(const std::string& der) {
  if (der.empty())
    return nullptr;
  return CertCreateCertificateContext(X509_ASN_ENCODING,
                                      reinterpret_cast<const BYTE*>(der.data()),
                                      static_cast<DWORD>(der.size()));
}

}  // namespace

CefRefPtr<CefX509Certificate> CreateX509Certificate(
    const std::vector<std::string>& der_chain) {
  if (der_chain.empty())
    return nullptr;
  // The leaf has to decode, or no certificate is returned at all.
  PCCERT_CONTEXT context = Decode(der_chain[0]);
  if (!context)
    return nullptr;
  std::vector<std::string> issuers;
  for (size_t i = 1; i < der_chain.size(); ++i) {
    // Issuers are decoded only to check that they parse. The original DER string is kept and the
    // context is freed at once.
    if (PCCERT_CONTEXT issuer = Decode(der_chain[i])) {
      issuers.push_back(der_chain[i]);
      CertFreeCertificateContext(issuer);
    }
  }
  CefRefPtr<CefX509Certificate> certificate =
      new CertificateImpl(context, std::move(issuers));
  // CertificateImpl has already copied what it needs, so the leaf context is released here.
  CertFreeCertificateContext(context);
  return certificate;
}

CefRefPtr<CefSSLInfo> CreateSSLInfo(cef_cert_status_t status,
                                    CefRefPtr<CefX509Certificate> certificate) {
  return new SSLInfoImpl(status, certificate);
}

}  // namespace features
