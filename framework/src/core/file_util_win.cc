#include <windows.h>

#include "include/base/cef_logging.h"
#include "include/cef_file_util.h"

void CefLoadCRLSetsFile(const CefString& path) {
  if (path.empty()) {
    LOG(ERROR) << "CefLoadCRLSetsFile: no file given";
    return;
  }
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    LOG(ERROR) << "Certificate revocation list \"" << path
               << "\" cannot be read (" << ::GetLastError() << ")";
    return;
  }
  // The engine runs outside this process and keeps its own revocation data;
  // say so rather than pretend the list is in force.
  LOG(WARNING) << "Certificate revocation list \"" << path
               << "\" found but not applied: the browser engine uses its own "
                  "revocation data";
}
