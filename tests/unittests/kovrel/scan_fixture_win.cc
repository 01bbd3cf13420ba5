/*
 * Builds throwaway folder trees on disk for scan tests. Under Wine it also reaches the Linux side
 * of the same files through Wine's exports and /bin/sh. The constructor makes a unique base folder
 * holding two subfolders: tree, the root that Path, AddFolder and AddFile work under, and work,
 * where RunShell writes its script, log and status. The destructor removes it all again. Paths are
 * kept as UTF-8 and widened with the long-path prefix for each call; build failures are ignored
 * silently, and only RunShell reports an outcome, as -1 or an exit status.
 */
#include "tests/unittests/kovrel/scan_fixture_win.h"

#include <winioctl.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kovrel_test {

namespace {

using UnixNameFunction = char*(CDECL*)(const wchar_t*);
using DosNameFunction = wchar_t*(CDECL*)(const char*);

// Wine exports these helpers from kernel32. On Windows the lookup returns null, and callers then
// give empty results.
FARPROC WineFunction(const char* name) {
  return GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name);
}

std::wstring LongForm(const std::wstring& path) {
  return L"\\\\?\\" + path;
}

// Removes a tree without following folder links.
void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  HANDLE listing = FindFirstFileW((LongForm(path) + L"\\*").c_str(), &entry);
  if (listing != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..")
        continue;
      std::wstring child = path + L"\\" + name;
      // Clears read-only and similar attributes, which would otherwise make the delete fail.
      SetFileAttributesW(LongForm(child).c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveTree(child);
      } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(LongForm(child).c_str());
      } else {
        DeleteFileW(LongForm(child).c_str());
      }
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
  }
  // Runs even when the listing failed, so an empty or missing folder is handled the same way.
  RemoveDirectoryW(LongForm(path).c_str());
}

