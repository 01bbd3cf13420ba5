#ifndef TESTS_UNITTESTS_KOVREL_VIEWS_TEST_FAKES_H_
#define TESTS_UNITTESTS_KOVREL_VIEWS_TEST_FAKES_H_

#include <string>
#include <vector>

#include "include/views/cef_browser_view.h"
#include "include/views/cef_label_button.h"
#include "include/views/cef_menu_button.h"
#include "include/views/cef_textfield.h"
#include "include/views/cef_window.h"

namespace client {
namespace fakes {

// The state every fake view keeps: what the code under test set, so the
// test can read it back. Conversions between coordinate systems shift by
// |window_origin| (the view's place in its window) and |screen_origin| (the
// window's place on the screen).
template <class Interface>
class FakeViewOf : public Interface {
 public:
  int id = 0;
  int group_id = 0;
  // Written by SetBounds, SetSize and SetPosition alike; GetSize, GetPosition, GetPreferredSize
  // and GetHeightForWidth all read from here.
  CefRect bounds;
  // Added by ConvertPointToWindow and taken away by ConvertPointFromWindow; tests move it to place
  // the view below other content.
  CefPoint window_origin;
  CefPoint screen_origin;
  bool visible = true;
  bool enabled = true;
  bool focusable = true;
  int focus_requests = 0;
  cef_color_t background_color = 0;
  // Nothing here sets it; a test assigns it, and GetDelegate simply returns it.
  CefRefPtr<CefViewDelegate> delegate;
  // A raw pointer that holds no reference; IsAttached reports true exactly when a test has set it.
  CefView* parent = nullptr;

  // The base kind answers null to every As* cast; each subclass overrides only the cast that names
  // its own interface.
  CefRefPtr<CefBrowserView> AsBrowserView() override { return nullptr; }
  CefRefPtr<CefButton> AsButton() override { return nullptr; }
  CefRefPtr<CefPanel> AsPanel() override { return nullptr; }
  CefRefPtr<CefTextfield> AsTextfield() override { return nullptr; }
  CefString GetTypeString() override { return "Fake"; }
  CefString ToString(bool) override { return "Fake"; }
  bool IsValid() override { return true; }
  bool IsAttached() override { return parent != nullptr; }
  // Identity is pointer equality with this object, so two fakes with equal fields are still
  // different views.
  bool IsSame(CefRefPtr<CefView> that) override {
    return that.get() == static_cast<CefView*>(this);
  }
  CefRefPtr<CefViewDelegate> GetDelegate() override { return delegate; }
  CefRefPtr<CefWindow> GetWindow() override { return nullptr; }
  int GetID() override { return id; }
  void SetID(int new_id) override { id = new_id; }
  int GetGroupID() override { return group_id; }
  void SetGroupID(int new_group_id) override { group_id = new_group_id; }
  CefRefPtr<CefView> GetParentView() override { return parent; }
  // Only the view itself can match here; FakeWindow overrides this to search its children as well.
  CefRefPtr<CefView> GetViewForID(int wanted) override {
    return wanted == id ? static_cast<CefView*>(this) : nullptr;
  }
  void SetBounds(const CefRect& new_bounds) override { bounds = new_bounds; }
  CefRect GetBounds() override { return bounds; }
  // The position is built from the two origins and the size from bounds, whose x and y play no
  // part: with window_origin (0, 60) and screen_origin (100, 100) the result starts at (100, 160).
  CefRect GetBoundsInScreen() override {
    return CefRect(screen_origin.x + window_origin.x,
                   screen_origin.y + window_origin.y, bounds.width,
                   bounds.height);
  }
  void SetSize(const CefSize& size) override {
    bounds.width = size.width;
    bounds.height = size.height;
  }
  CefSize GetSize() override { return CefSize(bounds.width, bounds.height); }
  void SetPosition(const CefPoint& position) override {
    bounds.x = position.x;
    bounds.y = position.y;
  }
  CefPoint GetPosition() override { return CefPoint(bounds.x, bounds.y); }
  // The preferred size is whatever size was last set, and SizeToPreferredSize leaves it unchanged.
  CefSize GetPreferredSize() override { return GetSize(); }
  void SizeToPreferredSize() override {}
  CefSize GetMinimumSize() override { return CefSize(); }
  CefSize GetMaximumSize() override { return CefSize(); }
  int GetHeightForWidth(int) override { return bounds.height; }
  void InvalidateLayout() override {}
  void SetVisible(bool new_visible) override { visible = new_visible; }
  bool IsVisible() override { return visible; }
  // Drawn follows only this view's own visible flag; the parent's visibility is never consulted.
  bool IsDrawn() override { return visible; }
  void SetEnabled(bool new_enabled) override { enabled = new_enabled; }
  bool IsEnabled() override { return enabled; }
  void SetFocusable(bool new_focusable) override { focusable = new_focusable; }
  bool IsFocusable() override { return focusable; }
  bool IsAccessibilityFocusable() override { return focusable; }
  void RequestFocus() override { ++focus_requests; }
  void SetBackgroundColor(cef_color_t color) override {
    background_color = color;
  }
  cef_color_t GetBackgroundColor() override { return background_color; }
  // Window first, then screen: a point (5, 5) with window_origin (0, 60) and screen_origin (100,
  // 100) becomes (105, 165); ConvertPointFromScreen undoes the two steps in reverse order.
  bool ConvertPointToScreen(CefPoint& point) override {
    ConvertPointToWindow(point);
    point.x += screen_origin.x;
    point.y += screen_origin.y;
    return true;
  }
  bool ConvertPointFromScreen(CefPoint& point) override {
    point.x -= screen_origin.x;
    point.y -= screen_origin.y;
    return ConvertPointFromWindow(point);
  }
  bool ConvertPointToWindow(CefPoint& point) override {
    point.x += window_origin.x;
    point.y += window_origin.y;
    return true;
  }
  bool ConvertPointFromWindow(CefPoint& point) override {
    point.x -= window_origin.x;
    point.y -= window_origin.y;
    return true;
  }
  // Conversion between two views is never supported, so callers always receive false and an
  // unchanged point.
  bool ConvertPointToView(CefRefPtr<CefView>, CefPoint&) override {
    return false;
  }
  bool ConvertPointFromView(CefRefPtr<CefView>, CefPoint&) override {
    return false;
  }
};

class FakeBrowserView : public FakeViewOf<CefBrowserView> {
 public:
  // The browser is kept in a public field so a test can null it after construction to model a view
  // that has no browser.
  explicit FakeBrowserView(CefRefPtr<CefBrowser> browser) : browser(browser) {}

