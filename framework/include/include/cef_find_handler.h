/*
 * Declares the callback through which an application receives the results of a search in a page;
 * its only method has an empty default, so overriding it is optional.
 */
#ifndef CEF_INCLUDE_CEF_FIND_HANDLER_H_
#define CEF_INCLUDE_CEF_FIND_HANDLER_H_

#include "include/cef_base.h"

class CefBrowser;

// Results of CefBrowserHost::Find. Called on the UI thread.
class CefFindHandler : public virtual CefBaseRefCounted {
 public:
  // The empty body ignores every result, so a handler that needs no find results can leave this
  // method alone.
  virtual void OnFindResult(CefRefPtr<CefBrowser> browser,
                            int identifier,
                            int count,
                            const CefRect& selectionRect,
                            int activeMatchOrdinal,
                            bool finalUpdate) {}
};

#endif  // CEF_INCLUDE_CEF_FIND_HANDLER_H_