// Wraps text in single quotes, turning each embedded quote into '\'' (close, escaped quote,
// reopen). For example, it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
  // Empty input returns early because the conversion call treats a zero length as failure.
  if (utf8.empty())
    return std::wstring();
  // The first call only measures the result length; the second call fills the buffer.
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                   static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), length);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty())
    return std::string();
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                                   static_cast<int>(wide.size()), nullptr, 0,
                                   nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                      utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string UnixPath(const std::wstring& windows_path) {
  auto function = reinterpret_cast<UnixNameFunction>(
      WineFunction("wine_get_unix_file_name"));
  if (!function)
    return std::string();
  // Wine allocates the result on the process heap, so it is copied here and then freed.
  char* name = function(windows_path.c_str());
  if (!name)
    return std::string();
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

std::wstring WindowsPath(const std::string& unix_path) {
  auto function =
      reinterpret_cast<DosNameFunction>(WineFunction("wine_get_dos_file_name"));
  if (!function)
    return std::wstring();
  wchar_t* name = function(unix_path.c_str());
  if (!name)
    return std::wstring();
  std::wstring result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

bool ScanFixture::UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") !=
         nullptr;
}

ScanFixture::ScanFixture() {
  // Process id, a per-process serial number and the tick count together keep names apart, both
  // between fixtures in one process and between processes.
  static std::atomic<int> serial{0};
  wchar_t temp[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  std::wstring folder(temp, length);
  // GetTempPathW ends with a backslash. It is dropped here so that each join adds exactly one.
  if (!folder.empty() && folder.back() == L'\\')
    folder.pop_back();
  base_ = folder + L"\\kovrel-scan-" + std::to_wstring(GetCurrentProcessId()) +
          L"-" + std::to_wstring(serial++) + L"-" +
          std::to_wstring(GetTickCount64());
  // Removes anything left over under the same name before creating the folders.
  RemoveTree(base_);
  CreateDirectoryW(base_.c_str(), nullptr);
  CreateDirectoryW((base_ + L"\\tree").c_str(), nullptr);
  CreateDirectoryW((base_ + L"\\work").c_str(), nullptr);
  root_ = Utf8(base_ + L"\\tree");
}

ScanFixture::~ScanFixture() {
  // Entries made from the Linux side may have names that Windows calls
  // cannot address; let the shell remove those first.
  if (UnderWine()) {
    // Empty when the Linux path is unknown; in that case only the Windows-side removal below runs.
    std::string base = UnixPath(base_);
    if (!base.empty()) {
      // chmod first restores any permissions a test took away, so rm can enter every folder.
      // Errors are silenced and the status is ignored.
      RunShell("chmod -R u+rwx " + ShellQuote(base + "/tree") +
               " 2>/dev/null; rm -rf " + ShellQuote(base + "/tree"));
    }
  }
  RemoveTree(base_);
}

std::string ScanFixture::Path(const std::string& relative) const {
  // An empty relative path gives the root itself.
  return relative.empty() ? root_ : root_ + "\\" + relative;
}

void ScanFixture::AddFolder(const std::string& relative) {
  std::wstring path = LongForm(Wide(Path(relative)));
  // Parents first, so that one call makes a whole chain.
  size_t start = LongForm(Wide(root_)).size() + 1;
  for (size_t at = path.find(L'\\', start); at != std::wstring::npos;
       at = path.find(L'\\', at + 1)) {
    CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryW(path.c_str(), nullptr);
}

void ScanFixture::AddFile(const std::string& relative, uint64_t size) {
  size_t slash = relative.rfind('\\');
  if (slash != std::string::npos)
    AddFolder(relative.substr(0, slash));
  HANDLE file =
      CreateFileW(LongForm(Wide(Path(relative))).c_str(), GENERIC_WRITE, 0,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return;
  // Files above 1 MiB (1048576 bytes) are made sparse, so extending them below takes no disk
  // blocks.
  if (size > (1u << 20)) {
    DWORD ignored = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored,
                    nullptr);
  }
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // Seeking to size and setting the end there gives a file of exactly size zero bytes, without
  // writing any data.
  SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
  SetEndOfFile(file);
  CloseHandle(file);
}

std::string ScanFixture::UnixRoot() const {
  return UnixPath(Wide(root_));
}

int ScanFixture::RunShell(const std::string& script) const {
  std::string root = UnixRoot();
  std::string work = UnixPath(base_ + L"\\work");
  // Outside Wine, or when either Linux path is unknown, nothing is run.
  if (!UnderWine() || root.empty() || work.empty())
    return -1;
  std::wstring status_file = base_ + L"\\work\\status";
  // A status file left from an earlier call would otherwise end the wait at once.
  DeleteFileW(status_file.c_str());

  // Wine starts Linux programs detached, so completion is signalled through
  // a file that appears only once the script is over.
  {
    std::ofstream out((base_ + L"\\work\\run.sh").c_str(), std::ios::binary);
    // The status is written to status.part and then renamed, so the status file only ever appears
    // complete. The subshell's output goes to log for the failure report.
    out << "cd " << ShellQuote(root) << " || exit 1\n"
        << "( " << script << "\n) >" << ShellQuote(work + "/log") << " 2>&1\n"
        << "echo $? >" << ShellQuote(work + "/status.part") << "\n"
        << "mv " << ShellQuote(work + "/status.part") << " "
        << ShellQuote(work + "/status") << "\n";
  }
  // Z: is Wine's default drive for the Linux root, so this runs /bin/sh. The script path is passed
  // in Linux form.
  std::wstring command = L"Z:\\bin\\sh \"" + Wide(work) + L"/run.sh\"";
  STARTUPINFOW startup = {sizeof(startup)};
  PROCESS_INFORMATION process;
  if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE,
                      0, nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  // Polls every 5 ms for up to 60 seconds. On timeout it returns -1; the process handles are
  // already closed, and the script is not stopped.
  ULONGLONG deadline = GetTickCount64() + 60000;
  while (GetFileAttributesW(status_file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount64() > deadline)
      return -1;
    Sleep(5);
  }
  std::ifstream in(status_file.c_str());
  // Stays -1 if the status file cannot be read.
  int status = -1;
  in >> status;
  if (status != 0) {
    std::ifstream log((base_ + L"\\work\\log").c_str());
    std::stringstream text;
    text << log.rdbuf();
    std::fprintf(stderr, "shell step failed (%d): %s\n", status,
                 text.str().c_str());
  }
  return status;
}

}  // namespace kovrel_test
