// The element of a Views tree: a rectangle inside its parent with sizes,
// visibility, enabled state, an id, focus and a background colour. Views
// are made by the Create* functions of their kinds and live while anyone
// holds them or their parent holds them. UI thread only: the thread that
// makes the windows runs their messages.
//
// Coordinates are density-independent pixels (DIPs): bounds are relative to
// the parent view, "window" coordinates to the top-level window's client
// area, "screen" coordinates to the primary display's origin.

#ifndef CEF_INCLUDE_VIEWS_CEF_VIEW_H_
#define CEF_INCLUDE_VIEWS_CEF_VIEW_H_

#include "include/cef_base.h"
#include "include/internal/cef_types_views.h"
#include "include/views/cef_view_delegate.h"

class CefBrowserView;
class CefButton;
class CefPanel;
class CefTextfield;
class CefWindow;

class CefView : public virtual CefBaseRefCounted {
 public:
  // The kind this view is, or null.
  virtual CefRefPtr<CefBrowserView> AsBrowserView() = 0;
  virtual CefRefPtr<CefButton> AsButton() = 0;
  virtual CefRefPtr<CefPanel> AsPanel() = 0;
  virtual CefRefPtr<CefTextfield> AsTextfield() = 0;

  // "Panel", "Window", "LabelButton", ... for diagnostics.
  virtual CefString GetTypeString() = 0;
  virtual CefString ToString(bool include_children) = 0;

  // False once the view's framework side is gone (its window destroyed).
  virtual bool IsValid() = 0;
  // True while the view has a parent.
  virtual bool IsAttached() = 0;
  virtual bool IsSame(CefRefPtr<CefView> that) = 0;

  virtual CefRefPtr<CefViewDelegate> GetDelegate() = 0;
  // The top-level window this view is in, or null.
  virtual CefRefPtr<CefWindow> GetWindow() = 0;

  // Ids are the application's; 0 is "none". GetViewForID searches this
  // view and its descendants, depth first, and returns the first match.
  virtual int GetID() = 0;
  virtual void SetID(int id) = 0;
  // Buttons of one group id form a group for arrow-key moves.
  virtual int GetGroupID() = 0;
  virtual void SetGroupID(int group_id) = 0;
  virtual CefRefPtr<CefView> GetParentView() = 0;
  virtual CefRefPtr<CefView> GetViewForID(int id) = 0;

  virtual void SetBounds(const CefRect& bounds) = 0;
  virtual CefRect GetBounds() = 0;
  virtual CefRect GetBoundsInScreen() = 0;
  virtual void SetSize(const CefSize& size) = 0;
  virtual CefSize GetSize() = 0;
  virtual void SetPosition(const CefPoint& position) = 0;
  virtual CefPoint GetPosition() = 0;

  // The delegate's answer when it gives one, else the view's own (for a
  // panel, its layout's; for a button, its label and image).
  virtual CefSize GetPreferredSize() = 0;
  virtual void SizeToPreferredSize() = 0;
  virtual CefSize GetMinimumSize() = 0;
  virtual CefSize GetMaximumSize() = 0;
  virtual int GetHeightForWidth(int width) = 0;
  // Marks this view and its parents for layout; the next Layout of the
  // window (or any ancestor panel) recomputes their sizes.
  virtual void InvalidateLayout() = 0;

  // A hidden view takes no room in a layout. IsDrawn: visible and every
  // ancestor visible and attached to a window.
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() = 0;
  virtual bool IsDrawn() = 0;

  // A disabled view (or one below a disabled parent) takes no input.
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() = 0;

  // Only focusable views take focus by click, Tab or RequestFocus.
  virtual void SetFocusable(bool focusable) = 0;
  virtual bool IsFocusable() = 0;
  // Focusable for the keyboard (Tab) as well as by request.
  virtual bool IsAccessibilityFocusable() = 0;
  virtual void RequestFocus() = 0;

  // 0 (transparent) lets the parent's colour show.
  virtual void SetBackgroundColor(cef_color_t color) = 0;
  virtual cef_color_t GetBackgroundColor() = 0;

  // Point conversions; false when the view is not in a window (or, for
  // the *View forms, the two views are not in one window).
  virtual bool ConvertPointToScreen(CefPoint& point) = 0;
  virtual bool ConvertPointFromScreen(CefPoint& point) = 0;
  virtual bool ConvertPointToWindow(CefPoint& point) = 0;
  virtual bool ConvertPointFromWindow(CefPoint& point) = 0;
  virtual bool ConvertPointToView(CefRefPtr<CefView> view, CefPoint& point) = 0;
  virtual bool ConvertPointFromView(CefRefPtr<CefView> view,
                                    CefPoint& point) = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_VIEW_H_
