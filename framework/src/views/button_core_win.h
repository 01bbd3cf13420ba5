// Label and menu buttons: a native child window drawn by the framework,
// with states that follow the mouse and keyboard, a text with mnemonic,
// images per state, and an accessible push-button role.

#ifndef KOVREL_FRAMEWORK_VIEWS_BUTTON_CORE_WIN_H_
#define KOVREL_FRAMEWORK_VIEWS_BUTTON_CORE_WIN_H_

#include <windows.h>

#include <string>

#include "include/views/cef_menu_button.h"
#include "views/view_core.h"

namespace views {

class ButtonCore : public ViewCore {
 public:
  ButtonCore(CefLabelButton* owner,
             CefRefPtr<CefButtonDelegate> delegate,
             const CefString& text,
             bool is_menu_button);
  ~ButtonCore() override;

  cef_button_state_t state() const { return state_; }
  void SetState(cef_button_state_t state);
  void SetInkDropEnabled(bool enabled);
  void SetTooltipText(const CefString& text) { tooltip_ = text; }
  void SetAccessibleName(const CefString& name) { accessible_name_ = name; }

  void SetText(const CefString& text);
  CefString text() const { return text_; }
  void SetImage(cef_button_state_t state, CefRefPtr<CefImage> image);
  CefRefPtr<CefImage> GetImage(cef_button_state_t state) const;
  void SetTextColor(cef_button_state_t state, cef_color_t color);
  void SetEnabledTextColors(cef_color_t color);
  void SetFontList(const CefString& font_list);
  void SetHorizontalAlignment(cef_horizontal_alignment_t alignment);
  void SetMinimumSize(const CefSize& size);
  void SetMaximumSize(const CefSize& size);

  // The press: OnButtonPressed, or for a menu button OnMenuButtonPressed.
  void Press();
  // Held by pressed locks: the button shows pressed while any is held.
  void AddPressLock();
  void RemovePressLock();

  // ViewCore
  CefSize CalculatePreferredSize() override;
  CefSize CalculateMinimumSize() override { return minimum_size_; }
  HWND native_window() const override { return hwnd_; }
  void OnAddedToWindow() override;
  void OnRemovedFromWindow() override;
  void OnEnabledChanged() override;
  void OnColorsChanged() override;
  wchar_t Mnemonic() const override;
  void ActivateMnemonic() override;

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  LRESULT Handle(UINT msg, WPARAM w, LPARAM l);
  void Paint(HDC dc);
  HFONT CreateFontAt(float scale) const;
  // The state from enabled, lock, capture and hover.
  void RefreshState();
  void Redraw();

  CefRefPtr<CefButtonDelegate> button_delegate_;
  const bool is_menu_button_;
  HWND hwnd_ = nullptr;
  cef_button_state_t state_ = CEF_BUTTON_STATE_NORMAL;
  bool ink_drop_ = false;
  bool hovered_ = false;
  bool held_ = false;  // mouse or key down on it
  int press_locks_ = 0;
  std::wstring text_;
  std::wstring tooltip_;
  std::wstring accessible_name_;
  CefRefPtr<CefImage> images_[CEF_BUTTON_STATE_COUNT];
  cef_color_t text_colors_[CEF_BUTTON_STATE_COUNT] = {};
  std::wstring font_family_;
  int font_size_ = 0;  // DIPs; 0 is the system's
  cef_horizontal_alignment_t alignment_ = CEF_HORIZONTAL_ALIGNMENT_CENTER;
  CefSize minimum_size_;
  CefSize maximum_size_;
};

}  // namespace views

#endif  // KOVREL_FRAMEWORK_VIEWS_BUTTON_CORE_WIN_H_
