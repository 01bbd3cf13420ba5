#ifndef CEF_INCLUDE_CEF_FILE_UTIL_H_
#define CEF_INCLUDE_CEF_FILE_UTIL_H_

#include "include/cef_base.h"

// Loads a certificate revocation list file to be used for the engine's
// certificate checks. A missing or unreadable file is logged and ignored.
void CefLoadCRLSetsFile(const CefString& path);

#endif  // CEF_INCLUDE_CEF_FILE_UTIL_H_