  CefRefPtr<CefBrowser> browser;
  // Records only the last value passed to SetPreferAccelerators.
  bool prefers_accelerators = false;

  CefRefPtr<CefBrowserView> AsBrowserView() override { return this; }
  CefRefPtr<CefBrowser> GetBrowser() override { return browser; }
  void SetPreferAccelerators(bool prefer) override {
    prefers_accelerators = prefer;
  }

 private:
  // FakeViewOf carries no reference counting of its own, so each concrete fake adds it here.
  IMPLEMENT_REFCOUNTING(FakeBrowserView);
};

// The members of a label button, shared by the button kinds.
template <class Interface>
class FakeLabelButtonOf : public FakeViewOf<Interface> {
 public:
  // Changed only by SetState; pressing a fake button does not change it.
  cef_button_state_t state = CEF_BUTTON_STATE_NORMAL;
  std::string text;
  std::string accessible_name;

  CefRefPtr<CefButton> AsButton() override { return this; }
  CefRefPtr<CefLabelButton> AsLabelButton() override { return this; }
  // Label buttons answer null, and FakeMenuButton overrides this to return itself.
  CefRefPtr<CefMenuButton> AsMenuButton() override { return nullptr; }
  void SetState(cef_button_state_t new_state) override { state = new_state; }
  cef_button_state_t GetState() override { return state; }
  void SetInkDropEnabled(bool) override {}
  void SetTooltipText(const CefString&) override {}
  // Both the accessible name and the text are stored as std::string so tests can compare them
  // directly.
  void SetAccessibleName(const CefString& name) override {
    accessible_name = name.ToString();
  }
  void SetText(const CefString& new_text) override {
    text = new_text.ToString();
  }
  CefString GetText() override { return text; }
  // Images, colours, fonts, alignment and size limits are accepted and dropped; GetImage always
  // returns null.
  void SetImage(cef_button_state_t, CefRefPtr<CefImage>) override {}
  CefRefPtr<CefImage> GetImage(cef_button_state_t) override { return nullptr; }
  void SetTextColor(cef_button_state_t, cef_color_t) override {}
  void SetEnabledTextColors(cef_color_t) override {}
  void SetFontList(const CefString&) override {}
  void SetHorizontalAlignment(cef_horizontal_alignment_t) override {}
  void SetMinimumSize(const CefSize&) override {}
  void SetMaximumSize(const CefSize&) override {}
};

class FakeLabelButton : public FakeLabelButtonOf<CefLabelButton> {
 public:
  // The id is fixed at construction because the code under test tells buttons apart by id.
  explicit FakeLabelButton(int view_id) { id = view_id; }

