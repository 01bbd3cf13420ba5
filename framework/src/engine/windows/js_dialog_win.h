// The framework's own JavaScript dialogs, shown when the application
// installs no dialog handler or leaves a dialog to the framework.

#ifndef KOVREL_FRAMEWORK_ENGINE_JS_DIALOG_WIN_H_
#define KOVREL_FRAMEWORK_ENGINE_JS_DIALOG_WIN_H_

#include <windows.h>

#include <string>

#include "include/cef_jsdialog_handler.h"

namespace engine {

struct JsDialogAnswer {
  bool accepted = false;
  std::wstring text;  // what the user typed, for a prompt
};

// Shows the dialog modally on the calling thread: a message box for alert
// and confirm, a small window with a text field for prompt.
JsDialogAnswer RunJsDialogModal(HWND owner,
                                cef_jsdialog_type_t type,
                                const std::wstring& title,
                                const std::wstring& message,
                                const std::wstring& default_prompt);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_JS_DIALOG_WIN_H_
