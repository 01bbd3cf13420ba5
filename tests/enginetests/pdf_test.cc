// Saving pages as PDF on a real headless browser, checked with the host's
// PDF tools.

#include <future>
#include <string>

#include "engine/page/pdf_printer.h"
#include "engine_session.h"
#include "gtest/gtest.h"
#include "host_shell.h"
#include "include/cef_pdf_print_callback.h"
#include "include/cef_task.h"

namespace enginetest {
namespace {

// Turns the one PDF callback into a promise the test thread can block on. A promise can be set
// only once and its future taken only once, so each instance serves a single PrintToPDF call. That
// is why the last test makes a second instance for its second print.
class PdfResult : public CefPdfPrintCallback {
 public:
  void OnPdfPrintFinished(const CefString& path, bool ok) override {
    // Stored before the promise is fulfilled, so on_ui_thread() read after Wait() returns sees the
    // value written on the callback's thread.
    on_ui_thread_ = CefCurrentlyOn(TID_UI);
    promise_.set_value({path.ToString(), ok});
  }
  // Path and outcome, or ("<timeout>", false).
  std::pair<std::string, bool> Wait() {
    auto future = promise_.get_future();
    // Twenty seconds bounds a callback that never comes. The timeout pair carries false, so
    // outcome checks fail instead of the test hanging.
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
      return {"<timeout>", false};
    return future.get();
  }
  bool on_ui_thread() const { return on_ui_thread_; }

 private:
  std::promise<std::pair<std::string, bool>> promise_;
  bool on_ui_thread_ = false;
  IMPLEMENT_REFCOUNTING(PdfResult);
};

class PdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    client_ = new RecordingClient();
    // mktemp prints the new directory followed by a newline; tr strips it so file names can be
    // appended directly.
    dir_ = RunOnHost("mktemp -d /tmp/kovrel-pdf-XXXXXX | tr -d '\\n'");
    // Any usable result is an absolute host path; anything else is printed as the failure message.
    ASSERT_EQ('/', dir_[0]) << dir_;
  }
  void TearDown() override {
    CloseTestBrowser(client_);
    RunOnHost("rm -rf '" + dir_ + "'");
  }

  // Serves a fixed page under the test scheme and waits for its main frame to end with status 200.
  // It returns null when no browser was made, leaving that check to the caller.
  CefRefPtr<CefBrowser> LoadPage() {
    SetTestPage("/print.html", "text/html",
                "<html><head><title>Quarterly sizes</title></head>"
                "<body><h1>Folder sizes report</h1>"
                "<p style=\"background:#36c;color:white\">body text</p>"
                "</body></html>");
    CefRefPtr<CefBrowser> browser =
        CreateTestBrowser(client_, "kovrel://test.page/print.html");
    // The wait's result is not checked here; a page that never loaded shows up later as missing
    // text.
    if (browser)
      client_->WaitFor("OnLoadEnd main 200");
    return browser;
  }

  CefRefPtr<RecordingClient> client_;
  std::string dir_;
};

TEST_F(PdfTest, WritesAPdfWhoseFirstPageRendersWithThePageUrl) {
  CefRefPtr<CefBrowser> browser = LoadPage();
  ASSERT_TRUE(browser);
  // The file is written through its Windows form of the path, and the callback must report that
  // same path, compared below as a UTF-8 string.
  std::wstring path = HostPathForWindows(dir_ + "/page.pdf");
  CefPdfPrintSettings settings;
  settings.header_footer_enabled = 1;
  settings.backgrounds_enabled = 1;
  CefRefPtr<PdfResult> result = new PdfResult();
  browser->GetHost()->PrintToPDF(path, settings, result);

  std::pair<std::string, bool> done = result->Wait();
  EXPECT_TRUE(done.second);
  EXPECT_EQ(CefString(path).ToString(), done.first);
  EXPECT_TRUE(result->on_ui_thread());

  // Every PDF file begins with these five bytes.
  EXPECT_EQ("%PDF-", RunOnHost("head -c 5 '" + dir_ + "/page.pdf'"));
  std::string text =
      RunOnHost("pdftotext -f 1 -l 1 '" + dir_ + "/page.pdf' - 2>&1");
  EXPECT_NE(std::string::npos, text.find("Folder sizes report")) << text;
  // The footer names the page as the application knows it, never the
  // browser's private form of the address.
  EXPECT_NE(std::string::npos, text.find("kovrel://test.page/print.html"))
      << text;
  EXPECT_EQ(std::string::npos, text.find(".invalid")) << text;
  EXPECT_NE(std::string::npos, text.find("Quarterly sizes")) << text;

  // The first page renders, and not as a blank sheet.
  std::string rendered = RunOnHost(
      "cd '" + dir_ +
      "' && pdftoppm -png -r 40 -f 1 -l 1 -singlefile page.pdf first && "
      "convert first.png -format '%[fx:mean<0.999]' info:");
  // fx:mean is the average brightness of the page rendered at 40 dpi, from 0 for black to 1 for
  // white. A mean below 0.999 prints 1, so an all-white sheet prints 0 and fails.
  EXPECT_EQ("1", rendered) << rendered;
}

TEST_F(PdfTest, WithoutHeaderAndFooterTheUrlIsNotPrinted) {
  CefRefPtr<CefBrowser> browser = LoadPage();
  ASSERT_TRUE(browser);
  std::wstring path = HostPathForWindows(dir_ + "/plain.pdf");
  CefPdfPrintSettings settings;
  settings.landscape = 1;
  CefRefPtr<PdfResult> result = new PdfResult();
  browser->GetHost()->PrintToPDF(path, settings, result);
  ASSERT_TRUE(result->Wait().second);
  std::string text = RunOnHost("pdftotext '" + dir_ + "/plain.pdf' - 2>&1");
  EXPECT_NE(std::string::npos, text.find("Folder sizes report")) << text;
  EXPECT_EQ(std::string::npos, text.find("kovrel://")) << text;
  // Landscape A4: wider than tall.
  std::string size =
      RunOnHost("pdfinfo '" + dir_ + "/plain.pdf' | grep 'Page size'");
  // pdfinfo gives the size in points as width x height. Landscape A4 is about 841.89 x 595.28, so
  // 841. must come before 595.
  EXPECT_NE(std::string::npos, size.find("841.")) << size;
  EXPECT_LT(size.find("841."), size.find("595.")) << size;
}

TEST_F(PdfTest, AnUnwritablePathIsReportedAsAFailure) {
  CefRefPtr<CefBrowser> browser = LoadPage();
  ASSERT_TRUE(browser);
  // A missing folder makes the write fail, yet the callback still names the path that was asked
  // for.
  std::wstring path = HostPathForWindows(dir_ + "/no/such/folder/page.pdf");
  CefRefPtr<PdfResult> result = new PdfResult();
  browser->GetHost()->PrintToPDF(path, CefPdfPrintSettings(), result);
  std::pair<std::string, bool> done = result->Wait();
  EXPECT_FALSE(done.second);
  EXPECT_EQ(CefString(path).ToString(), done.first);

  CefRefPtr<PdfResult> empty = new PdfResult();
  // An empty path must also be answered through the callback with a failure. No answer at all
  // would show as the timeout pair.
  browser->GetHost()->PrintToPDF(CefString(), CefPdfPrintSettings(), empty);
  EXPECT_FALSE(empty->Wait().second);
}

}  // namespace
}  // namespace enginetest
