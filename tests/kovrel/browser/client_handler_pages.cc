/*
 * Builds the HTML strings for the load-failure page. ErrorPageHtml shows the URL, the error code's
 * name and number, and optional extra HTML such as the certificate table. CertStatusNames and
 * CertTimeText format cells for that table. No input is HTML-escaped.
 */
#include "tests/kovrel/browser/client_handler_pages.h"

#include <cstdio>

#include "tests/kovrel/browser/test_runner.h"

namespace client {

std::string ErrorPageHtml(const std::string& failed_url,
                          int error_code,
                          const std::string& other_info) {
  std::string html =
      "<html><head><title>Page failed to load</title></head>"
      "<body bgcolor=\"white\"><h3>Page failed to load.</h3>URL: <a href=\"";
  // failed_url goes in unescaped, both as the link target and as the link text.
  html += failed_url + "\">" + failed_url + "</a><br/>Error: ";
  // The name comes first and the number follows in parentheses, so code 7 ends as "<name> (7)".
  html += test_runner::ErrorCodeName(error_code) + " (" +
          std::to_string(error_code) + ")";
  // An empty other_info adds nothing, not even the line break.
  if (!other_info.empty())
    html += "<br/>" + other_info;
  html += "</body></html>";
  return html;
}

// Walks the table in its order, so names always come out in ascending bit order, and bits missing
// from the table are ignored. For example, 0x5 gives COMMON_NAME_INVALID, then AUTHORITY_INVALID,
// each followed by "<br/>".
std::string CertStatusNames(int cert_status) {
  static const struct {
    int bit;
    const char* name;
  } kFlags[] = {
      {0x1, "CERT_STATUS_COMMON_NAME_INVALID"},
      {0x2, "CERT_STATUS_DATE_INVALID"},
      {0x4, "CERT_STATUS_AUTHORITY_INVALID"},
      {0x10, "CERT_STATUS_NO_REVOCATION_MECHANISM"},
      {0x20, "CERT_STATUS_UNABLE_TO_CHECK_REVOCATION"},
      {0x40, "CERT_STATUS_REVOKED"},
      {0x80, "CERT_STATUS_INVALID"},
      {0x100, "CERT_STATUS_WEAK_SIGNATURE_ALGORITHM"},
      {0x400, "CERT_STATUS_NON_UNIQUE_NAME"},
      {0x800, "CERT_STATUS_WEAK_KEY"},
      {0x2000, "CERT_STATUS_PINNED_KEY_MISSING"},
      {0x4000, "CERT_STATUS_NAME_CONSTRAINT_VIOLATION"},
      {0x8000, "CERT_STATUS_VALIDITY_TOO_LONG"},
      {0x10000, "CERT_STATUS_IS_EV"},
      {0x20000, "CERT_STATUS_REV_CHECKING_ENABLED"},
      {0x80000, "CERT_STATUS_SHA1_SIGNATURE_PRESENT"},
      {0x100000, "CERT_STATUS_CT_COMPLIANCE_FAILED"},
  };
  std::string names;
  for (const auto& flag : kFlags) {
    if (cert_status & flag.bit)
      names += std::string(flag.name) + "<br/>";
  }
  // Gives "&nbsp;" for a status of 0 and also for one holding only unlisted bits, such as 0x8.
  return names.empty() ? "&nbsp;" : names;
}

// The time_t conversion only detects an unset time; the text is built from the CefTime fields. A
// failed conversion leaves seconds at 0 and also yields "Unspecified".
std::string CertTimeText(const CefTime& time) {
  time_t seconds = 0;
  cef_time_to_timet(&time, &seconds);
  if (seconds == 0)
    return "Unspecified";

  static const char* const kMonths[] = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  // A month outside 1..12 prints "Invalid" instead of indexing past the array.
  const std::string month =
      time.month >= 1 && time.month <= 12 ? kMonths[time.month - 1] : "Invalid";
  // For example, 9:05:00 prints "09:05:00". snprintf truncates to the buffer if the fields are
  // unusually large.
  char clock[16];
  std::snprintf(clock, sizeof(clock), "%02d:%02d:%02d", time.hour, time.minute,
                time.second);
  return month + " " + std::to_string(time.day_of_month) + ", " +
         std::to_string(time.year) + " " + clock;
}

}  // namespace client
