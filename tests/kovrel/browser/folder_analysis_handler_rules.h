#ifndef KOVREL_BROWSER_FOLDER_ANALYSIS_HANDLER_RULES_H_
#define KOVREL_BROWSER_FOLDER_ANALYSIS_HANDLER_RULES_H_

#include <string>
#include <vector>

#include "include/cef_base.h"
#include "include/cef_command_line.h"

// The decisions of the folder analysis handler, kept apart from the
// framework and shell calls that act on them.
namespace client {
namespace folder_analysis {

// Turns a path as the analysis pages send it (node names joined with two
// backslashes, the first of them the chosen folder, which may already end
// in a backslash) into a normal path.
std::string CollapsePageSeparators(const std::string& page_path);

// Whether |path| may reach the file manager's command line: an absolute
// drive path ("X:\...") or UNC path ("\\server\..."), with no double quote
// and no control character that could end the quoted argument or smuggle
// in another switch.
bool IsSafeExplorerPath(const std::string& path);

// Parameters for explorer.exe that select |path| (UTF-8) in a new window:
// /select,"<path>", the path quoted as one argument.
std::wstring ExplorerSelectParameters(const std::string& path);

// The integers of a position request: the text after the 20-character
// prefix ("WindowTest.Position" and one separator), read one after another,
// a comma directly after each one skipped, stopping at the first text that
// is not an integer.
std::vector<int> ParsePositionValues(const std::string& request);

// Fits |window| (relative to the work area's origin) into |work_area|:
// moved onto it, at least 100 x 100, at most the work area's size.
CefRect FitToWorkArea(const CefRect& work_area, const CefRect& window);

// Remembered between the folder pickers of one handler.
struct FolderDialogChoices {
  // A cef_file_dialog_mode_t; the handler only ever uses folder mode.
  int mode = 0;
  int last_selected_filter = 0;
  // Default path of the next picker: the last choice with a trailing
  // backslash.
  std::wstring last_file;
};

// Folder mode of the picker.
const int kOpenFolderMode = 2;

// Applies the outcome of a picker to |choices| and to selected_folder, and
// returns the query's answer: the chosen paths as UTF-8 joined with "|",
// empty when the user cancelled.
std::string ApplyDialogResult(FolderDialogChoices& choices,
                              int selected_filter,
                              const std::vector<CefString>& paths);

// The folder named by the first non-switch argument of |command_line|, made
// absolute, as UTF-8 and without trailing backslashes (a drive root keeps
// its one). Empty when there is no such argument or it names no existing
// folder, which is logged.
std::string StartupFolder(CefRefPtr<CefCommandLine> command_line);

}  // namespace folder_analysis
}  // namespace client

#endif  // KOVREL_BROWSER_FOLDER_ANALYSIS_HANDLER_RULES_H_
