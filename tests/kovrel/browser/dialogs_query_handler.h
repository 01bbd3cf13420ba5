#ifndef KOVREL_BROWSER_DIALOGS_QUERY_HANDLER_H_
#define KOVREL_BROWSER_DIALOGS_QUERY_HANDLER_H_

#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/wrapper/cef_message_router.h"

namespace client {

// What one dialogs page remembers from one file dialog to the next.
class FileDialogState : public virtual CefBaseRefCounted {
 public:
  FileDialogState() {}

  int mode = 0;  // a cef_file_dialog_mode_t, flags included
  int last_selected_filter = 0;
  std::wstring last_file;  // the default path of the next dialog
  bool pending = false;

  // Takes in what the user chose and returns the query's answer: the paths
  // joined with "|", empty when the dialog was cancelled.
  std::string Apply(int selected_filter, const std::vector<CefString>& paths);

 private:
  IMPLEMENT_REFCOUNTING(FileDialogState);
  DISALLOW_COPY_AND_ASSIGN(FileDialogState);
};

// The dialogs page: "DialogTest.FileOpen", "DialogTest.FileOpenMultiple",
// "DialogTest.FileOpenFolder" and "DialogTest.FileSave" each open a file
// dialog and answer with what was chosen.
class DialogsQueryHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  DialogsQueryHandler() {}

  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64 query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override;

 private:
  CefRefPtr<FileDialogState> state_;
  DISALLOW_COPY_AND_ASSIGN(DialogsQueryHandler);
};

}  // namespace client

#endif  // KOVREL_BROWSER_DIALOGS_QUERY_HANDLER_H_
