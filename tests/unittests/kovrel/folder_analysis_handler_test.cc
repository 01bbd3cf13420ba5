/*
 * Drives FolderAnalysisHandler::OnQuery with fake browser, frame and callback objects. The tests
 * check which requests it takes, judged by the URL of the asking frame, and what it does for each
 * one: Explorer launches through an injected launcher, folder-picker dialogs on the fake browser,
 * and window actions through RecordingRunner. The fixture owns the handler and gives it a runner
 * that writes into window_log_, plus a lambda that records launch parameters and returns
 * launch_result_. selected_folder is saved and cleared around each test, and Query repoints the
 * frame before every call so one browser serves all requests.
 */
#include "tests/kovrel/browser/folder_analysis_handler.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/kovrel/browser/folder_analysis_state.h"
#include "tests/unittests/kovrel/client_handler_test_fakes.h"

namespace client {
namespace {

using fakes::FakeBrowser;
using fakes::FakeFrame;
using fakes::FakeQueryCallback;

// Records what the handler asked of the window.
class RecordingRunner : public WindowTestRunner {
 public:
  // Holds only a pointer to the fixture's log, which outlives the handler that owns this runner.
  explicit RecordingRunner(std::vector<std::string>* log) : log_(log) {}
  // Each call adds exactly one line, so the window test can compare the log to a single expected
  // action or to an empty list.
  void SetPos(CefRefPtr<CefBrowser>, int x, int y, int w, int h) override {
    log_->push_back("SetPos " + std::to_string(x) + " " + std::to_string(y) +
                    " " + std::to_string(w) + " " + std::to_string(h));
  }
  void Minimize(CefRefPtr<CefBrowser>) override { log_->push_back("Minimize"); }
  void Maximize(CefRefPtr<CefBrowser>) override { log_->push_back("Maximize"); }
  void Restore(CefRefPtr<CefBrowser>) override { log_->push_back("Restore"); }

 private:
  std::vector<std::string>* log_;
};

class FolderAnalysisHandlerTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_folder_ = selected_folder;
    selected_folder.clear();
    handler_.reset(new FolderAnalysisHandler(
        std::unique_ptr<WindowTestRunner>(new RecordingRunner(&window_log_)),
        [this](const std::wstring& parameters) {
          launches_.push_back(parameters);
          return launch_result_;
        }));
    browser_ = new FakeBrowser(1, "kovrel://index.html");
  }
  void TearDown() override { selected_folder = saved_folder_; }

  // Sends |request| from a frame showing |url|; returns whether the
  // handler took it.
  bool Query(const std::string& request,
             const std::string& url,
             CefRefPtr<FakeQueryCallback> callback) {
    // The handler decides from the frame's URL, so the main frame is pointed at the page under
    // test before each query.
    browser_->main_frame->url = url;
    return handler_->OnQuery(browser_.get(), browser_->main_frame.get(), 1,
                             request, false, callback.get());
  }

  std::unique_ptr<FolderAnalysisHandler> handler_;
  CefRefPtr<FakeBrowser> browser_;
  std::vector<std::string> window_log_;
  std::vector<std::wstring> launches_;
  // Defaults to a successful launch; a test sets it false to reach the failure path.
  bool launch_result_ = true;
  std::string saved_folder_;
};

TEST_F(FolderAnalysisHandlerTest, ExplorerSelectsTheCollapsedQuotedPath) {
  CefRefPtr<FakeQueryCallback> callback = new FakeQueryCallback();
  // Runs of backslashes collapse before the path is quoted, and a launch that starts answers the
  // query with one empty success.
  EXPECT_TRUE(Query("Kovrel.Explorer.C:\\\\\\dir\\\\file.txt",
                    "kovrel://treesize.html", callback));
  ASSERT_EQ(1u, launches_.size());
  EXPECT_EQ(L"/select,\"C:\\dir\\file.txt\"", launches_[0]);
  EXPECT_EQ(std::vector<std::string>{""}, callback->successes);
  EXPECT_TRUE(callback->failures.empty());
}

TEST_F(FolderAnalysisHandlerTest, ExplorerRefusesPathsThatCouldAddSwitches) {
  // A quote followed by a switch, a relative path, an empty path and a line break are each taken
  // but answered with exactly one failure, and nothing is launched.
  const char* kRequests[] = {
      "Kovrel.Explorer.C:\\a\" /root,C:\\b",
      "Kovrel.Explorer.relative\\file",
      "Kovrel.Explorer.",
      "Kovrel.Explorer.C:\\a\r\nb",
  };
  for (const char* request : kRequests) {
    CefRefPtr<FakeQueryCallback> callback = new FakeQueryCallback();
    EXPECT_TRUE(Query(request, "kovrel://treesize.html", callback)) << request;
    EXPECT_TRUE(callback->successes.empty()) << request;
    EXPECT_EQ(1u, callback->failures.size()) << request;
  }
  EXPECT_TRUE(launches_.empty());
}

