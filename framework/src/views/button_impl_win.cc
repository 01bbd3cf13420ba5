// CefLabelButton::CreateLabelButton and CefMenuButton::CreateMenuButton.

#include <memory>

#include "views/button_core_win.h"
#include "views/view_impl.h"

namespace views {

namespace {

// Shared forwarding for label and menu buttons: every CefLabelButton call goes to the ButtonCore
// that the concrete class returns from button().
template <class Interface>
class LabelButtonMethods : public ViewImpl<Interface> {
 public:
  // Lets ViewImpl reach the view behaviour through the same ButtonCore.
  ViewCore* core() override { return button(); }
  CefRefPtr<CefButton> AsButton() override { return this; }
  CefRefPtr<CefLabelButton> AsLabelButton() override { return this; }

  void SetState(cef_button_state_t state) override {
    button()->SetState(state);
  }
  cef_button_state_t GetState() override { return button()->state(); }
  void SetInkDropEnabled(bool enabled) override {
    button()->SetInkDropEnabled(enabled);
  }
  void SetTooltipText(const CefString& tooltip_text) override {
    button()->SetTooltipText(tooltip_text);
  }
  void SetAccessibleName(const CefString& name) override {
    button()->SetAccessibleName(name);
  }

  void SetText(const CefString& text) override { button()->SetText(text); }
  CefString GetText() override { return button()->text(); }
  void SetImage(cef_button_state_t button_state,
                CefRefPtr<CefImage> image) override {
    button()->SetImage(button_state, image);
  }
  CefRefPtr<CefImage> GetImage(cef_button_state_t button_state) override {
    return button()->GetImage(button_state);
  }
  void SetTextColor(cef_button_state_t for_state, cef_color_t color) override {
    button()->SetTextColor(for_state, color);
  }
  void SetEnabledTextColors(cef_color_t color) override {
    button()->SetEnabledTextColors(color);
  }
  void SetFontList(const CefString& font_list) override {
    button()->SetFontList(font_list);
  }
  void SetHorizontalAlignment(cef_horizontal_alignment_t alignment) override {
    button()->SetHorizontalAlignment(alignment);
  }
  void SetMinimumSize(const CefSize& size) override {
    button()->SetMinimumSize(size);
  }
  void SetMaximumSize(const CefSize& size) override {
    button()->SetMaximumSize(size);
  }

 protected:
  // Each concrete class owns its own core and hands it out here.
  virtual ButtonCore* button() = 0;
};

class LabelButtonImpl : public LabelButtonMethods<CefLabelButton> {
 public:
  // The core is made with this object as its owner and is destroyed with it; false makes Press
  // call OnButtonPressed.
  LabelButtonImpl(CefRefPtr<CefButtonDelegate> delegate, const CefString& text)
      : core_(new ButtonCore(this, delegate, text, false)) {}

  // A plain label button has no menu-button interface.
  CefRefPtr<CefMenuButton> AsMenuButton() override { return nullptr; }

 protected:
  ButtonCore* button() override { return core_.get(); }

 private:
  std::unique_ptr<ButtonCore> core_;
  IMPLEMENT_REFCOUNTING(LabelButtonImpl);
};

class MenuButtonImpl : public LabelButtonMethods<CefMenuButton> {
 public:
  // The menu delegate is passed as the button delegate, and true makes Press call
  // OnMenuButtonPressed.
  MenuButtonImpl(CefRefPtr<CefMenuButtonDelegate> delegate,
                 const CefString& text)
      : core_(new ButtonCore(this, delegate.get(), text, true)) {}

  CefRefPtr<CefMenuButton> AsMenuButton() override { return this; }

  void ShowMenu(CefRefPtr<CefMenuModel> menu_model,
                const CefPoint& screen_point,
                cef_menu_anchor_position_t anchor_position) override {
    // Does nothing while the button is not in a window.
    if (WindowCore* window = core_->window())
      window->ShowMenu(menu_model, screen_point, anchor_position);
  }
  // Takes the same path as a click, so the delegate's OnMenuButtonPressed decides what menu to
  // show.
  void TriggerMenu() override { core_->Press(); }

 protected:
  ButtonCore* button() override { return core_.get(); }

 private:
  std::unique_ptr<ButtonCore> core_;
  IMPLEMENT_REFCOUNTING(MenuButtonImpl);
};

}  // namespace

}  // namespace views

// static
CefRefPtr<CefLabelButton> CefLabelButton::CreateLabelButton(
    CefRefPtr<CefButtonDelegate> delegate,
    const CefString& text) {
  // The returned object is reference counted and owns its ButtonCore.
  return new views::LabelButtonImpl(delegate, text);
}

// static
CefRefPtr<CefMenuButton> CefMenuButton::CreateMenuButton(
    CefRefPtr<CefMenuButtonDelegate> delegate,
    const CefString& text) {
  return new views::MenuButtonImpl(delegate, text);
}
