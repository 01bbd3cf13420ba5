// The state and tree of one view, shared by every kind of view. The public
// objects (PanelImpl, ButtonImpl, ...) each own one core and forward the
// CefView calls to it; the core calls back into its kind through the
// virtual hooks below.

#ifndef KOVREL_FRAMEWORK_VIEWS_VIEW_CORE_H_
#define KOVREL_FRAMEWORK_VIEWS_VIEW_CORE_H_

#include <windows.h>

#include <string>
#include <vector>

#include "include/internal/cef_types_browser.h"
#include "include/views/cef_view.h"

namespace views {

class WindowCore;

class ViewCore {
 public:
  ViewCore(CefView* owner,
           CefRefPtr<CefViewDelegate> delegate,
           const char* type_name);
  virtual ~ViewCore();

  // The core of a view made by this framework, or null.
  static ViewCore* Of(CefRefPtr<CefView> view);
  static ViewCore* Of(CefView* view);
  // The view that owns |hwnd| or one of its ancestors, or null.
  static ViewCore* ForWindowHandle(HWND hwnd);

  CefRefPtr<CefView> owner() const { return owner_; }
  CefRefPtr<CefViewDelegate> delegate() const { return delegate_; }
  const char* type_name() const { return type_name_; }
  // Cleared when the window the view was in is destroyed.
  bool valid() const { return valid_; }
  void Invalidate();

  // Tree. Only panels have children; they keep them alive.
  ViewCore* parent() const { return parent_; }
  const std::vector<CefRefPtr<CefView>>& children() const { return children_; }
  WindowCore* window() const { return window_; }
  CefRefPtr<CefView> FindById(int id);
  bool IsAncestorOf(const ViewCore* other) const;

  int id() const { return id_; }
  void set_id(int id) { id_ = id; }
  int group_id() const { return group_id_; }
  void set_group_id(int id) { group_id_ = id; }

  // Geometry, in DIPs relative to the parent.
  const CefRect& bounds() const { return bounds_; }
  void SetBounds(const CefRect& bounds);
  CefPoint OriginInWindow() const;
  CefRect BoundsInWindow() const;
  // Screen DIPs; false outside a window.
  bool ToScreen(CefPoint& point) const;
  bool FromScreen(CefPoint& point) const;

  // Sizes: the delegate's answer first, then the kind's own.
  CefSize GetPreferredSize();
  CefSize GetMinimumSize();
  CefSize GetMaximumSize();
  int GetHeightForWidth(int width);
  void InvalidateLayout();
  bool needs_layout() const { return needs_layout_; }
  // Lays out this view's children (and theirs) if it has any.
  virtual void Layout();

  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  bool IsDrawn() const;
  bool enabled() const { return enabled_; }
  // Enabled and every ancestor enabled.
  bool IsEnabledInTree() const;
  void SetEnabled(bool enabled);
  bool focusable() const { return focusable_; }
  void SetFocusable(bool focusable);
  virtual void RequestFocus();
  bool HasFocus() const;

  cef_color_t background_color() const { return background_color_; }
  void SetBackgroundColor(cef_color_t color);
  // The colour behind this view: its own, else the nearest ancestor's.
  cef_color_t EffectiveBackground() const;

  // Called by the window's focus tracking.
  void NotifyFocus(bool focused);

  // Hooks for the kinds of view.
  virtual CefSize CalculatePreferredSize() { return CefSize(); }
  virtual CefSize CalculateMinimumSize() { return CefSize(); }
  // The native window of this view, if it has one.
  virtual HWND native_window() const { return nullptr; }
  // Native windows are made when the view enters a window and go with it.
  virtual void OnAddedToWindow() {}
  virtual void OnRemovedFromWindow() {}
  virtual void OnEnabledChanged() {}
  virtual void OnFocusableChanged() {}
  virtual void OnColorsChanged();
  // A key for this view's native window before its own handling; true
  // when the view's delegate took it.
  virtual bool PreHandleKey(const CefKeyEvent& event) { return false; }
  // A view showing a page: keys go to the page before the window, except
  // the system (Alt) keys and, when it prefers them, accelerators.
  virtual bool IsPageView() const { return false; }
  virtual bool PrefersAccelerators() const { return false; }
  // The mnemonic character of the view's label (lower case), or 0, and
  // what pressing Alt with it does.
  virtual wchar_t Mnemonic() const { return 0; }
  virtual void ActivateMnemonic() {}
  // The colours of a native control (WM_CTLCOLOR*); true with |*brush|
  // set when the view chose them.
  virtual bool ColorControl(HDC dc, LRESULT* brush) { return false; }
  // A notification (WM_COMMAND code) from the view's native control.
  virtual void OnCommand(int code) {}
  // Places the native window (if any) at |bounds_in_window| (DIPs) and
  // shows or hides it.
  virtual void SyncNative(const CefRect& bounds_in_window, bool drawn);
  // Views without a native window draw into the top-level window.
  virtual void Paint(HDC dc, const RECT& rect_px) {}

  // Tree edits, for panels.
  bool AddChild(CefRefPtr<CefView> child, int index);
  void RemoveChild(CefRefPtr<CefView> child, bool notify);
  void ReorderChild(CefRefPtr<CefView> child, int index);

  // Depth-first list of this view and its descendants.
  void CollectTree(std::vector<ViewCore*>* out);

  std::string Describe(bool include_children);

 protected:
  void SetWindow(WindowCore* window);
  // Lets ForWindowHandle find this view from |hwnd| and its children.
  void RegisterNativeWindow(HWND hwnd);
  static void UnregisterNativeWindow(HWND hwnd);
  // Asks the window (if any) to lay out and repaint soon.
  void ScheduleUpdate();

  CefView* const owner_;
  CefRefPtr<CefViewDelegate> delegate_;

 private:
  const char* type_name_;
  bool valid_ = true;
  ViewCore* parent_ = nullptr;
  WindowCore* window_ = nullptr;
  std::vector<CefRefPtr<CefView>> children_;
  int id_ = 0;
  int group_id_ = -1;
  CefRect bounds_;
  bool needs_layout_ = true;
  bool visible_ = true;
  bool enabled_ = true;
  bool focusable_ = false;
  cef_color_t background_color_ = 0;

  friend class WindowCore;
};

}  // namespace views

#endif  // KOVREL_FRAMEWORK_VIEWS_VIEW_CORE_H_
