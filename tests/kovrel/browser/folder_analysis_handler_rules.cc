/*
 * Pure rules behind the folder analysis handler: turning page paths into file paths, vetting and
 * quoting paths for the file manager, reading window positions, fitting windows, recording picker
 * results and resolving the command-line folder. Each function depends on its arguments alone,
 * except two. ApplyDialogResult also writes the shared selected_folder. StartupFolder asks the
 * file system whether the folder exists.
 */
#include "tests/kovrel/browser/folder_analysis_handler_rules.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "include/base/cef_logging.h"
#include "tests/kovrel/browser/folder_analysis_state.h"

namespace client {
namespace folder_analysis {

namespace {

// Replaces each |from| by |to|, left to right, resuming after each
// replacement.
std::string ReplaceAll(const std::string& text,
                       const std::string& from,
                       const std::string& to) {
  // Copies the unmatched stretch before each match, then |to|; matches never overlap, so "aaa"
  // with |from| "aa" keeps its last character.
  std::string result;
  size_t pos = 0;
  while (true) {
    const size_t found = text.find(from, pos);
    if (found == std::string::npos)
      break;
    result.append(text, pos, found - pos);
    result += to;
    pos = found + from.size();
  }
  result.append(text, pos, std::string::npos);
  return result;
}

}  // namespace

// Worked example: a root "C:\" joined to "Users" gives C:, three backslashes, Users; the first
// pass makes that two and the second one, giving "C:\Users". Collapsing pairs alone would leave
// two backslashes, because the third does not form a pair.
std::string CollapsePageSeparators(const std::string& page_path) {
  // Three in a row come from a root that already ends in a backslash.
  return ReplaceAll(ReplaceAll(page_path, "\\\\\\", "\\\\"), "\\\\", "\\");
}

bool IsSafeExplorerPath(const std::string& path) {
  for (char c : path) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || byte < 0x20 || byte == 0x7F)
      return false;
  }
  // Only the first character's class is tested: "C:\x" passes, while "C:x", a relative "x\y" and
  // "\\\x" fail.
  const bool drive_path = path.size() >= 3 &&
                          std::isalpha(static_cast<unsigned char>(path[0])) &&
                          path[1] == ':' && path[2] == '\\';
  const bool unc_path =
      path.size() >= 3 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\';
  return drive_path || unc_path;
}

std::wstring ExplorerSelectParameters(const std::string& path) {
  return L"/select,\"" + CefString(path).ToWString() + L"\"";
}

std::vector<int> ParsePositionValues(const std::string& request) {
  std::vector<int> values;
  const size_t kPrefixLength = 20;
  if (request.size() <= kPrefixLength)
    return values;
  // Example: "WindowTest.Position:10,20,300,200" yields 10, 20, 300, 200; a request of 20
  // characters or fewer yields nothing.
  std::istringstream stream(request.substr(kPrefixLength));
  int value;
  while (stream >> value) {
    values.push_back(value);
    if (stream.peek() == ',')
      stream.get();
  }
  return values;
}

CefRect FitToWorkArea(const CefRect& work_area, const CefRect& window) {
  CefRect r = window;
  r.x += work_area.x;
  r.y += work_area.y;
  r.x = std::max(r.x, work_area.x);
  r.y = std::max(r.y, work_area.y);
  r.width = r.width < 100 ? 100 : std::min(r.width, work_area.width);
  r.height = r.height < 100 ? 100 : std::min(r.height, work_area.height);
  // Worked example: work area at (0,40) sized 1920x1000, window (1900,10) 300x50. It is offset to
  // (1900,50) and its height raised to 100. Then x is pulled back to 1620 so the right edge meets
  // the work area's.
  if (r.x + r.width >= work_area.x + work_area.width)
    r.x = work_area.x + work_area.width - r.width;
  if (r.y + r.height >= work_area.y + work_area.height)
    r.y = work_area.y + work_area.height - r.height;
  return r;
}

std::string ApplyDialogResult(FolderDialogChoices& choices,
                              int selected_filter,
                              const std::vector<CefString>& paths) {
  // In folder mode the filter index is left unchanged and only the first path is remembered; on
  // cancel, |choices| and selected_folder stay as they were.
  const bool folder_mode = choices.mode == kOpenFolderMode;
  if (!paths.empty()) {
    if (!folder_mode)
      choices.last_selected_filter = selected_filter;
    choices.last_file = paths[0].ToWString();
    if (folder_mode && !choices.last_file.empty() &&
        choices.last_file.back() != L'\\') {
      choices.last_file += L'\\';
    }
    if (folder_mode)
      selected_folder = paths[0].ToString();
  }

  std::string response;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i > 0)
      response += "|";
    response += paths[i].ToString();
  }
  return response;
}

std::string StartupFolder(CefRefPtr<CefCommandLine> command_line) {
  std::vector<CefString> arguments;
  command_line->GetArguments(arguments);
  if (arguments.empty() || arguments[0].empty())
    return std::string();
  const std::wstring given = arguments[0].ToWString();

  // Asked with a zero buffer, GetFullPathNameW returns the size needed including the terminator;
  // the second call returns the length without it, which the resize below trims to.
  const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  const DWORD length =
      size ? GetFullPathNameW(given.c_str(), size, &full[0], nullptr) : 0;
  const DWORD attributes =
      length ? GetFileAttributesW(full.c_str()) : INVALID_FILE_ATTRIBUTES;
  // A failure to resolve the path or read its attributes ends here, as does a path naming a file.
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    LOG(ERROR) << "The folder given on the command line does not exist: "
               << arguments[0].ToString();
    return std::string();
  }
  full.resize(length);
  // The folder picker never ends a folder in a backslash except a drive
  // root; the data scripts expect the same form.
  while (full.size() > 3 && full.back() == L'\\')
    full.pop_back();
  return CefString(full).ToString();
}

}  // namespace folder_analysis
}  // namespace client
