// The application's say over extensions loaded with
// CefRequestContext::LoadExtension. Called on the UI thread.
//
// This framework's browser engine cannot load extensions: every load ends in
// OnExtensionLoadFailed, so the other methods are never called. They are
// here so that an application written for extensions builds and runs.

#ifndef CEF_INCLUDE_CEF_EXTENSION_HANDLER_H_
#define CEF_INCLUDE_CEF_EXTENSION_HANDLER_H_

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_extension.h"
#include "include/cef_stream.h"

// Answers GetExtensionResource: the file's contents, or none.
class CefGetExtensionResourceCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(CefRefPtr<CefStreamReader> stream) = 0;
  virtual void Cancel() = 0;
};

class CefExtensionHandler : public virtual CefBaseRefCounted {
 public:
  // Loading failed; |result| says why.
  virtual void OnExtensionLoadFailed(cef_errorcode_t result) {}
  virtual void OnExtensionLoaded(CefRefPtr<CefExtension> extension) {}
  virtual void OnExtensionUnloaded(CefRefPtr<CefExtension> extension) {}

  // The extension's background page is about to get a browser; true
  // cancels it. |client| and |settings| may be changed.
  virtual bool OnBeforeBackgroundBrowser(CefRefPtr<CefExtension> extension,
                                         const CefString& url,
                                         CefRefPtr<CefClient>& client,
                                         CefBrowserSettings& settings) {
    return false;
  }

  // The extension opens a tab or window; true cancels it.
  virtual bool OnBeforeBrowser(CefRefPtr<CefExtension> extension,
                               CefRefPtr<CefBrowser> browser,
                               CefRefPtr<CefBrowser> active_browser,
                               int index,
                               const CefString& url,
                               bool active,
                               CefWindowInfo& windowInfo,
                               CefRefPtr<CefClient>& client,
                               CefBrowserSettings& settings) {
    return false;
  }

  // The browser the extension's "current tab" means; null for none.
  virtual CefRefPtr<CefBrowser> GetActiveBrowser(
      CefRefPtr<CefExtension> extension,
      CefRefPtr<CefBrowser> browser,
      bool include_incognito) {
    return nullptr;
  }

  // Whether the extension running in |browser| may reach |target_browser|.
  virtual bool CanAccessBrowser(CefRefPtr<CefExtension> extension,
                                CefRefPtr<CefBrowser> browser,
                                bool include_incognito,
                                CefRefPtr<CefBrowser> target_browser) {
    return true;
  }

  // Supplies a file of the extension; true when |callback| will answer.
  virtual bool GetExtensionResource(
      CefRefPtr<CefExtension> extension,
      CefRefPtr<CefBrowser> browser,
      const CefString& file,
      CefRefPtr<CefGetExtensionResourceCallback> callback) {
    return false;
  }
};

#endif  // CEF_INCLUDE_CEF_EXTENSION_HANDLER_H_
