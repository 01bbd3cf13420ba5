/*
 * Opens real top-level Views windows through ShapeDelegate and checks what Windows reports about
 * them: frame styles, minimum track size, client size, hit testing of draggable regions, show
 * states, topmost, title, icon and centering. Tests fill the delegate's fields before Open. Open
 * and TearDown pump the thread's messages, so creation, showing and closing are handled before the
 * checks and before the next test. Each state change is followed by Pump before anything is read
 * back.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "include/views/cef_window.h"
#include "views_test_util.h"

namespace {

using viewstest::Pump;

// A window whose frame, size rules and initial bounds a test chooses.
class ShapeDelegate : public CefWindowDelegate {
 public:
  bool frameless = false;
  bool resizable = true;
  CefSize minimum;
  CefSize preferred;  // empty: the layout's
  // Empty unless a test sets it; the tests that compare bounds set it first.
  CefRect initial;

  bool IsFrameless(CefRefPtr<CefWindow> window) override { return frameless; }
  bool CanResize(CefRefPtr<CefWindow> window) override { return resizable; }
  CefRect GetInitialBounds(CefRefPtr<CefWindow> window) override {
    return initial;
  }
  CefSize GetMinimumSize(CefRefPtr<CefView> view) override { return minimum; }
  CefSize GetPreferredSize(CefRefPtr<CefView> view) override {
    return preferred;
  }
  // Showing at creation makes the window visible for the state and hit-test checks.
  void OnWindowCreated(CefRefPtr<CefWindow> window) override { window->Show(); }

  IMPLEMENT_REFCOUNTING(ShapeDelegate);
};

class ViewsWindowStateTest : public ::testing::Test {
 protected:
  // Closing and pumping lets the window go away before the next test; window_ is null if Open
  // never ran.
  void TearDown() override {
    if (window_)
      window_->Close();
    Pump(50);
  }
  // Stored in window_ so TearDown can close it even when an assertion ends the test early.
  CefRefPtr<CefWindow> Open() {
    window_ = CefWindow::CreateTopLevelWindow(delegate_);
    Pump(100);
    return window_;
  }

  // gtest builds a fresh fixture for each test, so each one starts from default delegate fields.
  CefRefPtr<ShapeDelegate> delegate_ = new ShapeDelegate();
  CefRefPtr<CefWindow> window_;
};

TEST_F(ViewsWindowStateTest, InitialBoundsMinimumSizeAndFrame) {
  delegate_->initial = CefRect(40, 30, 420, 260);
  delegate_->minimum = CefSize(300, 200);
  ASSERT_TRUE(Open());
  HWND hwnd = window_->GetWindowHandle();
  EXPECT_EQ(CefRect(40, 30, 420, 260), window_->GetBounds());
  const LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_THICKFRAME);

  // The minimum is the client area's; the frame comes on top.
  MINMAXINFO info = {};
  ::SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // AdjustWindowRectEx grows the 300x200 client minimum by the caption and borders of the current
  // styles; that outer size is the expected minimum track size.
  RECT frame = {0, 0, 300, 200};
  ::AdjustWindowRectEx(&frame, style, FALSE,
                       ::GetWindowLongW(hwnd, GWL_EXSTYLE));
  EXPECT_EQ(frame.right - frame.left, info.ptMinTrackSize.x);
  EXPECT_EQ(frame.bottom - frame.top, info.ptMinTrackSize.y);
}

TEST_F(ViewsWindowStateTest, SizeToPreferredSizeSizesTheClientArea) {
  delegate_->preferred = CefSize(320, 180);
  delegate_->initial = CefRect(20, 20, 500, 500);
  ASSERT_TRUE(Open());
  window_->SizeToPreferredSize();
  RECT client;
  ::GetClientRect(window_->GetWindowHandle(), &client);
  // GetClientRect starts at 0,0, so right and bottom are the client width and height.
  EXPECT_EQ(320, client.right);
  EXPECT_EQ(180, client.bottom);
}

TEST_F(ViewsWindowStateTest, FramelessWindowsDragByTheirRegions) {
  delegate_->frameless = true;
  delegate_->resizable = false;
  delegate_->initial = CefRect(100, 100, 300, 200);
  ASSERT_TRUE(Open());
  HWND hwnd = window_->GetWindowHandle();
  const LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
  EXPECT_FALSE(style & WS_CAPTION);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);

  // A draggable bar with a hole in it that takes clicks as usual.
  window_->SetDraggableRegions(
      {CefDraggableRegion(CefRect(0, 0, 300, 30), true),
       CefDraggableRegion(CefRect(250, 0, 50, 30), false)});
  // The non-draggable second region cuts x 250 to 300 out of the first, so (260, 10) is ordinary
  // client area while (10, 10) acts as a caption. WM_NCHITTEST takes screen points, hence the
  // shift by the client origin.
  const CefRect client = window_->GetClientAreaBoundsInScreen();
  auto hit = [&](int x, int y) {
    return ::SendMessageW(hwnd, WM_NCHITTEST, 0,
                          MAKELPARAM(client.x + x, client.y + y));
  };
  EXPECT_EQ(HTCAPTION, hit(10, 10));
  EXPECT_EQ(HTCLIENT, hit(260, 10));
  EXPECT_EQ(HTCLIENT, hit(10, 100));
  window_->SetDraggableRegions({});
  EXPECT_EQ(HTCLIENT, hit(10, 10));
}

TEST_F(ViewsWindowStateTest, ShowStatesAndAlwaysOnTop) {
  delegate_->initial = CefRect(60, 60, 400, 300);
  ASSERT_TRUE(Open());
  HWND hwnd = window_->GetWindowHandle();

  window_->SetAlwaysOnTop(true);
  EXPECT_TRUE(window_->IsAlwaysOnTop());
  EXPECT_TRUE(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  window_->SetAlwaysOnTop(false);
  EXPECT_FALSE(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);

  window_->Maximize();
  Pump(50);
  EXPECT_TRUE(window_->IsMaximized());
  window_->Restore();
  Pump(50);
  EXPECT_FALSE(window_->IsMaximized());
  // Restore returns to the bounds from before Maximize.
  EXPECT_EQ(CefRect(60, 60, 400, 300), window_->GetBounds());

  // Full screen covers the monitor without a frame and gives the bounds
  // and frame back when it ends.
  window_->SetFullscreen(true);
  Pump(50);
  EXPECT_TRUE(window_->IsFullscreen());
  HMONITOR monitor = ::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info = {sizeof(info)};
  ::GetMonitorInfoW(monitor, &info);
  RECT r;
  ::GetWindowRect(hwnd, &r);
  // The window fills the whole monitor rectangle, not just its work area.
  EXPECT_EQ(info.rcMonitor.right - info.rcMonitor.left, r.right - r.left);
  EXPECT_EQ(info.rcMonitor.bottom - info.rcMonitor.top, r.bottom - r.top);
  EXPECT_FALSE(::GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION);
  window_->SetFullscreen(false);
  Pump(50);
  EXPECT_FALSE(window_->IsFullscreen());
  EXPECT_TRUE(::GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION);
  EXPECT_EQ(CefRect(60, 60, 400, 300), window_->GetBounds());

  window_->Minimize();
  Pump(50);
  EXPECT_TRUE(window_->IsMinimized());
  window_->Restore();
  Pump(50);
  EXPECT_FALSE(window_->IsMinimized());
}

TEST_F(ViewsWindowStateTest, TitleAndIconFromImages) {
  ASSERT_TRUE(Open());
  HWND hwnd = window_->GetWindowHandle();
  window_->SetTitle("Views \xE2\x80\x93 title");
  EXPECT_EQ("Views \xE2\x80\x93 title", window_->GetTitle().ToString());

  // 16 x 16 pixels of 4 bytes each: 1024 bytes for one bitmap at scale 1.0.
  std::vector<unsigned char> pixels(16 * 16 * 4, 0xFF);
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  ASSERT_TRUE(image->AddBitmap(1.0f, 16, 16, CEF_COLOR_TYPE_BGRA_8888,
                               CEF_ALPHA_TYPE_POSTMULTIPLIED, pixels.data(),
                               pixels.size()));
  window_->SetWindowIcon(image);
  EXPECT_TRUE(window_->GetWindowIcon()->IsSame(image));
  EXPECT_TRUE(::SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0));
  // A null image removes the small icon again.
  window_->SetWindowIcon(nullptr);
  EXPECT_FALSE(::SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0));
}

TEST_F(ViewsWindowStateTest, CenterWindowUsesTheWorkArea) {
  ASSERT_TRUE(Open());
  window_->CenterWindow(CefSize(300, 200));
  CefRefPtr<CefDisplay> display = window_->GetDisplay();
  ASSERT_TRUE(display);
  const CefRect work = display->GetWorkArea();
  const CefRect bounds = window_->GetBounds();
  EXPECT_EQ(300, bounds.width);
  EXPECT_EQ(200, bounds.height);
  // Integer division: a work area at (0, 0) of 1920 x 1040 puts the window at x 810 and y 420.
  EXPECT_EQ(work.x + (work.width - 300) / 2, bounds.x);
  EXPECT_EQ(work.y + (work.height - 200) / 2, bounds.y);
  EXPECT_TRUE(CefDisplay::GetPrimaryDisplay());
  EXPECT_GE(CefDisplay::GetDisplayCount(), 1u);
}

}  // namespace
