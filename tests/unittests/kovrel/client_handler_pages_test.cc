/*
 * Tests the text helpers the browser handler uses for its built-in pages: the load-error HTML, the
 * names for certificate-status bits, and the text for certificate times. Each test calls one
 * helper directly and compares its string output. MakeTime fills in a CefTime, and the time tests
 * use it, along with the framework's time_t conversion.
 */
#include "tests/kovrel/browser/client_handler_pages.h"

#include <string>

#include "gtest/gtest.h"

namespace client {
namespace {

// Pins the whole error page byte for byte. The URL appears as both the link target and the link
// text, the code -105 prints as ERR_NAME_NOT_RESOLVED (-105), and the details come after a <br/>.
TEST(ClientHandlerErrorPageTest, NamesUrlCodeAndDetails) {
  EXPECT_EQ(
      "<html><head><title>Page failed to load</title></head>"
      "<body bgcolor=\"white\"><h3>Page failed to load.</h3>"
      "URL: <a href=\"http://unreachable.invalid/\">"
      "http://unreachable.invalid/</a><br/>"
      "Error: ERR_NAME_NOT_RESOLVED (-105)<br/>net::ERR_NAME_NOT_RESOLVED"
      "</body></html>",
      ErrorPageHtml("http://unreachable.invalid/", -105,
                    "net::ERR_NAME_NOT_RESOLVED"));
}

// A code with no name prints as UNKNOWN. With empty details the page ends right after the code,
// and no <br/> separator is added.
TEST(ClientHandlerErrorPageTest, UnknownCodeAndNoDetails) {
  const std::string html = ErrorPageHtml("http://x/", -12345, "");
  EXPECT_NE(std::string::npos,
            html.find("Error: UNKNOWN (-12345)</body></html>"))
      << html;
  EXPECT_EQ(std::string::npos, html.find("(-12345)<br/>"));
}

// 0x5 sets two bits and gives two names, each ending in <br/>. A mask with no named bits gives a
// single &nbsp;, so the table cell is never empty.
TEST(ClientHandlerCertificateTest, StatusNamesInTableOrder) {
  EXPECT_EQ(
      "CERT_STATUS_COMMON_NAME_INVALID<br/>"
      "CERT_STATUS_AUTHORITY_INVALID<br/>",
      CertStatusNames(0x5));
  EXPECT_EQ("&nbsp;", CertStatusNames(0));
  // Bits without a name are never shown.
  EXPECT_EQ("&nbsp;", CertStatusNames(0x8 | 0x200 | 0x1000 | 0x40000));
  // 0x200 has no name (see the mask above), so three set bits give only two names.
  EXPECT_EQ("CERT_STATUS_IS_EV<br/>CERT_STATUS_CT_COMPLIANCE_FAILED<br/>",
            CertStatusNames(0x100000 | 0x10000 | 0x200));
}

// Sets only the date and time fields. The rest, such as the day of the week, keep the CefTime
// defaults.
CefTime MakeTime(int year,
                 int month,
                 int day,
                 int hour,
                 int minute,
                 int second) {
  CefTime time;
  time.year = year;
  time.month = month;
  time.day_of_month = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  return time;
}

// The month is written as a word, the day has no leading zero, and the hours, minutes and seconds
// are padded to two digits (7:3:9 becomes 07:03:09).
TEST(ClientHandlerCertificateTest, TimeText) {
  EXPECT_EQ("March 5, 2021 07:03:09",
            CertTimeText(MakeTime(2021, 3, 5, 7, 3, 9)));
  EXPECT_EQ("December 31, 1999 23:59:59",
            CertTimeText(MakeTime(1999, 12, 31, 23, 59, 59)));
  EXPECT_EQ("Unspecified", CertTimeText(CefTime()));
  // The epoch itself converts to 0 and so reads as unset.
  EXPECT_EQ("Unspecified", CertTimeText(MakeTime(1970, 1, 1, 0, 0, 0)));
  // An impossible date does not convert either.
  EXPECT_EQ("Unspecified", CertTimeText(MakeTime(2021, 2, 30, 0, 0, 0)));
}

// 2024-02-29 12:00:01 converts to 1709208001 seconds. The reverse conversion recovers the leap day
// and also works out day_of_week, which MakeTime never set.
TEST(ClientHandlerCertificateTest, TimeRoundTripsThroughTimeT) {
  const CefTime leap = MakeTime(2024, 2, 29, 12, 0, 1);
  time_t seconds = 0;
  ASSERT_TRUE(cef_time_to_timet(&leap, &seconds));
  EXPECT_EQ(1709208001, static_cast<long long>(seconds));
  CefTime back(seconds);
  EXPECT_EQ(2024, back.year);
  EXPECT_EQ(2, back.month);
  EXPECT_EQ(29, back.day_of_month);
  EXPECT_EQ(4, back.day_of_week);  // a Thursday
  EXPECT_EQ(12, back.hour);
  EXPECT_EQ(1, back.second);
}

}  // namespace
}  // namespace client
