// Answer of CefBrowserHost::PrintToPDF.

#ifndef CEF_INCLUDE_CEF_PDF_PRINT_CALLBACK_H_
#define CEF_INCLUDE_CEF_PDF_PRINT_CALLBACK_H_

#include "include/cef_base.h"

// Called on the UI thread once the file has been written (|ok|) or the
// print failed.
class CefPdfPrintCallback : public virtual CefBaseRefCounted {
 public:
  virtual void OnPdfPrintFinished(const CefString& path, bool ok) = 0;
};

#endif  // CEF_INCLUDE_CEF_PDF_PRINT_CALLBACK_H_
