// Reading a file through the Windows file API, so that wide (UTF-16) paths
// work whatever the process's code page.

#ifndef CEF_SRC_STREAMS_FILE_READ_HANDLER_WIN_H_
#define CEF_SRC_STREAMS_FILE_READ_HANDLER_WIN_H_

#include <string>

#include "include/cef_stream.h"

namespace cef_streams {

// A handler over the regular file at |path|, opened for shared reading;
// null when it cannot be opened or is a directory.
CefRefPtr<CefReadHandler> OpenFileReadHandler(const std::wstring& path);

}  // namespace cef_streams

#endif  // CEF_SRC_STREAMS_FILE_READ_HANDLER_WIN_H_
