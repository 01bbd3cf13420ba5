// CefWindow::CreateTopLevelWindow: the public window object over its core.

#include <memory>

#include "include/base/cef_logging.h"
#include "views/view_impl.h"
#include "views/window_core_win.h"

namespace views {

namespace {

// Public CefWindow object. Each call is forwarded to the WindowCore it owns, and the geometry
// calls work in the core's whole-window screen DIPs, frame included, rather than in bounds
// relative to a parent.
class WindowImpl : public PanelMethods<CefWindow> {
 public:
  // The core gets a raw back pointer to this object. No native window exists until Create is
  // called.
  explicit WindowImpl(CefRefPtr<CefWindowDelegate> delegate)
      : core_(new WindowCore(this, delegate)) {}

  // False when the native window could not be made. CreateTopLevelWindow then returns null instead
  // of this object.
  bool Create() { return core_->Create(); }

  ViewCore* core() override { return core_.get(); }
  CefRefPtr<CefWindow> AsWindow() override { return this; }

  // A window's bounds are its place on the screen, frame included.
  void SetBounds(const CefRect& bounds) override {
    core_->SetWindowBounds(bounds);
  }
  // A top-level window has no parent, so its bounds and its screen bounds are the same rectangle.
  CefRect GetBounds() override { return core_->GetWindowBounds(); }
  CefRect GetBoundsInScreen() override { return core_->GetWindowBounds(); }
  // Keeps the current top-left corner. For example, bounds (100, 50, 800, 600) with size 1024x768
  // become (100, 50, 1024, 768).
  void SetSize(const CefSize& size) override {
    const CefRect b = core_->GetWindowBounds();
    core_->SetWindowBounds(CefRect(b.x, b.y, size.width, size.height));
  }
  CefSize GetSize() override {
    const CefRect b = core_->GetWindowBounds();
    return CefSize(b.width, b.height);
  }
  // Keeps the current width and height and moves only the corner.
  void SetPosition(const CefPoint& position) override {
    const CefRect b = core_->GetWindowBounds();
    core_->SetWindowBounds(CefRect(position.x, position.y, b.width, b.height));
  }
  CefPoint GetPosition() override {
    const CefRect b = core_->GetWindowBounds();
    return CefPoint(b.x, b.y);
  }
  // The preferred size is the client area's; the frame comes on top.
  void SizeToPreferredSize() override {
    // Before Create, or after the native window is gone, there is no style to measure the frame
    // with, so nothing changes.
    HWND hwnd = core_->hwnd();
    if (!hwnd)
      return;
    // Worked example: a preferred client size of 400x300 at scale 1.5 becomes a 600x450 pixel
    // rect. AdjustWindowRectEx then grows it by the borders and caption of the current style and
    // extended style, and the result is turned back into DIPs.
    const CefSize client = GetPreferredSize();
    // The rect starts at the origin, so after adjustment left and top are negative. That is why
    // the sizes below are taken as right minus left and bottom minus top.
    RECT frame = {0, 0, core_->ToPixels(client.width),
                  core_->ToPixels(client.height)};
    ::AdjustWindowRectEx(&frame, ::GetWindowLongW(hwnd, GWL_STYLE), FALSE,
                         ::GetWindowLongW(hwnd, GWL_EXSTYLE));
    const CefRect b = core_->GetWindowBounds();
    // The window keeps its position and only takes the new outer size.
    core_->SetWindowBounds(CefRect(b.x, b.y,
                                   core_->ToDip(frame.right - frame.left),
                                   core_->ToDip(frame.bottom - frame.top)));
  }
  void SetVisible(bool visible) override {
    if (visible)
      core_->Show();
    else
      core_->Hide();
  }
  bool IsVisible() override {
    // False whenever there is no native window, as before Create.
    return core_->hwnd() && ::IsWindowVisible(core_->hwnd());
  }
  // A top-level window has no ancestor that could hide it, so being drawn is the same as being
  // visible.
  bool IsDrawn() override { return IsVisible(); }

