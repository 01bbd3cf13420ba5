#include "tests/kovrel/browser/osr_gl_painter_win.h"

#include <cstdint>
#include <vector>

#include "gtest/gtest.h"
#include "tests/kovrel/browser/gl_context_scope_win.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace client {
namespace {

// Colours as the framework's buffers hold them: 0xAARRGGBB in memory order
// B, G, R, A.
const uint32_t kBlue = 0xFF0000FF;
const uint32_t kRed = 0xFFFF0000;
const uint32_t kGreen = 0xFF00FF00;
const uint32_t kYellow = 0xFFFFFF00;
const uint32_t kClear = 0x00000000;

const int kWidth = 64;
const int kHeight = 48;

// Draws with the real OpenGL of the machine into a small window and reads
// the pixels back from the back buffer before it is presented.
class OsrGlPainterTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OsrGlPainterTest";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(0, L"OsrGlPainterTest", L"", WS_POPUP | WS_VISIBLE,
                            0, 0, kWidth, kHeight, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(hwnd_);
    hdc_ = GetDC(hwnd_);
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 16;
    pfd.iLayerType = PFD_MAIN_PLANE;
    SetPixelFormat(hdc_, ChoosePixelFormat(hdc_, &pfd), &pfd);
    hrc_ = wglCreateContext(hdc_);
    if (!hrc_)
      GTEST_SKIP() << "no OpenGL context here (no X display?)";
    wglMakeCurrent(hdc_, hrc_);
  }

  void TearDown() override {
    if (hrc_) {
      wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(hrc_);
    }
    if (hwnd_) {
      ReleaseDC(hwnd_, hdc_);
      DestroyWindow(hwnd_);
    }
  }

  static std::vector<uint32_t> Filled(int width, int height, uint32_t color) {
    return std::vector<uint32_t>(static_cast<size_t>(width) * height, color);
  }

  // The pixel at window position (x, y), y downwards, as 0xAARRGGBB with
  // alpha forced to 0xFF (the window has no alpha channel).
  uint32_t PixelAt(int x, int y) {
    uint8_t bgra[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, kHeight - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    return 0xFF000000u | (uint32_t(bgra[2]) << 16) | (uint32_t(bgra[1]) << 8) |
           bgra[0];
  }

  void PaintView(OsrGlPainter& painter,
                 const std::vector<uint32_t>& pixels,
                 const std::vector<CefRect>& dirty) {
    painter.OnPaint(nullptr, PET_VIEW, dirty, pixels.data(), kWidth, kHeight);
  }

  HWND hwnd_ = nullptr;
  HDC hdc_ = nullptr;
  HGLRC hrc_ = nullptr;
};

OsrRendererSettings Opaque() {
  OsrRendererSettings settings;
  settings.background_color = 0xFFFFFFFF;
  return settings;
}

TEST_F(OsrGlPainterTest, PartialPaintsReplaceOnlyTheirRects) {
  OsrGlPainter painter(Opaque());
  PaintView(painter, Filled(kWidth, kHeight, kBlue),
            {CefRect(0, 0, kWidth, kHeight)});

  // The second buffer is green everywhere but the rect; only the rect may
  // reach the texture.
  std::vector<uint32_t> second = Filled(kWidth, kHeight, kGreen);
  for (int y = 10; y < 15; ++y) {
    for (int x = 20; x < 26; ++x)
      second[y * kWidth + x] = kRed;
  }
  PaintView(painter, second, {CefRect(20, 10, 6, 5)});
  painter.Render();

  EXPECT_EQ(kRed, PixelAt(20, 10));
  EXPECT_EQ(kRed, PixelAt(25, 14));
  EXPECT_EQ(kBlue, PixelAt(19, 10));
  EXPECT_EQ(kBlue, PixelAt(26, 14));
  EXPECT_EQ(kBlue, PixelAt(20, 15));
  EXPECT_EQ(kBlue, PixelAt(0, 0));
  painter.Cleanup();
}

TEST_F(OsrGlPainterTest, TheBuffersFirstRowIsTheWindowsTop) {
  OsrGlPainter painter(Opaque());
  std::vector<uint32_t> pixels = Filled(kWidth, kHeight, kGreen);
  for (int x = 0; x < kWidth; ++x)
    pixels[x] = kRed;
  PaintView(painter, pixels, {CefRect(0, 0, kWidth, kHeight)});
  painter.Render();
  EXPECT_EQ(kRed, PixelAt(5, 0));
  EXPECT_EQ(kGreen, PixelAt(5, 1));
  EXPECT_EQ(kGreen, PixelAt(5, kHeight - 1));
  painter.Cleanup();
}

