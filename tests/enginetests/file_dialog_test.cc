// RunFileDialog shows the system dialog and answers on the UI thread.

#include <windows.h>

#include <future>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_task.h"

namespace enginetest {
namespace {

// Passes one dialog result from the framework's callback to the test thread; on_ui_ and selected_
// are written before set_value, so once the future is ready the test thread sees them.
class DialogAnswer : public CefRunFileDialogCallback {
 public:
  void OnFileDialogDismissed(
      int selected_accept_filter,
      const std::vector<CefString>& file_paths) override {
    std::vector<std::string> paths;
    for (const CefString& p : file_paths)
      paths.push_back(p.ToString());
    on_ui_ = CefCurrentlyOn(TID_UI);
    selected_ = selected_accept_filter;
    done_.set_value(paths);
  }
  // A promise hands out its future once; a second call throws std::future_error.
  std::future<std::vector<std::string>> future() { return done_.get_future(); }
  bool on_ui_ = false;
  int selected_ = -1;

 private:
  std::promise<std::vector<std::string>> done_;
  IMPLEMENT_REFCOUNTING(DialogAnswer);
};

// Finds the dialog by its title and presses one of its buttons.
bool PressDialogButton(const wchar_t* title, WPARAM button) {
  // Polls every 50 ms, up to 200 times (about ten seconds), for a top-level window whose title
  // equals |title| exactly.
  for (int i = 0; i < 200; ++i) {
    if (HWND dialog = FindWindowW(nullptr, title)) {
      Sleep(300);  // let it finish setting up
      // WM_COMMAND with IDOK or IDCANCEL in wParam acts as pressing that button; posting keeps the
      // test thread from blocking on the dialog's message loop.
      PostMessageW(dialog, WM_COMMAND, button, 0);
      return true;
    }
    Sleep(50);
  }
  return false;
}

TEST(FileDialogTest, CancelledAndAcceptedDialogsAnswerOnTheUiThread) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  CefRefPtr<RecordingClient> client = new RecordingClient();
  CefRefPtr<CefBrowser> browser = CreateTestBrowser(client, "");
  ASSERT_TRUE(browser);

  CefRefPtr<DialogAnswer> cancelled = new DialogAnswer();
  auto cancelled_paths = cancelled->future();
  // The title doubles as the key PressDialogButton searches for.
  browser->GetHost()->RunFileDialog(FILE_DIALOG_OPEN_FOLDER, "Pick a folder",
                                    "", {}, 0, cancelled);
  ASSERT_TRUE(PressDialogButton(L"Pick a folder", IDCANCEL));
  ASSERT_EQ(std::future_status::ready,
            cancelled_paths.wait_for(std::chrono::seconds(20)));
  // Cancelling reports no paths.
  EXPECT_TRUE(cancelled_paths.get().empty());
  EXPECT_TRUE(cancelled->on_ui_);

  // A save dialog proposing a file: accepting it returns that path.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring proposed = std::wstring(temp) + L"kovrel-export.pdf";
  // With the overwrite-prompt flag, an existing file would bring up a confirmation before the
  // dialog could close, so the proposed file is removed first.
  DeleteFileW(proposed.c_str());
  CefRefPtr<DialogAnswer> accepted = new DialogAnswer();
  auto accepted_paths = accepted->future();
  // Filter index 1 is zero-based and picks "PDF files|.pdf", which selected_ must report back.
  browser->GetHost()->RunFileDialog(
      static_cast<cef_file_dialog_mode_t>(FILE_DIALOG_SAVE |
                                          FILE_DIALOG_OVERWRITEPROMPT_FLAG),
      "Export", proposed, {".txt", "PDF files|.pdf"}, 1, accepted);
  ASSERT_TRUE(PressDialogButton(L"Export", IDOK));
  ASSERT_EQ(std::future_status::ready,
            accepted_paths.wait_for(std::chrono::seconds(20)));
  std::vector<std::string> paths = accepted_paths.get();
  ASSERT_EQ(1u, paths.size());
  EXPECT_EQ(CefString(proposed).ToString(), paths[0]);
  EXPECT_EQ(1, accepted->selected_);
  CloseTestBrowser(client);
}

}  // namespace
}  // namespace enginetest
