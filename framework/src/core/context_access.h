#ifndef FRAMEWORK_SRC_CORE_CONTEXT_ACCESS_H_
#define FRAMEWORK_SRC_CORE_CONTEXT_ACCESS_H_

#include "core/context.h"
#include "include/base/cef_logging.h"
#include "include/cef_scheme.h"

namespace cef_core {

// Lifecycle of the context; only CefInitialize and CefShutdown use it.
class ContextAccess {
 public:
  static Context* Create(const CefMainArgs& args,
                         const CefSettings& settings,
                         CefRefPtr<CefApp> app,
                         CefRefPtr<CefCommandLine> command_line);
  static void Install(Context* context);
  static void Destroy();
};

// The registrar handed to CefApp::OnRegisterCustomSchemes; adds to the
// process-wide scheme list.
class SchemeRegistrarImpl : public CefSchemeRegistrar {
 public:
  bool AddCustomScheme(const CefString& scheme_name, int options) override;
};

// Forgets the registered schemes (before registering them again).
void ClearCustomSchemes();

}  // namespace cef_core

#endif  // FRAMEWORK_SRC_CORE_CONTEXT_ACCESS_H_
