// The OpenGL renderer puts frames into the window itself: what GDI reads
// back from the window is what the frame held. On the framework's UI
// thread (the test's own; the framework runs without a browser engine).

#include "tests/kovrel/browser/osr_gl_render_handler_win.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/context.h"
#include "gtest/gtest.h"
#include "include/cef_app.h"

namespace client {
namespace {

const int kWidth = 120;
const int kHeight = 80;

class OsrGlRenderHandlerTest : public testing::Test {
 protected:
  void SetUp() override {
    cef_core::SetEngineHooksForTesting(nullptr);
    ASSERT_TRUE(CefInitialize(CefMainArgs(::GetModuleHandleW(nullptr)),
                              CefSettings(), nullptr, nullptr));
    hwnd_ =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                        kHeight, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd_);
    settings_.background_color = 0xFFFFFFFF;
    settings_.begin_frame_rate = 30;
  }
  void TearDown() override {
    if (hwnd_)
      DestroyWindow(hwnd_);
    CefShutdown();
  }

  // The window's pixel at (x, y) as 0xRRGGBB.
  uint32_t WindowPixel(int x, int y) {
    HDC dc = GetDC(hwnd_);
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(hwnd_, dc);
    return (GetRValue(color) << 16) | (GetGValue(color) << 8) |
           GetBValue(color);
  }

  HWND hwnd_ = nullptr;
  OsrRendererSettings settings_;
};

TEST_F(OsrGlRenderHandlerTest, PaintedFramesShowInTheWindow) {
  OsrGlRenderHandler renderer(settings_, hwnd_);
  std::vector<uint32_t> frame(kWidth * kHeight, 0xFF0000FF);  // blue
  for (int x = 0; x < kWidth; ++x)
    frame[x] = 0xFFFF0000;  // the top row red
  renderer.OnPaint(nullptr, PET_VIEW, {CefRect(0, 0, kWidth, kHeight)},
                   frame.data(), kWidth, kHeight);
  if (!renderer.has_context())
    GTEST_SKIP() << "no OpenGL context here (no X display?)";

  EXPECT_EQ(0xFF0000u, WindowPixel(5, 0));
  EXPECT_EQ(0x0000FFu, WindowPixel(5, 1));
  EXPECT_EQ(0x0000FFu, WindowPixel(kWidth - 1, kHeight - 1));

  // A partial paint changes only its rect on the screen.
  std::vector<uint32_t> second(kWidth * kHeight, 0xFF00FF00);  // green
  renderer.OnPaint(nullptr, PET_VIEW, {CefRect(10, 10, 4, 4)}, second.data(),
                   kWidth, kHeight);
  EXPECT_EQ(0x00FF00u, WindowPixel(10, 10));
  EXPECT_EQ(0x00FF00u, WindowPixel(13, 13));
  EXPECT_EQ(0x0000FFu, WindowPixel(14, 14));
  EXPECT_EQ(0x0000FFu, WindowPixel(9, 9));
  EXPECT_EQ(0xFF0000u, WindowPixel(5, 0));

  // The view grows: the whole new frame shows.
  const int wider = kWidth + 20;
  std::vector<uint32_t> grown(wider * kHeight, 0xFFFFFF00);  // yellow
  SetWindowPos(hwnd_, nullptr, 0, 0, wider, kHeight, SWP_NOZORDER);
  renderer.OnPaint(nullptr, PET_VIEW, {CefRect(0, 0, wider, kHeight)},
                   grown.data(), wider, kHeight);
  EXPECT_EQ(0xFFFF00u, WindowPixel(wider - 1, kHeight - 1));
}

TEST_F(OsrGlRenderHandlerTest, RenderShowsTheLastFrameAgain) {
  OsrGlRenderHandler renderer(settings_, hwnd_);
  std::vector<uint32_t> frame(kWidth * kHeight, 0xFF00FF00);
  renderer.OnPaint(nullptr, PET_VIEW, {CefRect(0, 0, kWidth, kHeight)},
                   frame.data(), kWidth, kHeight);
  if (!renderer.has_context())
    GTEST_SKIP() << "no OpenGL context here (no X display?)";
  // Something else drew over the window.
  HDC dc = GetDC(hwnd_);
  RECT all = {0, 0, kWidth, kHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(hwnd_, dc);
  EXPECT_EQ(0u, WindowPixel(30, 30));

  renderer.Render();
  EXPECT_EQ(0x00FF00u, WindowPixel(30, 30));
}

}  // namespace
}  // namespace client
