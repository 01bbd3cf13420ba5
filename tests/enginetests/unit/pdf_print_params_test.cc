/*
 * Checks that PdfPrintCommand turns the framework's PDF print settings into page print parameters,
 * converting sizes to inches and the scale to a fraction, and that it HTML-escapes the header
 * title and footer URL. The test then sets an explicit header/footer URL and checks that the
 * footer uses it.
 */
#include "engine/page/pdf_printer.h"

#include "cdp/page.h"

#include "gtest/gtest.h"
#include "include/internal/cef_types_browser.h"

namespace enginetest {
namespace {

TEST(PdfPrintParamsTest, SettingsBecomeInchesAndHeaderTextIsEscaped) {
  CefPdfPrintSettings settings;
  settings.page_width = 215900;  // US letter, in microns
  settings.page_height = 279400;
  settings.scale_factor = 50;
  settings.margin_type = PDF_PRINT_MARGIN_CUSTOM;
  settings.margin_top = 72;
  settings.margin_left = 36;
  settings.header_footer_enabled = 1;
  settings.header_footer_title = "A <b>bold</b> & title";
  devtools::Json params = cdp::page::ToJson(
      engine::PdfPrintCommand(settings, "kovrel://x/?q=<script>"));
  // 215900 / 25400 microns per inch gives 8.5, and 279400 / 25400 gives 11.0.
  EXPECT_DOUBLE_EQ(8.5, params["paperWidth"].get<double>());
  EXPECT_DOUBLE_EQ(11.0, params["paperHeight"].get<double>());
  // A scale_factor of 50 becomes 0.5.
  EXPECT_DOUBLE_EQ(0.5, params["scale"].get<double>());
  // Custom margins come out as if counted in points: 72 / 72 = 1.0 inch and 36 / 72 = 0.5.
  EXPECT_DOUBLE_EQ(1.0, params["marginTop"].get<double>());
  EXPECT_DOUBLE_EQ(0.5, params["marginLeft"].get<double>());
  EXPECT_TRUE(params["displayHeaderFooter"].get<bool>());
  std::string header = params["headerTemplate"];
  std::string footer = params["footerTemplate"];
  EXPECT_NE(std::string::npos,
            header.find("A &lt;b&gt;bold&lt;/b&gt; &amp; title"));
  EXPECT_NE(std::string::npos, footer.find("kovrel://x/?q=&lt;script&gt;"));
  // The raw tag must be absent as well, not just the escaped form present.
  EXPECT_EQ(std::string::npos, footer.find("<script>"));

  // Once header_footer_url is set, the footer carries that URL rather than the second argument.
  settings.header_footer_url = "kovrel://given/";
  EXPECT_NE(std::string::npos, cdp::page::ToJson(engine::PdfPrintCommand(
                                   settings, "ignored"))["footerTemplate"]
                                   .get<std::string>()
                                   .find("kovrel://given/"));
}

}  // namespace
}  // namespace enginetest