  void Show() override { core_->Show(); }
  void Hide() override { core_->Hide(); }
  void CenterWindow(const CefSize& size) override { core_->CenterWindow(size); }
  void Close() override { core_->Close(); }
  bool IsClosed() override { return core_->closed(); }
  void Activate() override { core_->Activate(); }
  void Deactivate() override { core_->Deactivate(); }
  bool IsActive() override { return core_->IsActive(); }
  void BringToTop() override { core_->BringToTop(); }
  void SetAlwaysOnTop(bool on_top) override { core_->SetAlwaysOnTop(on_top); }
  bool IsAlwaysOnTop() override { return core_->always_on_top(); }
  void Maximize() override { core_->Maximize(); }
  void Minimize() override { core_->Minimize(); }
  void Restore() override { core_->Restore(); }
  void SetFullscreen(bool fullscreen) override {
    core_->SetFullscreen(fullscreen);
  }
  bool IsMaximized() override { return core_->IsMaximized(); }
  bool IsMinimized() override { return core_->IsMinimized(); }
  bool IsFullscreen() override { return core_->fullscreen(); }
  void SetTitle(const CefString& title) override { core_->SetTitle(title); }
  CefString GetTitle() override { return core_->GetTitle(); }
  void SetWindowIcon(CefRefPtr<CefImage> image) override {
    core_->SetIcon(image, false);
  }
  CefRefPtr<CefImage> GetWindowIcon() override { return core_->GetIcon(false); }
  void SetWindowAppIcon(CefRefPtr<CefImage> image) override {
    core_->SetIcon(image, true);
  }
  CefRefPtr<CefImage> GetWindowAppIcon() override {
    return core_->GetIcon(true);
  }
  void ShowMenu(CefRefPtr<CefMenuModel> menu_model,
                const CefPoint& screen_point,
                cef_menu_anchor_position_t anchor_position) override {
    core_->ShowMenu(menu_model, screen_point, anchor_position);
  }
  void CancelMenu() override { core_->CancelMenu(); }
  CefRefPtr<CefDisplay> GetDisplay() override {
    // False says the bounds passed in are in DIPs, not pixels.
    return CefDisplay::GetDisplayMatchingBounds(core_->GetWindowBounds(),
                                                false);
  }
  CefRect GetClientAreaBoundsInScreen() override {
    return core_->GetClientBoundsInScreen();
  }
  void SetDraggableRegions(
      const std::vector<CefDraggableRegion>& regions) override {
    core_->SetDraggableRegions(regions);
  }
  // Null before Create succeeds.
  CefWindowHandle GetWindowHandle() override { return core_->hwnd(); }
  void SetAccelerator(int command_id,
                      int key_code,
                      bool shift_pressed,
                      bool ctrl_pressed,
                      bool alt_pressed) override {
    core_->SetAccelerator(command_id, key_code, shift_pressed, ctrl_pressed,
                          alt_pressed);
  }
  void RemoveAccelerator(int command_id) override {
    core_->RemoveAccelerator(command_id);
  }
  void RemoveAllAccelerators() override { core_->RemoveAllAccelerators(); }

 protected:
  // Returns the same core as core(), so the shared panel methods act on this window's child views.
  PanelCore* panel() override { return core_.get(); }

 private:
  // Owned only by this object and destroyed with it.
  std::unique_ptr<WindowCore> core_;

  IMPLEMENT_REFCOUNTING(WindowImpl);
};

}  // namespace

}  // namespace views

// static
CefRefPtr<CefWindow> CefWindow::CreateTopLevelWindow(
    CefRefPtr<CefWindowDelegate> delegate) {
  // The reference taken here keeps the object alive during Create.
  CefRefPtr<views::WindowImpl> window = new views::WindowImpl(delegate);
  if (!window->Create()) {
    // GetLastError is read right after the failed Create, so it still reports why the native
    // window could not be made.
    LOG(ERROR) << "Cannot create a top-level window (error " << ::GetLastError()
               << ").";
    return nullptr;
  }
  return window.get();
}
