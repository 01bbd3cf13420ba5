// The Windows common item dialogs behind CefBrowserHost::RunFileDialog.

#ifndef KOVREL_FRAMEWORK_ENGINE_FILE_DIALOG_WIN_H_
#define KOVREL_FRAMEWORK_ENGINE_FILE_DIALOG_WIN_H_

#include <windows.h>

#include <string>
#include <vector>

#include "include/internal/cef_types_browser.h"

namespace engine {

struct FileDialogResult {
  std::vector<std::wstring> paths;  // empty when cancelled
  int selected_filter = 0;          // index into the accept filters
  std::string error;                // set when no dialog could be shown
};

// Shows the dialog modally on the calling thread. |filters| are the
// framework's accept filters (".ext" or "Description|.a;.b"); MIME types
// are not offered.
FileDialogResult RunFileDialogModal(HWND owner,
                                    cef_file_dialog_mode_t mode,
                                    const std::wstring& title,
                                    const std::wstring& default_path,
                                    const std::vector<std::wstring>& filters,
                                    int selected_filter);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_FILE_DIALOG_WIN_H_