 private:
  IMPLEMENT_REFCOUNTING(FakeLabelButton);
};

class FakeMenuButton : public FakeLabelButtonOf<CefMenuButton> {
 public:
  explicit FakeMenuButton(int view_id) { id = view_id; }

  // One entry per ShowMenu call, holding the model, the screen point and the anchor exactly as
  // they were passed.
  struct ShownMenu {
    CefRefPtr<CefMenuModel> model;
    CefPoint point;
    cef_menu_anchor_position_t anchor;
  };
  std::vector<ShownMenu> shown_menus;
  // TriggerMenu only adds to this count; no menu is recorded in shown_menus.
  int triggers = 0;

  CefRefPtr<CefMenuButton> AsMenuButton() override { return this; }
  void ShowMenu(CefRefPtr<CefMenuModel> menu_model,
                const CefPoint& screen_point,
                cef_menu_anchor_position_t anchor_position) override {
    shown_menus.push_back({menu_model, screen_point, anchor_position});
  }
  void TriggerMenu() override { ++triggers; }

 private:
  IMPLEMENT_REFCOUNTING(FakeMenuButton);
};

class FakeTextfield : public FakeViewOf<CefTextfield> {
 public:
  explicit FakeTextfield(int view_id) { id = view_id; }

  // The only textfield state kept; selection, read-only and password state are not stored.
  std::string text;

  CefRefPtr<CefTextfield> AsTextfield() override { return this; }
  void SetPasswordInput(bool) override {}
  bool IsPasswordInput() override { return false; }
  void SetReadOnly(bool) override {}
  bool IsReadOnly() override { return false; }
  CefString GetText() override { return text; }
  void SetText(const CefString& new_text) override {
    text = new_text.ToString();
  }
  // Appends to the end; InsertOrReplaceText replaces the whole text, because the fake never holds
  // a selection.
  void AppendText(const CefString& more) override { text += more.ToString(); }
  void InsertOrReplaceText(const CefString& new_text) override {
    text = new_text.ToString();
  }
  bool HasSelection() override { return false; }
  CefString GetSelectedText() override { return CefString(); }
  void SelectAll(bool) override {}
  void ClearSelection() override {}
  CefRange GetSelectedRange() override { return CefRange(); }
  void SelectRange(const CefRange&) override {}
  // The cursor is always reported at the end of the text, e.g. 6 for "abcdef".
  size_t GetCursorPosition() override { return text.size(); }
  void SetTextColor(cef_color_t) override {}
  cef_color_t GetTextColor() override { return 0; }
  void SetFontList(const CefString&) override {}
  void SetPlaceholderText(const CefString&) override {}
  CefString GetPlaceholderText() override { return CefString(); }
  void SetAccessibleName(const CefString&) override {}

 private:
  IMPLEMENT_REFCOUNTING(FakeTextfield);
};

// A top-level window that only records: its children are searched by id
// as a real window's are, but nothing is laid out or shown.
class FakeWindow : public FakeViewOf<CefWindow> {
 public:
  // Searched in insertion order by GetViewForID; AddChildViewAt and RemoveChildView change this
  // order.
  std::vector<CefRefPtr<CefView>> children;
  std::vector<CefSize> centered_sizes;
  // Appended on every SetBounds call, so a test can tell a single call apart from repeated ones;
  // bounds holds only the last.
  std::vector<CefRect> set_bounds;
  std::vector<CefDraggableRegion> draggable_regions;
  // Names of the Layout, Hide, Close, Maximize, Minimize and Restore calls, in the order they were
  // made; Show is counted in shows instead.
  std::vector<std::string> calls;
  std::string title;
  bool fill_layout = false;
  bool fullscreen = false;
  bool always_on_top = false;
  int shows = 0;
  int menu_cancels = 0;
  // One entry per SetAccelerator call, kept in call order; duplicates are not merged.
  struct Accelerator {
    int command_id;
    int key_code;
    bool shift;
    bool ctrl;
    bool alt;
  };
  std::vector<Accelerator> accelerators;

  // CefView methods that depend on the children.
  CefRefPtr<CefPanel> AsPanel() override { return this; }
  // The window matches itself first, then each child's own lookup in insertion order, so the first
  // match wins and deeper nesting is searched through the child.
  CefRefPtr<CefView> GetViewForID(int wanted) override {
    if (wanted == id)
      return this;
    for (const auto& child : children) {
      if (CefRefPtr<CefView> found = child->GetViewForID(wanted))
        return found;
    }
    return nullptr;
  }
  void SetBounds(const CefRect& new_bounds) override {
    bounds = new_bounds;
    set_bounds.push_back(new_bounds);
  }

