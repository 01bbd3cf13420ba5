#ifndef CEF_INCLUDE_CEF_WEB_PLUGIN_H_
#define CEF_INCLUDE_CEF_WEB_PLUGIN_H_

#include "include/cef_base.h"

// A plug-in known to the browser engine.
class CefWebPluginInfo : public virtual CefBaseRefCounted {
 public:
  virtual CefString GetName() = 0;
  virtual CefString GetPath() = 0;
  virtual CefString GetVersion() = 0;
  virtual CefString GetDescription() = 0;
};

// Sees the installed plug-ins one by one, on the UI thread.
class CefWebPluginInfoVisitor : public virtual CefBaseRefCounted {
 public:
  // |count| is the 0-based index of |info| among |total|. Return false to
  // stop.
  virtual bool Visit(CefRefPtr<CefWebPluginInfo> info,
                     int count,
                     int total) = 0;
};

// Shows every installed plug-in to |visitor|. This browser engine has no
// plug-ins (PDF is shown by the engine itself), so the visitor is never
// called; it is released on the UI thread.
void CefVisitWebPluginInfo(CefRefPtr<CefWebPluginInfoVisitor> visitor);

// Told the outcome of CefRegisterWidevineCdm, on the UI thread.
class CefRegisterCdmCallback : public virtual CefBaseRefCounted {
 public:
  // |result| is CEF_CDM_REGISTRATION_ERROR_NONE on success; otherwise
  // |error_message| says why.
  virtual void OnCdmRegistrationComplete(cef_cdm_registration_error_t result,
                                         const CefString& error_message) = 0;
};

// Registers the Widevine content decryption module found in |path|. The
// outcome goes to |callback| (when given) and to the log.
void CefRegisterWidevineCdm(const CefString& path,
                            CefRefPtr<CefRegisterCdmCallback> callback);

#endif  // CEF_INCLUDE_CEF_WEB_PLUGIN_H_
