#ifndef CEF_INCLUDE_CEF_SCHEME_H_
#define CEF_INCLUDE_CEF_SCHEME_H_

#include "include/cef_base.h"

// How the engine treats a custom scheme registered through
// CefApp::OnRegisterCustomSchemes. Values combine as bit flags.
typedef enum {
  CEF_SCHEME_OPTION_NONE = 0,
  // URLs have an authority and a path ("scheme://host/path") and resolve
  // relative URLs like http.
  CEF_SCHEME_OPTION_STANDARD = 1 << 0,
  // Treated like file: pages of other schemes may not load it.
  CEF_SCHEME_OPTION_LOCAL = 1 << 1,
  // Only pages of the same scheme may display or link to it.
  CEF_SCHEME_OPTION_DISPLAY_ISOLATED = 1 << 2,
  // Treated like https (no mixed-content warnings).
  CEF_SCHEME_OPTION_SECURE = 1 << 3,
  // Cross-origin requests with CORS are allowed.
  CEF_SCHEME_OPTION_CORS_ENABLED = 1 << 4,
  // Content-Security-Policy checks are skipped for it.
  CEF_SCHEME_OPTION_CSP_BYPASSING = 1 << 5,
  // The page's fetch() may request it.
  CEF_SCHEME_OPTION_FETCH_ENABLED = 1 << 6,
} cef_scheme_options_t;

// Collects the custom schemes of a process. Only valid during
// CefApp::OnRegisterCustomSchemes; the framework owns it.
class CefSchemeRegistrar : public CefBaseScoped {
 public:
  // Registers |scheme_name| (lower-case ASCII) with |options|
  // (cef_scheme_options_t flags). Returns false when the name is empty,
  // invalid, one of the engine's own schemes, or already registered.
  virtual bool AddCustomScheme(const CefString& scheme_name, int options) = 0;
};

// ---------------------------------------------------------------------------
// Scheme handler factories (CefSchemeHandlerFactory,
// CefRegisterSchemeHandlerFactory, CefClearSchemeHandlerFactories) are
// declared below this line by the resource-loading side of the framework.
// ---------------------------------------------------------------------------

#endif  // CEF_INCLUDE_CEF_SCHEME_H_
