/*
 * Checks the CF_HTML text that MakeCfHtml builds and that CfHtmlFragment parses back. Built text
 * is checked by reading its ten-digit header offsets with Field and slicing at them, also when a
 * SourceURL line lengthens the header. Parsing gets table cases covering comment markers, bare
 * offsets, out-of-range or reversed offsets, and text with no fragment.
 */
#include "tests/kovrel/browser/osr_cf_html.h"

#include "gtest/gtest.h"

namespace client {
namespace {

// Returns the ten characters after the first "label:", or an empty string if the label is absent;
// offsets are written zero-padded to ten digits, so this is exactly one value.
std::string Field(const std::string& cf_html, const std::string& label) {
  const size_t at = cf_html.find(label + ":");
  return at == std::string::npos ? std::string()
                                 : cf_html.substr(at + label.size() + 1, 10);
}

TEST(OsrCfHtmlTest, HeaderOffsetsPointAtTheParts) {
  // With no URL the header is 105 bytes, the 8-byte fragment sits at 141..149, and 36 bytes of
  // closing tags end the text at 185.
  const std::string cf_html = MakeCfHtml("<b>x</b>", "");
  EXPECT_EQ("0000000105", Field(cf_html, "StartHTML"));
  EXPECT_EQ("0000000141", Field(cf_html, "StartFragment"));
  EXPECT_EQ("0000000149", Field(cf_html, "EndFragment"));
  EXPECT_EQ("0000000185", Field(cf_html, "EndHTML"));
  EXPECT_EQ(185u, cf_html.size());
  EXPECT_EQ("<html>", cf_html.substr(105, 6));
  EXPECT_EQ("<b>x</b>", cf_html.substr(141, 8));
  EXPECT_EQ("", MakeCfHtml("", "http://a/"));
}

TEST(OsrCfHtmlTest, SourceUrlShiftsTheOffsetsAndReadsBack) {
  // The é is two bytes, so the fragment is 12 bytes and every offset must count bytes, not
  // characters.
  const std::string html = "<p>caf\xC3\xA9</p>";  // UTF-8 bytes counted
  const std::string cf_html = MakeCfHtml(html, "http://example.test/p");
  const size_t start = std::stoul(Field(cf_html, "StartFragment"));
  const size_t end = std::stoul(Field(cf_html, "EndFragment"));
  EXPECT_EQ(html, cf_html.substr(start, end - start));
  EXPECT_EQ(cf_html.size(), std::stoul(Field(cf_html, "EndHTML")));

  std::string base_url;
  EXPECT_EQ(html, CfHtmlFragment(cf_html, &base_url));
  EXPECT_EQ("http://example.test/p", base_url);
}

TEST(OsrCfHtmlTest, ParsesWhatOtherApplicationsWrite) {
  // In "offsets without markers" the three header lines are 13 + 26 + 24 = 63 bytes, so SPAN lies
  // at 63..67. In the bounded case the header is 35 bytes, so start 38 gives "def" and end 999 is
  // cut to the text's end.
  struct Case {
    const char* name;
    std::string cf_html;
    const char* fragment;
    const char* base_url;
  } cases[] = {
      {"markers win over offsets",
       "Version:0.9\r\nStartFragment:0000000001\r\nEndFragment:0000000002\r\n"
       "<html><body><!--StartFragment --><i>it</i><!--EndFragment-->"
       "</body></html>",
       "<i>it</i>", ""},
      {"no end marker: up to the last tag",
       "<html><body><!--StartFragment-->tail</body>", "tail", ""},
      {"offsets without markers",
       "Version:1.0\r\nStartFragment:0000000063\r\nEndFragment:0000000067\r\n"
       "SPAN",
       "SPAN", ""},
      {"offsets beyond the text are bounded",
       "StartFragment:38\r\nEndFragment:999\r\nabcdef", "def", ""},
      {"reversed offsets give nothing",
       "StartFragment:40\r\nEndFragment:10\r\nabcdef", "", ""},
      {"source url without its CR",
       "Version:0.9\r\nSourceURL:http://a.test/x\r\n<html><!--StartFragment-->"
       "k<!--EndFragment--></html>",
       "k", "http://a.test/x"},
      {"nothing at all", "plain words", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from "stale" shows that the parser overwrites base_url even when no SourceURL is
    // found.
    std::string base_url = "stale";
    EXPECT_EQ(c.fragment, CfHtmlFragment(c.cf_html, &base_url));
    EXPECT_EQ(c.base_url, base_url);
  }
}

}  // namespace
}  // namespace client
