// A view that can be pressed. Its state follows the mouse and keyboard:
// hovered while the pointer is over it, pressed while held down, disabled
// while not enabled. Hover is shown by a plain highlight of the button's
// background (no ink animation).

#ifndef CEF_INCLUDE_VIEWS_CEF_BUTTON_H_
#define CEF_INCLUDE_VIEWS_CEF_BUTTON_H_

#include "include/views/cef_button_delegate.h"
#include "include/views/cef_view.h"

class CefLabelButton;

class CefButton : public CefView {
 public:
  virtual CefRefPtr<CefLabelButton> AsLabelButton() = 0;

  virtual void SetState(cef_button_state_t state) = 0;
  virtual cef_button_state_t GetState() = 0;
  // With ink drop on, hover and press are highlighted; off, only the
  // colours of the state change.
  virtual void SetInkDropEnabled(bool enabled) = 0;
  virtual void SetTooltipText(const CefString& tooltip_text) = 0;
  // The name assistive software reads (default: the label's text).
  virtual void SetAccessibleName(const CefString& name) = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_BUTTON_H_
