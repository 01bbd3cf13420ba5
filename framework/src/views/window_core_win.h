// The top-level window of a Views tree: the native window, its frame and
// show state, closing, icons, full screen, accelerators, draggable regions,
// and the focus and keys of the views inside it.

#ifndef KOVREL_FRAMEWORK_VIEWS_WINDOW_CORE_WIN_H_
#define KOVREL_FRAMEWORK_VIEWS_WINDOW_CORE_WIN_H_

#include <windows.h>

#include <map>
#include <vector>

#include "include/views/cef_window.h"
#include "views/panel_core.h"

namespace views {

class WindowCore : public PanelCore {
 public:
  WindowCore(CefWindow* owner, CefRefPtr<CefWindowDelegate> delegate);
  ~WindowCore() override;

  // The window for |hwnd| (a top-level window of this framework), or null.
  static WindowCore* ForHwnd(HWND hwnd);

  // Makes the native window and tells the delegate. False when the native
  // window cannot be made.
  bool Create();

  CefRefPtr<CefWindow> window() const { return window_raw_; }
  CefRefPtr<CefWindowDelegate> window_delegate() const {
    return window_delegate_;
  }
  HWND hwnd() const { return hwnd_; }
  bool closed() const { return closed_; }
  float scale() const { return scale_; }

  // DIPs of the client area to pixels and back.
  RECT DipToPixels(const CefRect& rect) const;
  int ToPixels(int dip) const;
  int ToDip(int px) const;
  bool ClientToScreenDip(CefPoint& point) const;
  bool ScreenToClientDip(CefPoint& point) const;

  // Screen bounds of the whole window (frame included), in DIPs.
  CefRect GetWindowBounds() const;
  void SetWindowBounds(const CefRect& bounds);
  CefRect GetClientBoundsInScreen() const;

  void Show();
  void Hide();
  void CenterWindow(const CefSize& size);
  void Close();
  void Activate();
  void Deactivate();
  bool IsActive() const;
  void BringToTop();
  void SetAlwaysOnTop(bool on_top);
  bool always_on_top() const { return always_on_top_; }
  void Maximize();
  void Minimize();
  void Restore();
  void SetFullscreen(bool fullscreen);
  bool fullscreen() const { return fullscreen_; }
  bool IsMaximized() const;
  bool IsMinimized() const;

  void SetTitle(const CefString& title);
  CefString GetTitle() const;
  void SetIcon(CefRefPtr<CefImage> image, bool big);
  CefRefPtr<CefImage> GetIcon(bool big) const {
    return big ? app_icon_ : icon_;
  }

  void ShowMenu(CefRefPtr<CefMenuModel> model,
                const CefPoint& screen_point,
                cef_menu_anchor_position_t anchor);
  void CancelMenu();
  bool menu_showing() const;

  void SetDraggableRegions(const std::vector<CefDraggableRegion>& regions);
  // True when the client point (pixels) lies in a draggable region.
  bool IsInDraggableRegion(POINT client_px) const;
  bool frameless() const { return frameless_; }

  void SetAccelerator(int command_id,
                      int key_code,
                      bool shift,
                      bool ctrl,
                      bool alt);
  void RemoveAccelerator(int command_id);
  void RemoveAllAccelerators();

  // Layout and native windows.
  void ScheduleUpdate();
  void SyncNativeNow();
  void Layout() override;

  // Focus.
  ViewCore* focused_view() const { return focused_; }
  // Called when the focus moved somewhere in the window.
  void UpdateFocus();
  // Moves the focus away from |view| (which can no longer hold it).
  void FocusFallback(ViewCore* view);
  // Moves the focus to the next (or previous) focusable view, in tree
  // order, wrapping. False when there is none.
  bool AdvanceFocus(bool reverse);
  void OnViewRemoved(ViewCore* view);

  // A key message for a window inside this one, before it is handled.
  // True when it was consumed.
  bool PreHandleKey(const MSG& msg);
  // A key the page of a browser view in this window declined: the window
  // delegate and the accelerators hear of it after the page.
  void HandlePageKey(ViewCore* page_view, const CefKeyEvent& event);

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  LRESULT Handle(UINT msg, WPARAM w, LPARAM l);
  void OnDestroyed();
  void PaintTree(HDC dc);
  void UpdateScale();
  DWORD Style() const;
  bool DispatchAccelerator(const CefKeyEvent& event);
  bool HandleMnemonic(wchar_t character);

  // The public object that owns this core.
  CefWindow* const window_raw_;
  CefRefPtr<CefWindowDelegate> window_delegate_;
  // The window keeps itself alive from Create to its destruction.
  CefRefPtr<CefWindow> self_;
  HWND hwnd_ = nullptr;
  float scale_ = 1.0f;
  bool frameless_ = false;
  bool can_resize_ = true;
  bool can_maximize_ = true;
  bool can_minimize_ = true;
  bool closed_ = false;
  bool destroyed_told_ = false;
  bool always_on_top_ = false;
  bool fullscreen_ = false;
  WINDOWPLACEMENT placement_before_fullscreen_ = {};
  DWORD style_before_fullscreen_ = 0;
  bool update_posted_ = false;
  bool positioned_ = false;
  bool shown_once_ = false;
  CefRefPtr<CefImage> icon_;
  CefRefPtr<CefImage> app_icon_;
  HICON hicon_ = nullptr;
  HICON hicon_big_ = nullptr;
  std::vector<CefDraggableRegion> draggable_regions_;
  struct Accelerator {
    int key_code;
    bool shift;
    bool ctrl;
    bool alt;
  };
  std::map<int, Accelerator> accelerators_;
  ViewCore* focused_ = nullptr;
  HWND focus_before_deactivate_ = nullptr;
};

}  // namespace views

#endif  // KOVREL_FRAMEWORK_VIEWS_WINDOW_CORE_WIN_H_