TEST_F(OsrGlPainterTest, UpdateRectIsOutlinedInRed) {
  OsrRendererSettings settings = Opaque();
  settings.show_update_rect = true;
  OsrGlPainter painter(settings);
  PaintView(painter, Filled(kWidth, kHeight, kBlue), {CefRect(10, 20, 30, 20)});
  painter.Render();
  // Corners of the outline: (11, 20) to (40, 39), and its four sides.
  EXPECT_EQ(kRed, PixelAt(11, 20));
  EXPECT_EQ(kRed, PixelAt(40, 20));
  EXPECT_EQ(kRed, PixelAt(40, 39));
  EXPECT_EQ(kRed, PixelAt(11, 39));
  EXPECT_EQ(kRed, PixelAt(25, 20));
  EXPECT_EQ(kRed, PixelAt(25, 39));
  EXPECT_EQ(kRed, PixelAt(11, 30));
  EXPECT_EQ(kRed, PixelAt(40, 30));
  EXPECT_EQ(kBlue, PixelAt(10, 30));
  EXPECT_EQ(kBlue, PixelAt(41, 30));
  EXPECT_EQ(kBlue, PixelAt(25, 19));
  EXPECT_EQ(kBlue, PixelAt(25, 40));
  EXPECT_EQ(kBlue, PixelAt(25, 30));
  EXPECT_EQ(kBlue, PixelAt(5, 5));
  painter.Cleanup();
}

TEST_F(OsrGlPainterTest, WithoutTheSwitchThereIsNoOutline) {
  OsrGlPainter painter(Opaque());
  PaintView(painter, Filled(kWidth, kHeight, kBlue), {CefRect(10, 20, 30, 20)});
  painter.Render();
  EXPECT_EQ(kBlue, PixelAt(11, 20));
  painter.Cleanup();
}

TEST_F(OsrGlPainterTest, TransparentPagesShowTheGradientBehind) {
  OsrRendererSettings settings;
  settings.background_color = 0x00000000;
  OsrGlPainter painter(settings);
  ASSERT_TRUE(painter.IsTransparent());
  PaintView(painter, Filled(kWidth, kHeight, kClear),
            {CefRect(0, 0, kWidth, kHeight)});
  painter.Render();
  const uint32_t bottom = PixelAt(kWidth / 2, kHeight - 1);
  const uint32_t top = PixelAt(kWidth / 2, 0);
  // Red below, blue above.
  EXPECT_GT((bottom >> 16) & 0xFF, 200u);
  EXPECT_LT(bottom & 0xFF, 55u);
  EXPECT_GT(top & 0xFF, 200u);
  EXPECT_LT((top >> 16) & 0xFF, 55u);
  painter.Cleanup();
}

TEST_F(OsrGlPainterTest, OpaquePagesHideTheGradient) {
  OsrGlPainter painter(Opaque());
  PaintView(painter, Filled(kWidth, kHeight, kClear),
            {CefRect(0, 0, kWidth, kHeight)});
  painter.Render();
  // The page's own (transparent black) pixels, not the gradient.
  EXPECT_EQ(0xFF000000u, PixelAt(kWidth / 2, kHeight - 1));
  painter.Cleanup();
}

TEST_F(OsrGlPainterTest, ATiltedOpaquePageShowsTheGradientAroundIt) {
  OsrGlPainter painter(Opaque());
  PaintView(painter, Filled(kWidth, kHeight, kGreen),
            {CefRect(0, 0, kWidth, kHeight)});
  // A vertical drag of 60 px turns the view 60 degrees about the x axis:
  // the page shrinks to half its height, the gradient shows above and
  // below.
  painter.AddRotation(-60, 0);
  painter.Render();
  EXPECT_EQ(kGreen, PixelAt(kWidth / 2, kHeight / 2));
  const uint32_t bottom = PixelAt(kWidth / 2, kHeight - 1);
  EXPECT_GT((bottom >> 16) & 0xFF, 200u);
  EXPECT_LT((bottom >> 8) & 0xFF, 55u);

  // Back flat: the page covers the window again.
  painter.SetRotation(0, 0);
  painter.Render();
  EXPECT_EQ(kGreen, PixelAt(kWidth / 2, kHeight - 1));
  painter.Cleanup();
}

TEST_F(OsrGlPainterTest, PopupIsDrawnWhereItWasPlaced) {
  OsrGlPainter painter(Opaque());
  PaintView(painter, Filled(kWidth, kHeight, kBlue),
            {CefRect(0, 0, kWidth, kHeight)});
  // Asked for at (50, 40), 20x10 in a 64x48 view: placed at (44, 38).
  painter.OnPopupSize(nullptr, CefRect(50, 40, 20, 10));
  EXPECT_EQ(CefRect(44, 38, 20, 10), painter.popup_rect());
  const std::vector<uint32_t> popup = Filled(20, 10, kYellow);
  painter.OnPaint(nullptr, PET_POPUP, {CefRect(0, 0, 20, 10)}, popup.data(), 20,
                  10);
  painter.Render();
  EXPECT_EQ(kYellow, PixelAt(44, 38));
  EXPECT_EQ(kYellow, PixelAt(63, 47));
  EXPECT_EQ(kBlue, PixelAt(43, 38));

  // Hidden: no popup paint lands any more.
  painter.OnPopupShow(nullptr, false);
  EXPECT_TRUE(painter.popup_rect().IsEmpty());
  painter.Cleanup();
}

TEST_F(OsrGlPainterTest, NothingIsDrawnBeforeTheFirstViewPaint) {
  OsrGlPainter painter(Opaque());
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  painter.Render();
  EXPECT_EQ(kGreen, PixelAt(10, 10));
}

}  // namespace
}  // namespace client
