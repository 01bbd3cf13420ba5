#ifndef KOVREL_BROWSER_FOLDER_ANALYSIS_HANDLER_H_
#define KOVREL_BROWSER_FOLDER_ANALYSIS_HANDLER_H_

#include <functional>
#include <memory>
#include <string>

#include "include/cef_browser.h"
#include "include/wrapper/cef_message_router.h"
#include "tests/kovrel/browser/folder_analysis_handler_rules.h"
#include "tests/kovrel/browser/window_test_runner.h"

namespace client {

// What the folder pickers of one handler share: the choices carried from
// one picker to the next, and whether one is showing.
class FolderDialogState : public virtual CefBaseRefCounted {
 public:
  FolderDialogState() {}

  folder_analysis::FolderDialogChoices choices;
  bool pending = false;

 private:
  IMPLEMENT_REFCOUNTING(FolderDialogState);
  DISALLOW_COPY_AND_ASSIGN(FolderDialogState);
};

// Answers a "Kovrel.ParseFiles" query once its folder picker closes.
class FolderDialogCallback : public CefRunFileDialogCallback {
 public:
  FolderDialogCallback(
      CefRefPtr<CefMessageRouterBrowserSide::Callback> router_callback,
      CefRefPtr<FolderDialogState> dialog_state);

  void OnFileDialogDismissed(int selected_accept_filter,
                             const std::vector<CefString>& file_paths) override;

 private:
  CefRefPtr<CefMessageRouterBrowserSide::Callback> router_callback_;
  CefRefPtr<FolderDialogState> dialog_state_;
  IMPLEMENT_REFCOUNTING(FolderDialogCallback);
  DISALLOW_COPY_AND_ASSIGN(FolderDialogCallback);
};

// The queries of the analysis pages ("Kovrel.ParseFiles", "Kovrel.Explorer."
// and a path) and of the window test page ("WindowTest.*").
class FolderAnalysisHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  // Starts the file manager with |parameters|; returns false when it could
  // not be started.
  typedef std::function<bool(const std::wstring& parameters)> ExplorerLauncher;

  // The window test runner follows the kind of windows in use.
  explicit FolderAnalysisHandler(bool use_views);
  FolderAnalysisHandler(std::unique_ptr<WindowTestRunner> runner,
                        ExplorerLauncher launcher);

  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64 query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override;

  // Null until the first folder request.
  CefRefPtr<FolderDialogState> dialog_state() const { return dialog_state_; }

  // Starts explorer.exe through the shell.
  static bool LaunchExplorer(const std::wstring& parameters);

 private:
  void OpenExplorer(const std::string& page_path, CefRefPtr<Callback> callback);
  void ChooseFolder(CefRefPtr<CefBrowser> browser,
                    CefRefPtr<Callback> callback);
  bool OnWindowTest(CefRefPtr<CefBrowser> browser,
                    CefRefPtr<CefFrame> frame,
                    const std::string& request,
                    CefRefPtr<Callback> callback);

  std::unique_ptr<WindowTestRunner> runner_;
  ExplorerLauncher launcher_;
  CefRefPtr<FolderDialogState> dialog_state_;

  DISALLOW_COPY_AND_ASSIGN(FolderAnalysisHandler);
};

}  // namespace client

#endif  // KOVREL_BROWSER_FOLDER_ANALYSIS_HANDLER_H_
