// A one-line text entry with the platform's editing, selection, clipboard
// and input methods.

#ifndef CEF_INCLUDE_VIEWS_CEF_TEXTFIELD_H_
#define CEF_INCLUDE_VIEWS_CEF_TEXTFIELD_H_

#include "include/views/cef_textfield_delegate.h"
#include "include/views/cef_view.h"

class CefTextfield : public CefView {
 public:
  static CefRefPtr<CefTextfield> CreateTextfield(
      CefRefPtr<CefTextfieldDelegate> delegate);

  virtual void SetPasswordInput(bool password_input) = 0;
  virtual bool IsPasswordInput() = 0;
  virtual void SetReadOnly(bool read_only) = 0;
  virtual bool IsReadOnly() = 0;

  virtual CefString GetText() = 0;
  // Replaces the text; the caret goes to the end and the selection is
  // cleared.
  virtual void SetText(const CefString& text) = 0;
  virtual void AppendText(const CefString& text) = 0;
  virtual void InsertOrReplaceText(const CefString& text) = 0;
  virtual bool HasSelection() = 0;
  virtual CefString GetSelectedText() = 0;
  virtual void SelectAll(bool reversed) = 0;
  virtual void ClearSelection() = 0;
  virtual CefRange GetSelectedRange() = 0;
  virtual void SelectRange(const CefRange& range) = 0;
  virtual size_t GetCursorPosition() = 0;

  virtual void SetTextColor(cef_color_t color) = 0;
  virtual cef_color_t GetTextColor() = 0;
  virtual void SetFontList(const CefString& font_list) = 0;
  virtual void SetPlaceholderText(const CefString& text) = 0;
  virtual CefString GetPlaceholderText() = 0;
  virtual void SetAccessibleName(const CefString& name) = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_TEXTFIELD_H_
