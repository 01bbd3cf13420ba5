#ifndef CEF_INCLUDE_CEF_LIFE_SPAN_HANDLER_H_
#define CEF_INCLUDE_CEF_LIFE_SPAN_HANDLER_H_

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/internal/cef_types_browser.h"

class CefClient;

// Creation and closing of browsers and popups. Called on the UI thread.
class CefLifeSpanHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_window_open_disposition_t WindowOpenDisposition;

  // A page opens a popup. |windowInfo|, |client|, |settings| and
  // |extra_info| may be changed for the new browser. Return true to cancel
  // the popup.
  virtual bool OnBeforePopup(CefRefPtr<CefBrowser> browser,
                             CefRefPtr<CefFrame> frame,
                             const CefString& target_url,
                             const CefString& target_frame_name,
                             WindowOpenDisposition target_disposition,
                             bool user_gesture,
                             const CefPopupFeatures& popupFeatures,
                             CefWindowInfo& windowInfo,
                             CefRefPtr<CefClient>& client,
                             CefBrowserSettings& settings,
                             CefRefPtr<CefDictionaryValue>& extra_info,
                             bool* no_javascript_access) {
    return false;
  }

  // The browser exists; first callback for a new browser.
  virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser) {}

  // The browser is about to close, after its page agreed (unload handlers).
  // Return false for the framework's default: a windowed browser's window
  // is destroyed and OnBeforeClose follows. Return true when the
  // application closes the top-level window itself.
  virtual bool DoClose(CefRefPtr<CefBrowser> browser) { return false; }

  // Last callback for a browser; release every reference to it here.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) {}
};

#endif  // CEF_INCLUDE_CEF_LIFE_SPAN_HANDLER_H_
