#ifndef CEF_INCLUDE_CEF_PRINT_HANDLER_H_
#define CEF_INCLUDE_CEF_PRINT_HANDLER_H_

#include "include/cef_base.h"

// Printing through the platform's print dialogs. On Windows the framework
// prints by itself, so applications return none from
// CefBrowserProcessHandler::GetPrintHandler.
class CefPrintHandler : public virtual CefBaseRefCounted {
 public:
  // Printing is about to start.
  virtual void OnPrintStart() {}
};

#endif  // CEF_INCLUDE_CEF_PRINT_HANDLER_H_
