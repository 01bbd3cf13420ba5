// A button with a text and, optionally, an image per state. The text may
// carry a mnemonic ("&Back"); "&&" is a literal '&'.

#ifndef CEF_INCLUDE_VIEWS_CEF_LABEL_BUTTON_H_
#define CEF_INCLUDE_VIEWS_CEF_LABEL_BUTTON_H_

#include "include/cef_image.h"
#include "include/views/cef_button.h"

class CefMenuButton;

class CefLabelButton : public CefButton {
 public:
  static CefRefPtr<CefLabelButton> CreateLabelButton(
      CefRefPtr<CefButtonDelegate> delegate,
      const CefString& text);

  virtual CefRefPtr<CefMenuButton> AsMenuButton() = 0;

  virtual void SetText(const CefString& text) = 0;
  virtual CefString GetText() = 0;
  // A state without an image of its own shows the normal state's. Null
  // removes the state's image.
  virtual void SetImage(cef_button_state_t button_state,
                        CefRefPtr<CefImage> image) = 0;
  virtual CefRefPtr<CefImage> GetImage(cef_button_state_t button_state) = 0;
  virtual void SetTextColor(cef_button_state_t for_state,
                            cef_color_t color) = 0;
  // The text colour of the normal, hovered and pressed states at once.
  virtual void SetEnabledTextColors(cef_color_t color) = 0;
  // "<family>[, <family>...], [<style>...] <size>px", e.g. "Arial, 14px".
  virtual void SetFontList(const CefString& font_list) = 0;
  virtual void SetHorizontalAlignment(cef_horizontal_alignment_t alignment) = 0;
  // Bounds on the preferred size; an empty size is no bound.
  virtual void SetMinimumSize(const CefSize& size) = 0;
  virtual void SetMaximumSize(const CefSize& size) = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_LABEL_BUTTON_H_