TEST_F(FolderAnalysisHandlerTest, ExplorerThatCannotStartIsAFailure) {
  // The path passes every check, so only the launcher's false result turns the answer into a
  // failure.
  launch_result_ = false;
  CefRefPtr<FakeQueryCallback> callback = new FakeQueryCallback();
  EXPECT_TRUE(Query("Kovrel.Explorer.C:\\x.txt", "kovrel://fileexplorer.html",
                    callback));
  EXPECT_TRUE(callback->successes.empty());
  EXPECT_EQ(1u, callback->failures.size());
}

TEST_F(FolderAnalysisHandlerTest, KovrelRequestsOnlyFromApplicationPages) {
  const char* kUrls[] = {"http://tests/window", "https://example.com/",
                         "data:text/html,x", ""};
  for (const char* url : kUrls) {
    CefRefPtr<FakeQueryCallback> callback = new FakeQueryCallback();
    // From pages outside the application, both request kinds are declined and no dialog opens; the
    // same callback is reused because it never receives an answer.
    EXPECT_FALSE(Query("Kovrel.ParseFiles", url, callback)) << url;
    EXPECT_FALSE(Query("Kovrel.Explorer.C:\\x", url, callback)) << url;
    EXPECT_TRUE(callback->successes.empty());
  }
  EXPECT_TRUE(launches_.empty());
  EXPECT_TRUE(browser_->calls.file_dialogs.empty());
}

TEST_F(FolderAnalysisHandlerTest, ParseFilesOpensFolderPickerAndAnswersLater) {
  CefRefPtr<FakeQueryCallback> callback = new FakeQueryCallback();
  // Text after ParseFiles still counts as the request, and the answer waits until the dialog is
  // dismissed.
  EXPECT_TRUE(
      Query("Kovrel.ParseFiles and more", "kovrel://index.html", callback));
  ASSERT_EQ(1u, browser_->calls.file_dialogs.size());
  const auto& dialog = browser_->calls.file_dialogs[0];
  EXPECT_EQ(FILE_DIALOG_OPEN_FOLDER, dialog.mode);
  EXPECT_EQ("Choose your folder to begin the parsing", dialog.title);
  // The first picker has no default path, because SetUp cleared selected_folder.
  EXPECT_EQ(L"", dialog.default_path);
  EXPECT_TRUE(dialog.accept_filters.empty());
  EXPECT_TRUE(handler_->dialog_state()->pending);
  EXPECT_TRUE(callback->successes.empty());

  // Dismissing with one folder completes the pending query with that path and stores it in
  // selected_folder.
  dialog.callback->OnFileDialogDismissed(0, {CefString("C:\\data")});
  EXPECT_EQ(std::vector<std::string>{"C:\\data"}, callback->successes);
  EXPECT_EQ("C:\\data", selected_folder);
  EXPECT_FALSE(handler_->dialog_state()->pending);

  // The next picker opens where the last choice was.
  CefRefPtr<FakeQueryCallback> second = new FakeQueryCallback();
  Query("Kovrel.ParseFiles", "kovrel://index.html", second);
  ASSERT_EQ(2u, browser_->calls.file_dialogs.size());
  // The default path carries the trailing backslash that folder mode adds to the remembered
  // choice.
  EXPECT_EQ(L"C:\\data\\", browser_->calls.file_dialogs[1].default_path);

  // Cancelling answers empty and keeps the folder.
  browser_->calls.file_dialogs[1].callback->OnFileDialogDismissed(0, {});
  EXPECT_EQ(std::vector<std::string>{""}, second->successes);
  EXPECT_EQ("C:\\data", selected_folder);
}

TEST_F(FolderAnalysisHandlerTest, WindowTestsOnlyFromTheWindowTestPage) {
  struct Case {
    const char* request;
    const char* url;
    bool taken;
    const char* action;
  } kCases[] = {
      {"WindowTest.Minimize", "http://tests/window", true, "Minimize"},
      {"WindowTest.Maximize", "http://localhost:8000/window.html", true,
       "Maximize"},
      {"WindowTest.Restore", "http://tests/window", true, "Restore"},
      {"WindowTest.Position:10,20,50,60", "http://tests/window", true,
       "SetPos 10 20 50 60"},
      {"WindowTest.Position:10,20,30", "http://tests/window", true, ""},
      {"WindowTest.MinimizeNow", "http://tests/window", true, ""},
      {"Something.Else", "http://tests/window", true, ""},
      {"WindowTest.Minimize", "http://tests/other", false, ""},
      {"WindowTest.Minimize", "kovrel://index.html", false, ""},
      {"WindowTest.Minimize", "http://example.com/window", false, ""},
  };
  // The log is cleared for each case, so each case compares only its own action. Every taken
  // request answers one success, even an unknown or short one that moves nothing. Requests from
  // other URLs, including the application's own page, are declined with no answer.
  for (const Case& c : kCases) {
    window_log_.clear();
    CefRefPtr<FakeQueryCallback> callback = new FakeQueryCallback();
    EXPECT_EQ(c.taken, Query(c.request, c.url, callback))
        << c.request << " " << c.url;
    const std::vector<std::string> expected_log =
        std::string(c.action).empty() ? std::vector<std::string>()
                                      : std::vector<std::string>{c.action};
    EXPECT_EQ(expected_log, window_log_) << c.request << " " << c.url;
    EXPECT_EQ(c.taken ? 1u : 0u, callback->successes.size()) << c.request;
  }
}

}  // namespace
}  // namespace client
