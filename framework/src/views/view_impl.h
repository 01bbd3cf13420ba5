// The CefView calls, forwarded to a view's core, for every kind of view.
// |Interface| is the public interface the kind implements (CefPanel,
// CefLabelButton, ...).

#ifndef KOVREL_FRAMEWORK_VIEWS_VIEW_IMPL_H_
#define KOVREL_FRAMEWORK_VIEWS_VIEW_IMPL_H_

#include "include/views/cef_browser_view.h"
#include "include/views/cef_button.h"
#include "include/views/cef_panel.h"
#include "include/views/cef_textfield.h"
#include "include/views/cef_window.h"
#include "views/core_holder.h"
#include "views/view_core.h"

namespace views {

// Every CefView call below reads or writes the core returned by core(), inherited from CoreHolder,
// so all kinds share one implementation of tree, geometry, state and conversion logic.
template <class Interface>
class ViewImpl : public Interface, public CoreHolder {
 public:
  // Each cast answers null here; a kind that is one of these overrides the matching cast, as
  // PanelMethods does for AsPanel.
  CefRefPtr<CefBrowserView> AsBrowserView() override { return nullptr; }
  CefRefPtr<CefButton> AsButton() override { return nullptr; }
  CefRefPtr<CefPanel> AsPanel() override { return nullptr; }
  CefRefPtr<CefTextfield> AsTextfield() override { return nullptr; }

  CefString GetTypeString() override { return core()->type_name(); }
  CefString ToString(bool include_children) override {
    return core()->Describe(include_children);
  }
  bool IsValid() override { return core()->valid(); }
  // Attached means only that the core has a parent view; whether that parent is in a window is not
  // checked.
  bool IsAttached() override { return core()->parent() != nullptr; }
  // Two CefView objects are the same when they lead to one core; a null |that| gives false before
  // ViewCore::Of is reached.
  bool IsSame(CefRefPtr<CefView> that) override {
    return that && ViewCore::Of(that) == core();
  }
  CefRefPtr<CefViewDelegate> GetDelegate() override {
    return core()->delegate();
  }
  CefRefPtr<CefWindow> GetWindow() override;

  int GetID() override { return core()->id(); }
  void SetID(int id) override { core()->set_id(id); }
  int GetGroupID() override { return core()->group_id(); }
  void SetGroupID(int group_id) override { core()->set_group_id(group_id); }
  // The parent is kept as a raw core pointer, so its owner is turned back into a counted reference
  // here.
  CefRefPtr<CefView> GetParentView() override {
    ViewCore* parent = core()->parent();
    return parent ? parent->owner() : nullptr;
  }
  CefRefPtr<CefView> GetViewForID(int id) override {
    return core()->FindById(id);
  }

  void SetBounds(const CefRect& bounds) override { core()->SetBounds(bounds); }
  CefRect GetBounds() override { return core()->bounds(); }
  // The view's own origin (0,0) is converted by ToScreen to find the top-left in screen DIPs;
  // width and height are copied unchanged. Outside a window ToScreen fails and an empty rect is
  // returned.
  CefRect GetBoundsInScreen() override {
    CefPoint origin;
    if (!core()->ToScreen(origin))
      return CefRect();
    return CefRect(origin.x, origin.y, core()->bounds().width,
                   core()->bounds().height);
  }
  // SetSize and SetPosition each rebuild the whole rect from the current bounds and change only
  // their half, so every geometry change goes through the core's one SetBounds.
  void SetSize(const CefSize& size) override {
    const CefRect& b = core()->bounds();
    core()->SetBounds(CefRect(b.x, b.y, size.width, size.height));
  }
  CefSize GetSize() override {
    return CefSize(core()->bounds().width, core()->bounds().height);
  }
  void SetPosition(const CefPoint& position) override {
    const CefRect& b = core()->bounds();
    core()->SetBounds(CefRect(position.x, position.y, b.width, b.height));
  }
  CefPoint GetPosition() override {
    return CefPoint(core()->bounds().x, core()->bounds().y);
  }

  CefSize GetPreferredSize() override { return core()->GetPreferredSize(); }
  // The preferred size already reflects the delegate's answer first; the position is kept.
  void SizeToPreferredSize() override { SetSize(GetPreferredSize()); }
  CefSize GetMinimumSize() override { return core()->GetMinimumSize(); }
  CefSize GetMaximumSize() override { return core()->GetMaximumSize(); }
  int GetHeightForWidth(int width) override {
    return core()->GetHeightForWidth(width);
  }
  void InvalidateLayout() override { core()->InvalidateLayout(); }

  void SetVisible(bool visible) override { core()->SetVisible(visible); }
  bool IsVisible() override { return core()->visible(); }
  bool IsDrawn() override { return core()->IsDrawn(); }
  void SetEnabled(bool enabled) override { core()->SetEnabled(enabled); }
  bool IsEnabled() override { return core()->enabled(); }
  void SetFocusable(bool focusable) override {
    core()->SetFocusable(focusable);
  }
  bool IsFocusable() override { return core()->focusable(); }
  // There is no separate accessibility flag; it reports the same value as IsFocusable.
  bool IsAccessibilityFocusable() override { return core()->focusable(); }
  void RequestFocus() override { core()->RequestFocus(); }

