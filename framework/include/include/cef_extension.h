// A browser extension loaded into a request context. Browsers that host an
// extension's pages report it through CefBrowserHost::GetExtension.

#ifndef CEF_INCLUDE_CEF_EXTENSION_H_
#define CEF_INCLUDE_CEF_EXTENSION_H_

#include "include/cef_base.h"
#include "include/cef_values.h"

class CefRequestContext;

class CefExtension : public virtual CefBaseRefCounted {
 public:
  // Unique for the extension's lifetime.
  virtual CefString GetIdentifier() = 0;
  // The folder or built-in name it was loaded from.
  virtual CefString GetPath() = 0;
  // The parsed manifest.json.
  virtual CefRefPtr<CefDictionaryValue> GetManifest() = 0;
  virtual bool IsSame(CefRefPtr<CefExtension> that) = 0;
  virtual CefRefPtr<CefRequestContext> GetLoaderContext() = 0;
  virtual bool IsLoaded() = 0;
  virtual void Unload() = 0;
};

#endif  // CEF_INCLUDE_CEF_EXTENSION_H_
