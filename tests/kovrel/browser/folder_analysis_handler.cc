/*
 * Routes message-router queries from the application's pages and from the window test page.
 * "Kovrel." queries are served only for frames on the kovrel scheme: "Kovrel.Explorer.<path>"
 * shows a checked path in the Windows file manager, and "Kovrel.ParseFiles" opens a folder picker
 * whose result FolderDialogCallback returns through folder_analysis::ApplyDialogResult. Other
 * queries, including "Kovrel." ones that match neither prefix, fall to OnWindowTest, which moves,
 * minimises, maximises or restores the window through a WindowTestRunner. A FolderDialogState
 * persists between pickers, and the runner and launcher can be supplied through the second
 * constructor.
 */
#include "tests/kovrel/browser/folder_analysis_handler.h"

#include <windows.h>

#include <shellapi.h>

#include "include/base/cef_logging.h"
#include "include/cef_parser.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/kovrel/browser/test_runner.h"
#include "tests/kovrel/browser/window_test_runner_views.h"
#include "tests/kovrel/browser/window_test_runner_win.h"

namespace client {

namespace {

// sizeof(kExplorerPrefix) - 1 below is the prefix length without the terminating NUL, so the path
// starts right after the dot.
const char kExplorerPrefix[] = "Kovrel.Explorer.";
const char kParseFiles[] = "Kovrel.ParseFiles";
const char kKovrelArea[] = "Kovrel.";
const char kPosition[] = "WindowTest.Position";
const char kMinimize[] = "WindowTest.Minimize";
const char kMaximize[] = "WindowTest.Maximize";
const char kRestore[] = "WindowTest.Restore";
const char kWindowTestPath[] = "/window";
const char kDialogTitle[] = "Choose your folder to begin the parsing";

// Failure codes of "Kovrel.Explorer." answers.
const int kRefusedPathError = 1;
const int kExplorerFailedError = 2;

// A text shorter than the prefix compares unequal, so "Kovrel" does not start with "Kovrel.".
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The application's own pages are the only ones allowed to open pickers
// and start programs.
bool IsApplicationPage(CefRefPtr<CefFrame> frame) {
  // A missing frame or an unparsable URL counts as not an application page.
  CefURLParts parts;
  return frame && CefParseURL(frame->GetURL(), parts) &&
         parts.scheme.ToString() == "kovrel";
}

}  // namespace

FolderDialogCallback::FolderDialogCallback(
    CefRefPtr<CefMessageRouterBrowserSide::Callback> router_callback,
    CefRefPtr<FolderDialogState> dialog_state)
    : router_callback_(router_callback), dialog_state_(dialog_state) {}

void FolderDialogCallback::OnFileDialogDismissed(
    int selected_accept_filter,
    const std::vector<CefString>& file_paths) {
  // Cleared after the first dismissal, so a repeated notification does nothing.
  if (!dialog_state_)
    return;
  const std::string response = folder_analysis::ApplyDialogResult(
      dialog_state_->choices, selected_accept_filter, file_paths);
  router_callback_->Success(response);
  router_callback_ = nullptr;
  // Cleared only after the answer is sent.
  dialog_state_->pending = false;
  dialog_state_ = nullptr;
}

// Picks the Views or the native Windows window runner, and uses LaunchExplorer to start the file
// manager.
FolderAnalysisHandler::FolderAnalysisHandler(bool use_views)
    : FolderAnalysisHandler(
          use_views
              ? std::unique_ptr<WindowTestRunner>(new WindowTestRunnerViews())
              : std::unique_ptr<WindowTestRunner>(new WindowTestRunnerWin()),
          &FolderAnalysisHandler::LaunchExplorer) {}

FolderAnalysisHandler::FolderAnalysisHandler(
    std::unique_ptr<WindowTestRunner> runner,
    ExplorerLauncher launcher)
    : runner_(std::move(runner)), launcher_(std::move(launcher)) {}

bool FolderAnalysisHandler::OnQuery(CefRefPtr<CefBrowser> browser,
                                    CefRefPtr<CefFrame> frame,
                                    int64 query_id,
                                    const CefString& request,
                                    bool persistent,
                                    CefRefPtr<Callback> callback) {
  CEF_REQUIRE_UI_THREAD();
  const std::string text = request.ToString();

  if (StartsWith(text, kKovrelArea)) {
    // Returning false leaves the query to other handlers; the window tests are not tried.
    if (!IsApplicationPage(frame))
      return false;
    if (StartsWith(text, kExplorerPrefix)) {
      // "Kovrel.Explorer.C:/dir" passes "C:/dir" as the page path.
      OpenExplorer(text.substr(sizeof(kExplorerPrefix) - 1), callback);
      return true;
    }
    if (StartsWith(text, kParseFiles)) {
      ChooseFolder(browser, callback);
      return true;
    }
  }
  return OnWindowTest(browser, frame, text, callback);
}

void FolderAnalysisHandler::OpenExplorer(const std::string& page_path,
                                         CefRefPtr<Callback> callback) {
  // The check runs on the collapsed path, the same text that becomes the command-line parameters.
  const std::string path = folder_analysis::CollapsePageSeparators(page_path);
  // The path becomes part of a command line; anything that could end its
  // quoted argument or name a relative place is refused.
  if (!folder_analysis::IsSafeExplorerPath(path)) {
    LOG(WARNING) << "Refused to show a path that is not a plain absolute "
                    "path in the file manager.";
    callback->Failure(kRefusedPathError,
                      "The path is not a plain absolute path.");
    return;
  }
  // A false launcher result is answered with code 2, separate from a refused path's code 1.
  if (!launcher_(folder_analysis::ExplorerSelectParameters(path))) {
    LOG(WARNING) << "The file manager could not be started for " << path;
    callback->Failure(kExplorerFailedError,
                      "The file manager could not be started.");
    return;
  }
  callback->Success(CefString());
}

void FolderAnalysisHandler::ChooseFolder(CefRefPtr<CefBrowser> browser,
                                         CefRefPtr<Callback> callback) {
  // Kept across pickers, so the folder and filter recorded by the last picker become the defaults
  // of the next one.
  if (!dialog_state_)
    dialog_state_ = new FolderDialogState();
  dialog_state_->choices.mode = FILE_DIALOG_OPEN_FOLDER;
  dialog_state_->pending = true;

  // No filters are passed; the query is answered later by FolderDialogCallback.
  browser->GetHost()->RunFileDialog(
      FILE_DIALOG_OPEN_FOLDER, kDialogTitle, dialog_state_->choices.last_file,
      std::vector<CefString>(), dialog_state_->choices.last_selected_filter,
      new FolderDialogCallback(callback, dialog_state_));
}

bool FolderAnalysisHandler::OnWindowTest(CefRefPtr<CefBrowser> browser,
                                         CefRefPtr<CefFrame> frame,
                                         const std::string& request,
                                         CefRefPtr<Callback> callback) {
  // A missing frame or another page's URL returns false, leaving the query to other handlers.
  if (!frame || !test_runner::IsTestUrl(frame->GetURL(), kWindowTestPath))
    return false;

  if (StartsWith(request, kPosition)) {
    const std::vector<int> values =
        folder_analysis::ParsePositionValues(request);
    // The window moves only when exactly four values are parsed; otherwise nothing changes but the
    // query still succeeds.
    if (values.size() == 4)
      runner_->SetPos(browser, values[0], values[1], values[2], values[3]);
  } else if (request == kMinimize) {
    runner_->Minimize(browser);
  } else if (request == kMaximize) {
    runner_->Maximize(browser);
  } else if (request == kRestore) {
    runner_->Restore(browser);
  }
  // Every query from the window page succeeds, including request text that matches none of the
  // four commands.
  callback->Success(CefString());
  return true;
}

// static
bool FolderAnalysisHandler::LaunchExplorer(const std::wstring& parameters) {
  const HINSTANCE result =
      ShellExecuteW(nullptr, nullptr, L"explorer.exe", parameters.c_str(),
                    nullptr, SW_SHOWNORMAL);
  // ShellExecuteW returns a value greater than 32 on success; values of 32 or less are error
  // codes.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace client
