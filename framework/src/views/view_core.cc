/*
 * Holds the platform-side state of a view: bounds, visibility, enabled state, colours,
 * focusability and an ordered list of children held by reference. A view points to its parent by a
 * raw pointer and to its WindowCore; SetWindow carries the window down the subtree and calls
 * OnAddedToWindow or OnRemovedFromWindow, which subclasses use to create or tear down native
 * controls. Changes mark needs_layout_ up the ancestor chain and ask the window for an update.
 * Sizes come from the delegate first and fall back to the subclass calculations, and native
 * controls are mapped back to their view through a window property.
 */
#include "views/view_core.h"

#include <algorithm>
#include <sstream>

#include "include/views/cef_window.h"
#include "views/core_holder.h"
#include "views/window_core_win.h"

namespace views {

namespace {

const wchar_t kViewProperty[] = L"KovrelViewCore";

}  // namespace

ViewCore::ViewCore(CefView* owner,
                   CefRefPtr<CefViewDelegate> delegate,
                   const char* type_name)
    : owner_(owner), delegate_(delegate), type_name_(type_name) {}

ViewCore::~ViewCore() {
  // Children the application still holds outlive this view: they must not
  // point at it, nor at a window that may be going with it.
  for (auto& child : children_) {
    if (ViewCore* core = Of(child)) {
      core->parent_ = nullptr;
      core->SetWindow(nullptr);
    }
  }
}

// static
ViewCore* ViewCore::Of(CefView* view) {
  // Views not built on CoreHolder give null, and every caller here skips them.
  CoreHolder* holder = dynamic_cast<CoreHolder*>(view);
  return holder ? holder->core() : nullptr;
}

// static
ViewCore* ViewCore::Of(CefRefPtr<CefView> view) {
  return Of(view.get());
}

// static
ViewCore* ViewCore::ForWindowHandle(HWND hwnd) {
  // Climbs from a native window through its child-window parents until one registered by
  // RegisterNativeWindow is found.
  for (; hwnd; hwnd = ::GetParent(hwnd)) {
    if (auto* core = static_cast<ViewCore*>(::GetPropW(hwnd, kViewProperty)))
      return core;
    // GetParent of a top-level window is its owner: another tree.
    if (!(::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
      break;
  }
  return nullptr;
}

void ViewCore::RegisterNativeWindow(HWND hwnd) {
  ::SetPropW(hwnd, kViewProperty, this);
}

void ViewCore::UnregisterNativeWindow(HWND hwnd) {
  ::RemovePropW(hwnd, kViewProperty);
}

void ViewCore::Invalidate() {
  valid_ = false;
  for (auto& child : children_) {
    if (ViewCore* core = Of(child))
      core->Invalidate();
  }
}

CefRefPtr<CefView> ViewCore::FindById(int id) {
  // Depth-first with this view first and children in order, so with duplicate ids the first one
  // met wins.
  if (id_ == id)
    return owner_;
  for (auto& child : children_) {
    if (ViewCore* core = Of(child)) {
      if (CefRefPtr<CefView> found = core->FindById(id))
        return found;
    }
  }
  return nullptr;
}

bool ViewCore::IsAncestorOf(const ViewCore* other) const {
  // Starts at other's parent, so a view is never its own ancestor.
  for (const ViewCore* v = other ? other->parent_ : nullptr; v;
       v = v->parent_) {
    if (v == this)
      return true;
  }
  return false;
}

void ViewCore::SetBounds(const CefRect& bounds) {
  // Equal bounds do nothing; a move without a resize schedules an update but no layout, so
  // (0,0,100,20) to (10,0,100,20) only repaints.
  if (bounds == bounds_)
    return;
  const bool resized =
      bounds.width != bounds_.width || bounds.height != bounds_.height;
  bounds_ = bounds;
  if (resized)
    needs_layout_ = true;
  ScheduleUpdate();
}

CefPoint ViewCore::OriginInWindow() const {
  CefPoint origin;
  // The window's own bounds are screen bounds; its children start at its
  // client area.
  for (const ViewCore* v = this; v && v->parent_; v = v->parent_) {
    origin.x += v->bounds_.x;
    origin.y += v->bounds_.y;
  }
  return origin;
}

CefRect ViewCore::BoundsInWindow() const {
  const CefPoint origin = OriginInWindow();
  return CefRect(origin.x, origin.y, bounds_.width, bounds_.height);
}

bool ViewCore::ToScreen(CefPoint& point) const {
  if (!window_)
    return false;
  const CefPoint origin = OriginInWindow();
  CefPoint p(point.x + origin.x, point.y + origin.y);
  // When conversion fails the point is left untouched.
  if (!window_->ClientToScreenDip(p))
    return false;
  point = p;
  return true;
}

bool ViewCore::FromScreen(CefPoint& point) const {
  if (!window_)
    return false;
  CefPoint p = point;
  if (!window_->ScreenToClientDip(p))
    return false;
  const CefPoint origin = OriginInWindow();
  point = CefPoint(p.x - origin.x, p.y - origin.y);
  return true;
}

CefSize ViewCore::GetPreferredSize() {
  if (delegate_) {
    const CefSize size = delegate_->GetPreferredSize(owner_);
    // An empty delegate size means no override; a non-empty one is used as is, without clamping to
    // the minimum.
    if (!size.IsEmpty())
      return size;
  }
  CefSize size = CalculatePreferredSize();
  // A view is never preferred smaller than its minimum.
  const CefSize minimum = GetMinimumSize();
  // Clamped per dimension: calculated 50x30 with minimum 80x20 gives 80x30.
  size.width = std::max(size.width, minimum.width);
  size.height = std::max(size.height, minimum.height);
  return size;
}

CefSize ViewCore::GetMinimumSize() {
  if (delegate_) {
    const CefSize size = delegate_->GetMinimumSize(owner_);
    if (!size.IsEmpty())
      return size;
  }
  return CalculateMinimumSize();
}

CefSize ViewCore::GetMaximumSize() {
  if (delegate_)
    return delegate_->GetMaximumSize(owner_);
  return CefSize();
}

int ViewCore::GetHeightForWidth(int width) {
  if (delegate_) {
    const int height = delegate_->GetHeightForWidth(owner_, width);
    // Zero or negative means the delegate has no answer, and the preferred height is used.
    if (height > 0)
      return height;
  }
  return GetPreferredSize().height;
}

void ViewCore::InvalidateLayout() {
  // The whole ancestor chain is marked so the layout pass from the root reaches this view.
  for (ViewCore* v = this; v; v = v->parent_)
    v->needs_layout_ = true;
  ScheduleUpdate();
}

void ViewCore::Layout() {
  // The base view only clears the flag; PanelCore places its children.
  needs_layout_ = false;
}

void ViewCore::SetVisible(bool visible) {
  if (visible == visible_)
    return;
  visible_ = visible;
  // A hidden child gives its room back to its siblings.
  if (parent_)
    parent_->InvalidateLayout();
  ScheduleUpdate();
}

bool ViewCore::IsDrawn() const {
  for (const ViewCore* v = this; v; v = v->parent_) {
    // Drawn only if every view up to the root is visible and the view is attached to a window.
    if (!v->visible_)
      return false;
  }
  return window_ != nullptr;
}

bool ViewCore::IsEnabledInTree() const {
  for (const ViewCore* v = this; v; v = v->parent_) {
    if (!v->enabled_)
      return false;
  }
  return true;
}

void ViewCore::SetEnabled(bool enabled) {
  if (enabled == enabled_)
    return;
  enabled_ = enabled;
  // The whole subtree is told, since each view's enabled-in-tree state depends on this one.
  std::vector<ViewCore*> tree;
  CollectTree(&tree);
  for (ViewCore* v : tree)
    v->OnEnabledChanged();
}

void ViewCore::SetFocusable(bool focusable) {
  if (focusable == focusable_)
    return;
  focusable_ = focusable;
  OnFocusableChanged();
  // A view that may no longer hold the focus gives it up to its window.
  if (!focusable && window_ && HasFocus())
    window_->FocusFallback(this);
}

void ViewCore::RequestFocus() {
  // Focus is given only through a native window, so a view without one never takes focus here.
  if (!window_ || !focusable_ || !IsDrawn() || !IsEnabledInTree())
    return;
  if (HWND hwnd = native_window())
    ::SetFocus(hwnd);
}

bool ViewCore::HasFocus() const {
  return window_ && window_->focused_view() == this;
}

void ViewCore::SetBackgroundColor(cef_color_t color) {
  background_color_ = color;
  std::vector<ViewCore*> tree;
  CollectTree(&tree);
  for (ViewCore* v : tree)
    v->OnColorsChanged();
}

cef_color_t ViewCore::EffectiveBackground() const {
  for (const ViewCore* v = this; v; v = v->parent_) {
    if (CefColorGetA(v->background_color_) != 0)
      return v->background_color_;
  }
  // Without any coloured ancestor, an opaque light gray is used.
  return CefColorSetARGB(255, 0xF0, 0xF0, 0xF0);
}

void ViewCore::NotifyFocus(bool focused) {
  if (!delegate_)
    return;
  if (focused)
    delegate_->OnFocus(owner_);
  else
    delegate_->OnBlur(owner_);
}

void ViewCore::OnColorsChanged() {
  ScheduleUpdate();
}

void ViewCore::SyncNative(const CefRect& bounds_in_window, bool drawn) {
  HWND hwnd = native_window();
  if (!hwnd || !window_)
    return;
  // DIP bounds become pixels; a view that is not drawn has its native window hidden.
  const RECT px = window_->DipToPixels(bounds_in_window);
  ::SetWindowPos(hwnd, nullptr, px.left, px.top, px.right - px.left,
                 px.bottom - px.top,
                 SWP_NOZORDER | SWP_NOACTIVATE |
                     (drawn ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

bool ViewCore::AddChild(CefRefPtr<CefView> child, int index) {
  ViewCore* core = Of(child);
  // A view cannot hold itself, one of its ancestors or a window.
  if (!core || core == this || core->IsAncestorOf(this))
    return false;
  CefRefPtr<CefPanel> panel = child->AsPanel();
  if (panel && panel->AsWindow())
    return false;
  // Adding an existing child only moves it.
  if (core->parent_ == this) {
    ReorderChild(child, index);
    return true;
  }
  // A child with another parent leaves it first, with notifications.
  if (core->parent_)
    core->parent_->RemoveChild(child, true);
  // Out-of-range indexes append: -1 with 3 children becomes 3.
  if (index < 0 || index > static_cast<int>(children_.size()))
    index = static_cast<int>(children_.size());
  children_.insert(children_.begin() + index, child);
  core->parent_ = this;
  // The new subtree gets this window, creating native controls if there is one.
  core->SetWindow(window_);
  InvalidateLayout();
  if (core->delegate_)
    core->delegate_->OnParentViewChanged(child, true, owner_);
  if (delegate_)
    delegate_->OnChildViewChanged(owner_, true, child);
  return true;
}

void ViewCore::RemoveChild(CefRefPtr<CefView> child, bool notify) {
  auto it = std::find_if(
      children_.begin(), children_.end(),
      [&](const CefRefPtr<CefView>& c) { return c.get() == child.get(); });
  if (it == children_.end())
    return;
  ViewCore* core = Of(child);
  // Kept alive until the delegates have heard of it.
  CefRefPtr<CefView> keep = *it;
  children_.erase(it);
  if (core) {
    // The window hears of the removal while the child is still attached to it.
    if (window_)
      window_->OnViewRemoved(core);
    core->SetWindow(nullptr);
    core->parent_ = nullptr;
  }
  InvalidateLayout();
  if (notify) {
    if (core && core->delegate_)
      core->delegate_->OnParentViewChanged(child, false, owner_);
    if (delegate_)
      delegate_->OnChildViewChanged(owner_, false, child);
  }
}

void ViewCore::ReorderChild(CefRefPtr<CefView> child, int index) {
  auto it = std::find_if(
      children_.begin(), children_.end(),
      [&](const CefRefPtr<CefView>& c) { return c.get() == child.get(); });
  if (it == children_.end())
    return;
  CefRefPtr<CefView> keep = *it;
  children_.erase(it);
  // The index counts after removal: moving the first of 3 children to index 2 puts it last.
  if (index < 0 || index > static_cast<int>(children_.size()))
    index = static_cast<int>(children_.size());
  children_.insert(children_.begin() + index, keep);
  InvalidateLayout();
}

// Pre-order: this view, then each subtree in child order.
void ViewCore::CollectTree(std::vector<ViewCore*>* out) {
  out->push_back(this);
  for (auto& child : children_) {
    if (ViewCore* core = Of(child))
      core->CollectTree(out);
  }
}

std::string ViewCore::Describe(bool include_children) {
  std::ostringstream text;
  // Gives text such as "Panel(id=3 bounds=0,0 100x50 hidden)", with children in brackets after it.
  text << type_name_ << "(id=" << id_ << " bounds=" << bounds_.x << ","
       << bounds_.y << " " << bounds_.width << "x" << bounds_.height
       << (visible_ ? "" : " hidden") << (enabled_ ? "" : " disabled") << ")";
  if (include_children && !children_.empty()) {
    text << " [";
    for (size_t i = 0; i < children_.size(); ++i) {
      if (ViewCore* core = Of(children_[i]))
        text << (i ? ", " : "") << core->Describe(true);
    }
    text << "]";
  }
  return text.str();
}

void ViewCore::SetWindow(WindowCore* window) {
  if (window_ == window)
    return;
  // The removal hook runs while the old window is still set, the addition hook after the new one
  // is stored.
  if (window_)
    OnRemovedFromWindow();
  window_ = window;
  if (window_)
    OnAddedToWindow();
  for (auto& child : children_) {
    if (ViewCore* core = Of(child))
      core->SetWindow(window);
  }
}

void ViewCore::ScheduleUpdate() {
  // Without a window there is nothing to update.
  if (window_)
    window_->ScheduleUpdate();
}

}  // namespace views
