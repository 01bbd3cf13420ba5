#ifndef CEF_INCLUDE_CEF_SCHEME_H_
#define CEF_INCLUDE_CEF_SCHEME_H_

#include "include/cef_base.h"
#include "include/cef_request.h"
#include "include/cef_resource_handler.h"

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

class CefBrowser;
class CefFrame;

// Makes a resource handler for each request of a registered scheme. Called
// on the framework's IO thread.
class CefSchemeHandlerFactory : public virtual CefBaseRefCounted {
 public:
  // Returns the handler for |request|, or null to let the request fail.
  // |browser| and |frame| are null for requests that no browser made.
  // |request| is read-only.
  virtual CefRefPtr<CefResourceHandler> Create(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      const CefString& scheme_name,
      CefRefPtr<CefRequest> request) = 0;
};

// Registers |factory| for |scheme_name| and, for standard schemes, the host
// |domain_name|; an empty domain covers every host, and a factory for the
// exact host is preferred. Registering again replaces the factory; a null
// factory removes it. Returns false when |scheme_name| is empty. Safe on any
// thread.
bool CefRegisterSchemeHandlerFactory(
    const CefString& scheme_name,
    const CefString& domain_name,
    CefRefPtr<CefSchemeHandlerFactory> factory);

// Removes every registered factory.
bool CefClearSchemeHandlerFactories();

#endif  // CEF_INCLUDE_CEF_SCHEME_H_