  // CefPanel methods.
  CefRefPtr<CefWindow> AsWindow() override { return this; }
  // Only the flag is recorded; the returned layout is always null, so the caller must not use it.
  CefRefPtr<CefFillLayout> SetToFillLayout() override {
    fill_layout = true;
    return nullptr;
  }
  CefRefPtr<CefBoxLayout> SetToBoxLayout(const CefBoxLayoutSettings&) override {
    return nullptr;
  }
  CefRefPtr<CefLayout> GetLayout() override { return nullptr; }
  void Layout() override { calls.push_back("Layout"); }
  void AddChildView(CefRefPtr<CefView> view) override {
    children.push_back(view);
  }
  void AddChildViewAt(CefRefPtr<CefView> view, int index) override {
    // The index is not checked, so callers must pass a value from 0 to the current child count.
    children.insert(children.begin() + index, view);
  }
  void ReorderChildView(CefRefPtr<CefView>, int) override {}
  // Removes only the first child with the same pointer; a view that is not a child leaves the list
  // unchanged.
  void RemoveChildView(CefRefPtr<CefView> view) override {
    for (auto it = children.begin(); it != children.end(); ++it) {
      if (it->get() == view.get()) {
        children.erase(it);
        return;
      }
    }
  }
  void RemoveAllChildViews() override { children.clear(); }
  size_t GetChildViewCount() override { return children.size(); }
  // Indexes outside the list return null instead of reading past its end.
  CefRefPtr<CefView> GetChildViewAt(int index) override {
    return index >= 0 && index < static_cast<int>(children.size())
               ? children[index]
               : nullptr;
  }

  // CefWindow methods.
  void Show() override { ++shows; }
  void Hide() override { calls.push_back("Hide"); }
  void CenterWindow(const CefSize& size) override {
    centered_sizes.push_back(size);
  }
  void Close() override { calls.push_back("Close"); }
  // The window never reports itself closed or inactive, and it stays neither maximized nor
  // minimized whatever was called.
  bool IsClosed() override { return false; }
  void Activate() override {}
  void Deactivate() override {}
  bool IsActive() override { return true; }
  void BringToTop() override {}
  void SetAlwaysOnTop(bool on_top) override { always_on_top = on_top; }
  bool IsAlwaysOnTop() override { return always_on_top; }
  void Maximize() override { calls.push_back("Maximize"); }
  void Minimize() override { calls.push_back("Minimize"); }
  void Restore() override { calls.push_back("Restore"); }
  void SetFullscreen(bool on) override { fullscreen = on; }
  bool IsMaximized() override { return false; }
  bool IsMinimized() override { return false; }
  bool IsFullscreen() override { return fullscreen; }
  void SetTitle(const CefString& new_title) override {
    title = new_title.ToString();
  }
  CefString GetTitle() override { return title; }
  void SetWindowIcon(CefRefPtr<CefImage>) override {}
  CefRefPtr<CefImage> GetWindowIcon() override { return nullptr; }
  void SetWindowAppIcon(CefRefPtr<CefImage>) override {}
  CefRefPtr<CefImage> GetWindowAppIcon() override { return nullptr; }
  void ShowMenu(CefRefPtr<CefMenuModel>,
                const CefPoint&,
                cef_menu_anchor_position_t) override {}
  void CancelMenu() override { ++menu_cancels; }
  CefRefPtr<CefDisplay> GetDisplay() override { return nullptr; }
  // Returns bounds unchanged, ignoring both origins.
  CefRect GetClientAreaBoundsInScreen() override { return bounds; }
  void SetDraggableRegions(
      const std::vector<CefDraggableRegion>& regions) override {
    draggable_regions = regions;
  }
  CefWindowHandle GetWindowHandle() override { return nullptr; }
  void SetAccelerator(int command_id,
                      int key_code,
                      bool shift,
                      bool ctrl,
                      bool alt) override {
    accelerators.push_back({command_id, key_code, shift, ctrl, alt});
  }
  // Removing one accelerator does nothing, so only RemoveAllAccelerators empties the list.
  void RemoveAccelerator(int) override {}
  void RemoveAllAccelerators() override { accelerators.clear(); }

 private:
  IMPLEMENT_REFCOUNTING(FakeWindow);
};

}  // namespace fakes
}  // namespace client

#endif  // TESTS_UNITTESTS_KOVREL_VIEWS_TEST_FAKES_H_
