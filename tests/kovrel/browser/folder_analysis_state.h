#ifndef KOVREL_BROWSER_FOLDER_ANALYSIS_STATE_H_
#define KOVREL_BROWSER_FOLDER_ANALYSIS_STATE_H_

#include <windows.h>

#include <atomic>
#include <string>

namespace client {

// The folder the user chose last, as UTF-8 without an added trailing
// backslash. Empty until the first choice; written on the UI thread when the
// folder picker closes and copied by each data-script generation as it
// starts.
extern std::string selected_folder;

// Window whose title shows the progress of a running folder walk; null until
// the native root window applies its first page title. Atomic because the
// walks read it on the resource thread while the UI thread may replace it.
extern std::atomic<HWND> title_window;

}  // namespace client

#endif  // KOVREL_BROWSER_FOLDER_ANALYSIS_STATE_H_
