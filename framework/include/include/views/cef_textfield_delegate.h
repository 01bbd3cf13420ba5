#ifndef CEF_INCLUDE_VIEWS_CEF_TEXTFIELD_DELEGATE_H_
#define CEF_INCLUDE_VIEWS_CEF_TEXTFIELD_DELEGATE_H_

#include "include/internal/cef_types_browser.h"
#include "include/views/cef_view_delegate.h"

class CefTextfield;

class CefTextfieldDelegate : public CefViewDelegate {
 public:
  // A key reached the field, before its own editing. True when handled:
  // the field does not see it.
  virtual bool OnKeyEvent(CefRefPtr<CefTextfield> textfield,
                          const CefKeyEvent& event) {
    return false;
  }
  // The user changed the text or the selection.
  virtual void OnAfterUserAction(CefRefPtr<CefTextfield> textfield) {}
};

#endif  // CEF_INCLUDE_VIEWS_CEF_TEXTFIELD_DELEGATE_H_
