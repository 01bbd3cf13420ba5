#include "tests/kovrel/browser/main_context_impl.h"

#include <direct.h>
#include <shlobj.h>
#include <windows.h>

namespace client {

namespace {

std::string WideToUtf8(const std::wstring& wide) {
  if (wide.empty())
    return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                                       static_cast<int>(wide.size()), nullptr,
                                       0, nullptr, nullptr);
  std::string utf8(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                      &utf8[0], size, nullptr, nullptr);
  return utf8;
}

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
  return WideToUtf8(documents) + "\\" + SafeFileName(file_name);
}

std::string MainContextImpl::GetAppWorkingDirectory() {
  // The wide query, so that a directory name outside the ANSI code page
  // still comes back intact as UTF-8.
  wchar_t working_dir[MAX_PATH];
  if (!_wgetcwd(working_dir, MAX_PATH))
    return std::string();
  return WideToUtf8(working_dir) + "\\";
}

}  // namespace client
