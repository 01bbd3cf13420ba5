#ifndef CEF_INCLUDE_VIEWS_CEF_BUTTON_DELEGATE_H_
#define CEF_INCLUDE_VIEWS_CEF_BUTTON_DELEGATE_H_

#include "include/views/cef_view_delegate.h"

class CefButton;

// Told of presses and state changes of a button. UI thread.
class CefButtonDelegate : public CefViewDelegate {
 public:
  // A click (released over the button), Space or Enter while focused, or a
  // mnemonic.
  virtual void OnButtonPressed(CefRefPtr<CefButton> button) = 0;
  virtual void OnButtonStateChanged(CefRefPtr<CefButton> button) {}
};

#endif  // CEF_INCLUDE_VIEWS_CEF_BUTTON_DELEGATE_H_