  void SetBackgroundColor(cef_color_t color) override {
    core()->SetBackgroundColor(color);
  }
  cef_color_t GetBackgroundColor() override {
    return core()->background_color();
  }

  bool ConvertPointToScreen(CefPoint& point) override {
    return core()->ToScreen(point);
  }
  bool ConvertPointFromScreen(CefPoint& point) override {
    return core()->FromScreen(point);
  }
  // Window coordinates are the view's coordinates shifted by its origin in the window: an origin
  // of (30,40) turns point (5,5) into (35,45). The reverse call below subtracts the same origin.
  bool ConvertPointToWindow(CefPoint& point) override {
    if (!core()->window())
      return false;
    const CefPoint origin = core()->OriginInWindow();
    point = CefPoint(point.x + origin.x, point.y + origin.y);
    return true;
  }
  bool ConvertPointFromWindow(CefPoint& point) override {
    if (!core()->window())
      return false;
    const CefPoint origin = core()->OriginInWindow();
    point = CefPoint(point.x - origin.x, point.y - origin.y);
    return true;
  }
  // Both views must be in the same non-null window; the point goes through window coordinates.
  // With this origin (30,40) and the other's (10,10), point (5,5) becomes (25,35).
  bool ConvertPointToView(CefRefPtr<CefView> view, CefPoint& point) override {
    ViewCore* other = ViewCore::Of(view);
    if (!other || other->window() != core()->window() || !core()->window())
      return false;
    const CefPoint from = core()->OriginInWindow();
    const CefPoint to = other->OriginInWindow();
    point = CefPoint(point.x + from.x - to.x, point.y + from.y - to.y);
    return true;
  }
  // The other view converts into this one, so the same-window rule and arithmetic of
  // ConvertPointToView apply in the reverse direction.
  bool ConvertPointFromView(CefRefPtr<CefView> view, CefPoint& point) override {
    ViewCore* other = ViewCore::Of(view);
    if (!other)
      return false;
    return other->owner()->ConvertPointToView(core()->owner(), point);
  }
};

}  // namespace views

#include "views/window_core_win.h"

namespace views {

// Defined after window_core_win.h is included, because calling window() needs WindowCore complete;
// view_core.h only declares it.
template <class Interface>
CefRefPtr<CefWindow> ViewImpl<Interface>::GetWindow() {
  WindowCore* window = core()->window();
  return window ? window->window() : nullptr;
}

// The CefPanel calls, for panels and windows.
template <class Interface>
class PanelMethods : public ViewImpl<Interface> {
 public:
  // Panels and windows answer AsPanel with themselves; AsWindow stays null at this level.
  CefRefPtr<CefPanel> AsPanel() override { return this; }
  CefRefPtr<CefWindow> AsWindow() override { return nullptr; }

  CefRefPtr<CefFillLayout> SetToFillLayout() override {
    return panel()->SetToFillLayout();
  }
  CefRefPtr<CefBoxLayout> SetToBoxLayout(
      const CefBoxLayoutSettings& settings) override {
    return panel()->SetToBoxLayout(settings);
  }
  CefRefPtr<CefLayout> GetLayout() override { return panel()->layout(); }
  // The public Layout forwards to the panel core's LayoutNow.
  void Layout() override { panel()->LayoutNow(); }

  void AddChildView(CefRefPtr<CefView> view) override {
    panel()->AddChild(view, -1);
  }
  void AddChildViewAt(CefRefPtr<CefView> view, int index) override {
    panel()->AddChild(view, index);
  }
  void ReorderChildView(CefRefPtr<CefView> view, int index) override {
    panel()->ReorderChild(view, index);
  }
  void RemoveChildView(CefRefPtr<CefView> view) override {
    panel()->RemoveChild(view, true);
  }
  // The last child is copied into a counted reference before removal, since RemoveChild edits the
  // vector that back() refers into and the panel's reference is what kept the child alive. Each
  // pass shrinks the list by one, and every removal is notified as if removed singly.
  void RemoveAllChildViews() override {
    while (!panel()->children().empty()) {
      CefRefPtr<CefView> child = panel()->children().back();
      panel()->RemoveChild(child, true);
    }
  }
  size_t GetChildViewCount() override { return panel()->children().size(); }
  // Negative or past-end indices give null instead of reading outside the vector.
  CefRefPtr<CefView> GetChildViewAt(int index) override {
    const auto& kids = panel()->children();
    if (index < 0 || index >= static_cast<int>(kids.size()))
      return nullptr;
    return kids[index];
  }

 protected:
  // Each kind supplies its PanelCore here, so the panel calls reach panel members that the plain
  // core() does not expose.
  virtual PanelCore* panel() = 0;
};

}  // namespace views

#endif  // KOVREL_FRAMEWORK_VIEWS_VIEW_IMPL_H_
