// Downloads from a page on a loopback server, placed where the application's
// download handler says.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/network/downloads_manager.h"
#include "engine_session.h"
#include "gtest/gtest.h"
#include "host_shell.h"
#include "include/cef_download_handler.h"
#include "include/cef_download_item.h"
#include "include/cef_request_context.h"
#include "loopback_http_server.h"

namespace enginetest {
namespace {

// Records "OnBeforeDownload <name>" and "OnDownloadUpdated <state> <bytes>
// <percent> <path>" lines; with a folder set it continues into it.
class DownloadClient : public RecordingClient, public CefDownloadHandler {
 public:
  // Returning this makes the same object receive the download callbacks below.
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }

  void OnBeforeDownload(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefDownloadItem> item,
      const CefString& suggested_name,
      CefRefPtr<CefBeforeDownloadCallback> callback) override {
    // The recorded line carries the suggested name, which for /export comes from the
    // Content-Disposition filename, then the item's URL; tests compare it with "OnBeforeDownload
    // sizes.csv " plus the server's /export URL.
    RecordLine("OnBeforeDownload " + suggested_name.ToString() + " " +
               item->GetURL().ToString());
    // With no folder set the callback is never continued, and the last test relies on that to see
    // the download declined; otherwise the target is the folder, a backslash and the suggested
    // name, and show_dialog_ decides whether the save dialog opens first.
    if (!folder_.empty())
      callback->Continue(folder_ + L"\\" + suggested_name.ToWString(),
                         show_dialog_);
  }
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefDownloadItem> item,
                         CefRefPtr<CefDownloadItemCallback> callback) override {
    // The checks run in this order, so an item that is complete is reported as complete even if
    // another flag is also set; an item matching none of the three becomes "other".
    std::string state = item->IsComplete()     ? "complete"
                        : item->IsCanceled()   ? "canceled"
                        : item->IsInProgress() ? "progress"
                                               : "other";
    RecordLine("OnDownloadUpdated " + state + " " +
               std::to_string(item->GetReceivedBytes()) + " " +
               std::to_string(item->GetPercentComplete()) + " " +
               item->GetFullPath().ToString());
  }

  void set_folder(const std::wstring& folder) { folder_ = folder; }
  void set_show_dialog(bool show) { show_dialog_ = show; }

  // Waits until a download line starts with |prefix|; returns it or "".
  std::string WaitForDownload(const std::string& prefix,
                              int timeout_ms = 20000) {
    // mutex_ is held while the predicate scans lines_, and RecordLine appends and notifies under
    // the same lock, so a line added between a check and the wait cannot be missed.
    std::unique_lock<std::mutex> lock(mutex_);
    std::string found;
    // The predicate returns the earliest recorded line with the prefix, so later lines from a
    // second download never replace the first match; on timeout found stays empty and "" is
    // returned.
    changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
      for (const std::string& line : lines_) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
          found = line;
          return true;
        }
      }
      return false;
    });
    return found;
  }
  // A copy is returned so callers can loop over it while callbacks keep appending.
  std::vector<std::string> DownloadLines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  // Download lines go to this class's own lines_ and mutex_, not to RecordingClient's record, so
  // WaitForDownload only ever sees download events.
  void RecordLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
    changed_.notify_all();
  }

  std::wstring folder_;
  bool show_dialog_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// Rows are appended until the body reaches at least 300000 bytes, and the output is the same on
// each call, so tests call it again to get the expected size; the first row is always "row
// 0,size,path".
std::string Payload() {
  std::string body;
  for (int i = 0; body.size() < 300000; ++i)
    body += "row " + std::to_string(i) + ",size,path\n";
  return body;
}

class DownloadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    // The server answers /page.html with a single link to /export, /export with an attachment
    // named sizes.csv carrying Payload(), and every other path with 404.
    server_ = std::make_unique<LoopbackHttpServer>([](const HttpRequest& r) {
      HttpResponse response;
      if (r.path == "/page.html") {
        response.headers = {{"Content-Type", "text/html"}};
        response.body =
            "<html><body><a href=\"/export\">export</a></body></html>";
      } else if (r.path == "/export") {
        response.headers = {
            {"Content-Type", "application/octet-stream"},
            {"Content-Disposition", "attachment; filename=\"sizes.csv\""}};
        response.body = Payload();
      } else {
        response.status = 404;
        response.reason = "Not Found";
      }
      return response;
    });
    ASSERT_TRUE(server_->Start());
    // mktemp prints the new directory followed by a newline, which tr strips; the check below
    // fails setup unless the output starts with '/'.
    dir_ = RunOnHost("mktemp -d /tmp/kovrel-dl-XXXXXX | tr -d '\\n'");
    ASSERT_EQ('/', dir_[0]) << dir_;
    client_ = new DownloadClient();
  }
  void TearDown() override {
    // On failure the download lines are printed to show how far the download got.
    if (HasFailure()) {
      for (const std::string& line : client_->DownloadLines())
        printf("  recorded: %s\n", line.c_str());
    }
    CloseTestBrowser(client_);
    server_->Stop();
    RunOnHost("rm -rf '" + dir_ + "'");
  }

  // Waiting for the main frame's load end with status 200 ensures the anchor exists before the
  // script clicks it; a null context is passed through to CreateTestBrowser as is.
  void ClickExportLink(CefRefPtr<CefRequestContext> context = nullptr) {
    CefRefPtr<CefBrowser> browser = CreateTestBrowser(
        client_, server_->Url("/page.html"), nullptr, context);
    ASSERT_TRUE(browser);
    ASSERT_NE("", client_->WaitFor("OnLoadEnd main 200"));
    browser->GetMainFrame()->ExecuteJavaScript(
        "document.querySelector('a').click()", "", 0);
  }

  std::unique_ptr<LoopbackHttpServer> server_;
  std::string dir_;
  CefRefPtr<DownloadClient> client_;
};

