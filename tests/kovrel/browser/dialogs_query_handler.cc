/*
 * Answers the dialogs page's queries by opening a native file dialog in one of four modes and
 * returning the chosen paths. OnQuery looks the request text up in a fixed table, refuses while an
 * earlier dialog of this handler is still open, and gives RunFileDialog a DialogAnswer. When the
 * dialog is dismissed, DialogAnswer passes the result through FileDialogState::Apply, answers the
 * query and clears pending. The handler and every DialogAnswer share one FileDialogState, so the
 * last path and filter become the defaults of the next dialog.
 */
#include "tests/kovrel/browser/dialogs_query_handler.h"

#include "include/cef_frame.h"
#include "tests/kovrel/browser/test_runner.h"

namespace client {

namespace {

const char kTestPath[] = "/dialogs";

struct DialogRequest {
  const char* request;
  int mode;
  const char* title;
};

// The save entry carries the overwrite-prompt flag, which is why mode checks below mask with
// FILE_DIALOG_TYPE_MASK before comparing.
const DialogRequest kDialogRequests[] = {
    {"DialogTest.FileOpen", FILE_DIALOG_OPEN, "My Open Dialog"},
    {"DialogTest.FileOpenMultiple", FILE_DIALOG_OPEN_MULTIPLE,
     "My Open Multiple Dialog"},
    {"DialogTest.FileOpenFolder", FILE_DIALOG_OPEN_FOLDER,
     "My Open Folder Dialog"},
    {"DialogTest.FileSave", FILE_DIALOG_SAVE | FILE_DIALOG_OVERWRITEPROMPT_FLAG,
     "My Save Dialog"},
};

class DialogAnswer : public CefRunFileDialogCallback {
 public:
  DialogAnswer(CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
               CefRefPtr<FileDialogState> state)
      : callback_(callback), state_(state) {}

  void OnFileDialogDismissed(int selected_accept_filter,
                             const std::vector<CefString>& paths) override {
    // The callback is dropped after the first answer, so any later dismissal notification is
    // ignored instead of answering the query twice.
    if (!callback_)
      return;
    callback_->Success(state_->Apply(selected_accept_filter, paths));
    // Cleared only after the answer is sent, so the next query may open a new dialog.
    state_->pending = false;
    callback_ = nullptr;
  }

 private:
  CefRefPtr<CefMessageRouterBrowserSide::Callback> callback_;
  CefRefPtr<FileDialogState> state_;
  IMPLEMENT_REFCOUNTING(DialogAnswer);
};

}  // namespace

std::string FileDialogState::Apply(int selected_filter,
                                   const std::vector<CefString>& paths) {
  // The mask strips flags, so FILE_DIALOG_SAVE | FILE_DIALOG_OVERWRITEPROMPT_FLAG is compared by
  // its type alone.
  const bool folder_mode =
      (mode & FILE_DIALOG_TYPE_MASK) == FILE_DIALOG_OPEN_FOLDER;
  if (!paths.empty()) {
    // Folder dialogs run without filters, so their filter index is not kept and the file dialogs'
    // last choice survives.
    if (!folder_mode)
      last_selected_filter = selected_filter;
    last_file = paths[0].ToWString();
    // For example "C:\Data" becomes "C:\Data\" as the next dialog's default path.
    if (folder_mode && !last_file.empty() && last_file.back() != L'\\')
      last_file += L'\\';
  }
  std::string answer;
  // Two paths "C:\a.txt" and "C:\b.txt" give "C:\a.txt|C:\b.txt"; a cancelled dialog gives an
  // empty answer.
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i > 0)
      answer += "|";
    answer += paths[i].ToString();
  }
  return answer;
}

bool DialogsQueryHandler::OnQuery(CefRefPtr<CefBrowser> browser,
                                  CefRefPtr<CefFrame> frame,
                                  int64 query_id,
                                  const CefString& request,
                                  bool persistent,
                                  CefRefPtr<Callback> callback) {
  if (!test_runner::IsTestUrl(frame->GetURL(), kTestPath))
    return false;
  const std::string message = request;
  const DialogRequest* found = nullptr;
  for (const DialogRequest& candidate : kDialogRequests) {
    if (message == candidate.request)
      found = &candidate;
  }
  if (!found) {
    // A query left without an answer would wait as long as the page lives.
    callback->Failure(1, "Unrecognized request: " + message);
    return true;
  }
  // Created on the first recognised query and kept for the handler's lifetime.
  if (!state_)
    state_ = new FileDialogState();
  if (state_->pending) {
    callback->Failure(1, "A file dialog is already open");
    return true;
  }
  state_->mode = found->mode;
  state_->pending = true;
  std::vector<CefString> filters;
  if ((found->mode & FILE_DIALOG_TYPE_MASK) != FILE_DIALOG_OPEN_FOLDER) {
    for (const char* filter :
         {"text/*", ".log", ".patch", "Document Files|.doc;.odt",
          "Image Files|.png;.jpg;.gif", "PDF Files|.pdf"}) {
      filters.push_back(filter);
    }
  }
  // The query stays open after true is returned and is answered only when DialogAnswer sees the
  // dismissal.
  browser->GetHost()->RunFileDialog(
      static_cast<CefBrowserHost::FileDialogMode>(found->mode), found->title,
      state_->last_file, filters, state_->last_selected_filter,
      new DialogAnswer(callback, state_));
  return true;
}

}  // namespace client
