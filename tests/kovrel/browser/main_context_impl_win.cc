#include "tests/kovrel/browser/main_context_impl.h"

#include <direct.h>
#include <shlobj.h>
#include <windows.h>

#include "include/internal/cef_string.h"

namespace client {

namespace {

// The suggested name of a download comes from the server. Only its last
// component is kept, so that a name such as "..\..\x.exe" or "C:\x.exe"
// cannot place the file outside the documents folder.
std::string SafeFileName(const std::string& file_name) {
  const size_t last_separator = file_name.find_last_of("\\/:");
  std::string name = last_separator == std::string::npos
                         ? file_name
                         : file_name.substr(last_separator + 1);
  if (name == "." || name == "..")
    return std::string();
  return name;
}

}  // namespace

std::string MainContextImpl::GetDownloadPath(const std::string& file_name) {
  wchar_t documents[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE,
                              nullptr, 0, documents))) {
    return std::string();
  }
  return CefString(documents).ToString() + "\\" + SafeFileName(file_name);
}

std::string MainContextImpl::GetAppWorkingDirectory() {
  // The wide query, so that a directory name outside the ANSI code page
  // still comes back intact as UTF-8.
  wchar_t working_dir[MAX_PATH];
  if (!_wgetcwd(working_dir, MAX_PATH))
    return std::string();
  return CefString(working_dir).ToString() + "\\";
}

}  // namespace client