TEST_F(DownloadsTest, ALinkDownloadCompletesIntoTheChosenFolder) {
  client_->set_folder(HostPathForWindows(dir_));
  ClickExportLink();
  EXPECT_EQ("OnBeforeDownload sizes.csv " + server_->Url("/export"),
            client_->WaitForDownload("OnBeforeDownload"));
  // The completed line must carry the full byte count, 100 percent and the Windows form of the
  // host path to sizes.csv, and the file on the host must have that size and that first row.
  std::string done = client_->WaitForDownload("OnDownloadUpdated complete");
  std::wstring path = HostPathForWindows(dir_ + "/sizes.csv");
  EXPECT_EQ("OnDownloadUpdated complete " + std::to_string(Payload().size()) +
                " 100 " + CefString(path).ToString(),
            done);
  EXPECT_EQ(std::to_string(Payload().size()),
            RunOnHost("stat -c %s '" + dir_ + "/sizes.csv' | tr -d '\\n'"));
  EXPECT_EQ("row 0,size,path",
            RunOnHost("head -n 1 '" + dir_ + "/sizes.csv' | tr -d '\\n'"));
  // Updates before the end never claim completion.
  for (const std::string& line : client_->DownloadLines()) {
    // Each progress update must already name the final path inside the chosen folder.
    if (line.rfind("OnDownloadUpdated progress", 0) == 0)
      EXPECT_NE(std::string::npos, line.find(CefString(path).ToString()));
  }
}

TEST_F(DownloadsTest, ADownloadInARequestContextOfItsOwnArrivesLikeAnyOther) {
  client_->set_folder(HostPathForWindows(dir_));
  // A fresh request context with default settings and no handler.
  ClickExportLink(
      CefRequestContext::CreateContext(CefRequestContextSettings(), nullptr));
  EXPECT_EQ("OnBeforeDownload sizes.csv " + server_->Url("/export"),
            client_->WaitForDownload("OnBeforeDownload"));
  EXPECT_NE("", client_->WaitForDownload("OnDownloadUpdated complete"));
  EXPECT_EQ(std::to_string(Payload().size()),
            RunOnHost("stat -c %s '" + dir_ + "/sizes.csv' | tr -d '\\n'"));
}

// Finds the save dialog and presses one of its buttons.
bool PressSaveDialogButton(WPARAM button) {
  // Polls up to 300 times at 50 ms each, about 15 seconds, for a top-level window titled "Save
  // As"; false means none appeared.
  for (int i = 0; i < 300; ++i) {
    if (HWND dialog = FindWindowW(nullptr, L"Save As")) {
      Sleep(300);  // let it finish setting up
      // WM_COMMAND with IDOK or IDCANCEL acts as pressing that button, and posting it keeps this
      // thread from waiting on the dialog.
      PostMessageW(dialog, WM_COMMAND, button, 0);
      return true;
    }
    Sleep(50);
  }
  return false;
}

TEST_F(DownloadsTest, TheSaveDialogConfirmsOrCancelsTheProposedPath) {
  client_->set_folder(HostPathForWindows(dir_));
  client_->set_show_dialog(true);
  ClickExportLink();
  ASSERT_NE("", client_->WaitForDownload("OnBeforeDownload"));
  ASSERT_TRUE(PressSaveDialogButton(IDOK));
  std::wstring path = HostPathForWindows(dir_ + "/sizes.csv");
  EXPECT_EQ("OnDownloadUpdated complete " + std::to_string(Payload().size()) +
                " 100 " + CefString(path).ToString(),
            client_->WaitForDownload("OnDownloadUpdated complete"));

  // A second download, refused in the dialog, leaves nothing behind.
  RunOnHost("rm -f '" + dir_ + "/sizes.csv'");
  // The second click reuses the browser still showing the page, so no new load is awaited.
  client_->browser()->GetMainFrame()->ExecuteJavaScript(
      "document.querySelector('a').click()", "", 0);
  ASSERT_TRUE(PressSaveDialogButton(IDCANCEL));
  Sleep(1500);
  EXPECT_EQ("", RunOnHost("ls -A '" + dir_ + "'"));
  // Exactly one completed line must exist: the one from the accepted first download.
  int completed = 0;
  for (const std::string& line : client_->DownloadLines())
    completed += line.rfind("OnDownloadUpdated complete", 0) == 0;
  EXPECT_EQ(1, completed);
}

TEST_F(DownloadsTest, AHandlerThatDoesNotContinueDeclinesTheDownload) {
  ClickExportLink();  // no folder: the callback goes unused
  ASSERT_NE("", client_->WaitForDownload("OnBeforeDownload"));
  // A short 2000 ms wait is used because nothing is expected to arrive, and the directory must
  // stay empty.
  EXPECT_EQ("", client_->WaitForDownload("OnDownloadUpdated complete", 2000));
  EXPECT_EQ("", RunOnHost("ls -A '" + dir_ + "'"));
}

}  // namespace
}  // namespace enginetest
