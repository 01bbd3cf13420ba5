// The Direct3D 11 renderer, checked by reading back what it presented.
// Frames come in as the framework's pixel buffers and as textures made on
// the renderer's own device and handed to a layer the way an opened shared
// texture is. On the framework's UI thread (the test's own; the framework
// runs without a browser engine). Needs an X display for Wine's Direct3D.

#include "tests/kovrel/browser/osr_d3d11_render_handler_win.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/context.h"
#include "gtest/gtest.h"
#include "include/base/cef_logging.h"
#include "include/cef_app.h"

namespace client {
namespace {

// The renderer is initialised and the test window created at 64x48, so frames of this size need no
// resize.
const int kWidth = 64;
const int kHeight = 48;

// Colours are 0xAARRGGBB; in little-endian memory that is the B, G, R, A byte order of
// DXGI_FORMAT_B8G8R8A8_UNORM, so these vectors upload as they are.
const uint32_t kRed = 0xFFFF0000;
const uint32_t kGreen = 0xFF00FF00;
const uint32_t kBlue = 0xFF0000FF;
const uint32_t kWhite = 0xFFFFFFFF;
const uint32_t kMagenta = 0xFFFF00FF;

// Routes log messages into entries_ for its lifetime and removes the sink on destruction. Count
// counts the entries of exactly that severity whose message contains |text|.
class LogCapture {
 public:
  LogCapture() {
    cef_logging::SetLogSinkForTesting(
        [this](int severity, const char*, int, const std::string& message) {
          entries_.push_back({severity, message});
        });
  }
  ~LogCapture() { cef_logging::SetLogSinkForTesting(nullptr); }
  int Count(int severity, const std::string& text) const {
    int count = 0;
    for (const auto& entry : entries_) {
      if (entry.first == severity &&
          entry.second.find(text) != std::string::npos) {
        ++count;
      }
    }
    return count;
  }

 private:
  std::vector<std::pair<int, std::string>> entries_;
};

// Four quadrants, so that a mirrored, flipped or shifted frame differs.
std::vector<uint32_t> Quadrants(int width, int height) {
  // At 64x48 the split falls at x = 32 and y = 24: red top left, green top right, blue bottom
  // left, white bottom right.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2;
      const bool bottom = y >= height / 2;
      pixels[y * width + x] =
          bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
    }
  }
  return pixels;
}

std::vector<uint32_t> Solid(int width, int height, uint32_t color) {
  return std::vector<uint32_t>(static_cast<size_t>(width) * height, color);
}

class OsrD3d11RenderHandlerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Hooks are cleared before CefInitialize, which must succeed before any window or renderer is
    // made.
    cef_core::SetEngineHooksForTesting(nullptr);
    ASSERT_TRUE(CefInitialize(CefMainArgs(::GetModuleHandleW(nullptr)),
                              CefSettings(), nullptr, nullptr));
    // A visible borderless popup at the screen origin, exactly the frame's size, so that GetPixel
    // on it reads the presented pixels.
    hwnd_ =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                        kHeight, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd_);
    // These are read when MakeRenderer constructs the renderer, so a test that changes settings_
    // does so before REQUIRE_RENDERER.
    settings_.background_color = 0xFFFFFFFF;
    settings_.begin_frame_rate = 30;
    settings_.shared_texture_enabled = true;
  }
  void TearDown() override {
    // The renderer goes first, while its window and the framework still exist. The device seam is
    // reset so that a test's fake creation function does not reach the next test.
    renderer_.reset();
    D3dDevice::SetCreateFunctionForTesting(nullptr);
    if (hwnd_)
      DestroyWindow(hwnd_);
    CefShutdown();
  }

  // False (and the test skipped) where Direct3D is not available at all.
  bool MakeRenderer() {
    renderer_.reset(new OsrD3d11RenderHandler(settings_, hwnd_));
    // Initialize returns false when no device or swap chain can be made; REQUIRE_RENDERER turns
    // that into a skip.
    return renderer_->Initialize(nullptr, kWidth, kHeight);
  }

  std::shared_ptr<D3dTexture> Texture(const std::vector<uint32_t>& pixels,
                                      int width,
                                      int height) {
    // Tightly packed rows of width * 4 bytes, made on the renderer's own device.
    return renderer_->device()->CreateTexture(
        width, height, DXGI_FORMAT_B8G8R8A8_UNORM, pixels.data(), width * 4);
  }

  uint32_t Presented(int x, int y) const {
    // Indexes the renderer's frame by frame_width and forces alpha to 0xFF, so only colour is
    // compared.
    return renderer_->frame()[y * renderer_->frame_width() + x] | 0xFF000000;
  }

  // Every presented pixel against |expected|; the first few mismatches.
  void ExpectFrame(const std::vector<uint32_t>& expected,
                   int width,
                   int height) {
    // Sizes are asserted first so the loop cannot index past the frame. Every mismatch is counted,
    // but only the first five are reported, since ++mismatches runs only for a differing pixel.
    ASSERT_EQ(width, renderer_->frame_width());
    ASSERT_EQ(height, renderer_->frame_height());
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t want = expected[y * width + x] | 0xFF000000;
        if (Presented(x, y) != want && ++mismatches <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                        << Presented(x, y) << ", expected " << want;
        }
      }
    }
    EXPECT_EQ(0, mismatches);
  }

  // The window's pixel at (x, y) as 0xFFRRGGBB.
  uint32_t WindowPixel(int x, int y) {
    // GetPixel's COLORREF holds red in the low byte, so the channels are repacked into 0xFFRRGGBB
    // to match the constants.
    HDC dc = GetDC(hwnd_);
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(hwnd_, dc);
    return 0xFF000000 | (GetRValue(color) << 16) | (GetGValue(color) << 8) |
           GetBValue(color);
  }

  HWND hwnd_ = nullptr;
  OsrRendererSettings settings_;
  std::unique_ptr<OsrD3d11RenderHandler> renderer_;
};

// The do/while(0) makes the macro one statement; GTEST_SKIP returns from the test body.
#define REQUIRE_RENDERER()                                        \
  do {                                                            \
    if (!MakeRenderer())                                          \
      GTEST_SKIP() << "no Direct3D 11 device or swap chain here"; \
  } while (0)

TEST_F(OsrD3d11RenderHandlerTest, ATextureOnTheLayerPathIsPresentedAsItIs) {
  REQUIRE_RENDERER();
  const std::vector<uint32_t> pattern = Quadrants(kWidth, kHeight);
  auto texture = Texture(pattern, kWidth, kHeight);
  ASSERT_TRUE(texture);
  // A texture handed straight to the browser layer's frame buffer takes the same path as an opened
  // shared texture. The window is then sampled 2 or 3 pixels in from each corner, away from the
  // quadrant borders.
  renderer_->browser_layer()->frame_buffer()->SetTexture(texture);
  renderer_->Render();

  ExpectFrame(pattern, kWidth, kHeight);
  // And the window shows it.
  EXPECT_EQ(kRed, WindowPixel(2, 2));
  EXPECT_EQ(kGreen, WindowPixel(kWidth - 3, 2));
  EXPECT_EQ(kBlue, WindowPixel(2, kHeight - 3));
  EXPECT_EQ(kWhite, WindowPixel(kWidth - 3, kHeight - 3));
}

TEST_F(OsrD3d11RenderHandlerTest, ThePopupLayerIsComposedOverTheView) {
  REQUIRE_RENDERER();
  std::vector<uint32_t> expected = Quadrants(kWidth, kHeight);
  renderer_->browser_layer()->frame_buffer()->SetTexture(
      Texture(expected, kWidth, kHeight));
  renderer_->Render();

  renderer_->OnPopupShow(nullptr, true);
  ASSERT_TRUE(renderer_->popup_layer());
  // Asked for past the bottom-right corner: drawn moved inside the view.
  const int pw = 16, ph = 8;
  // Requested at (60, 46), the 16x8 popup would overrun the 64x48 view, so it is placed at (48,
  // 40); the offsets are the distance it moved, 12 and 6.
  renderer_->OnPopupSize(nullptr, CefRect(kWidth - 4, kHeight - 2, pw, ph));
  const CefRect placed(kWidth - pw, kHeight - ph, pw, ph);
  EXPECT_EQ(placed, renderer_->popup_layer()->placed());
  EXPECT_EQ(pw - 4, renderer_->PopupOffsetX());
  EXPECT_EQ(ph - 2, renderer_->PopupOffsetY());
  // The placed rect, not the requested one, decides hit testing: its top-left corner is inside,
  // and the pixel to its left is not.
  EXPECT_TRUE(renderer_->IsOverPopup(placed.x, placed.y));
  EXPECT_FALSE(renderer_->IsOverPopup(placed.x - 1, placed.y));

  renderer_->popup_layer()->frame_buffer()->SetTexture(
      Texture(Solid(pw, ph, kMagenta), pw, ph));
  renderer_->Render();
  // Magenta is opaque, so the placed rect simply replaces the view's pixels.
  for (int y = placed.y; y < placed.y + ph; ++y) {
    for (int x = placed.x; x < placed.x + pw; ++x)
      expected[y * kWidth + x] = kMagenta;
  }
  ExpectFrame(expected, kWidth, kHeight);

  // Hidden: the layer goes and the view shows again at once.
  renderer_->OnPopupShow(nullptr, false);
  EXPECT_FALSE(renderer_->popup_layer());
  EXPECT_FALSE(renderer_->IsOverPopup(placed.x, placed.y));
  EXPECT_EQ(0, renderer_->PopupOffsetX());
  ExpectFrame(Quadrants(kWidth, kHeight), kWidth, kHeight);
}

TEST_F(OsrD3d11RenderHandlerTest, APopupBlendsWithPremultipliedAlpha) {
  REQUIRE_RENDERER();
  // OnPaint presents on its own; the frame is read here without calling Render.
  renderer_->OnPaint(nullptr, PET_VIEW, {CefRect(0, 0, kWidth, kHeight)},
                     Solid(kWidth, kHeight, kRed).data(), kWidth, kHeight);
  renderer_->OnPopupShow(nullptr, true);
  renderer_->OnPopupSize(nullptr, CefRect(0, 0, kWidth, kHeight));
  // Half-transparent green, premultiplied: (0, 0x80, 0) with alpha 0x80.
  const std::vector<uint32_t> half = Solid(kWidth, kHeight, 0x80008000);
  renderer_->OnPaint(nullptr, PET_POPUP, {CefRect(0, 0, kWidth, kHeight)},
                     half.data(), kWidth, kHeight);
  // green + red * (1 - 0.5)
  const uint32_t pixel = Presented(10, 10);
  // Premultiplied over: 0x80 green plus red 0xFF * (1 - 0x80/0xFF) ≈ 0x7F. The tolerance of 1
  // allows rounding either way.
  EXPECT_NEAR(0x7F, (pixel >> 16) & 0xFF, 1) << std::hex << pixel;
  EXPECT_NEAR(0x80, (pixel >> 8) & 0xFF, 1) << std::hex << pixel;
  EXPECT_EQ(0u, pixel & 0xFF) << std::hex << pixel;
}

TEST_F(OsrD3d11RenderHandlerTest, PaintedBuffersUpdateOnlyTheirDirtyRects) {
  REQUIRE_RENDERER();
  // The info line about pixel buffers must appear once here and still only once after the later
  // paints, so it is logged for the first paint alone.
  LogCapture log;
  const std::vector<uint32_t> first = Quadrants(kWidth, kHeight);
  renderer_->OnPaint(nullptr, PET_VIEW, {CefRect(0, 0, kWidth, kHeight)},
                     first.data(), kWidth, kHeight);
  ExpectFrame(first, kWidth, kHeight);
  EXPECT_EQ(1, log.Count(cef_logging::LOG_INFO,
                         "d3d11: Frames arrive as pixel buffers"));

  // A buffer that differs everywhere, with one dirty rect: only that rect
  // may change on the screen.
  const std::vector<uint32_t> second = Solid(kWidth, kHeight, kMagenta);
  // Dirty (5, 6, 7, 3) covers columns 5..11 and rows 6..8; everything else must keep the first
  // frame.
  const CefRect dirty(5, 6, 7, 3);
  renderer_->OnPaint(nullptr, PET_VIEW, {dirty}, second.data(), kWidth,
                     kHeight);
  std::vector<uint32_t> expected = first;
  for (int y = dirty.y; y < dirty.y + dirty.height; ++y) {
    for (int x = dirty.x; x < dirty.x + dirty.width; ++x)
      expected[y * kWidth + x] = kMagenta;
  }
  ExpectFrame(expected, kWidth, kHeight);
  // Only the changed part is copied to the window, and to the right place.
  EXPECT_EQ(kMagenta, WindowPixel(dirty.x, dirty.y));
  EXPECT_EQ(kMagenta,
            WindowPixel(dirty.x + dirty.width - 1, dirty.y + dirty.height - 1));
  // One pixel to the left of the rect and one below it stay red from the first frame's top-left
  // quadrant.
  EXPECT_EQ(kRed, WindowPixel(dirty.x - 1, dirty.y));
  EXPECT_EQ(kRed, WindowPixel(dirty.x, dirty.y + dirty.height));

  // Dirty rects reaching out of the view are clipped, not trusted.
  renderer_->OnPaint(nullptr, PET_VIEW, {CefRect(-10, -10, 12, 12)},
                     second.data(), kWidth, kHeight);
  // (-10, -10, 12, 12) clipped to the view is (0, 0, 2, 2), so just the four top-left pixels turn
  // magenta.
  expected[0] = expected[1] = expected[kWidth] = expected[kWidth + 1] =
      kMagenta;
  ExpectFrame(expected, kWidth, kHeight);
  EXPECT_EQ(1, log.Count(cef_logging::LOG_INFO,
                         "d3d11: Frames arrive as pixel buffers"));
}

TEST_F(OsrD3d11RenderHandlerTest, ALargeDirtyRectWritesTheWholeBuffer) {
  REQUIRE_RENDERER();
  renderer_->OnPaint(nullptr, PET_VIEW, {CefRect(0, 0, kWidth, kHeight)},
                     Solid(kWidth, kHeight, kRed).data(), kWidth, kHeight);
  // Most of the view changed: the texture takes the buffer whole (which
  // holds the whole view) and the window is redrawn.
  const std::vector<uint32_t> next = Quadrants(kWidth, kHeight);
  // The dirty rect leaves out the bottom four rows, yet the whole frame must match |next|. Pixel
  // (63, 47), outside the rect, turns white, which only a whole-buffer upload gives.
  renderer_->OnPaint(nullptr, PET_VIEW, {CefRect(0, 0, kWidth, kHeight - 4)},
                     next.data(), kWidth, kHeight);
  ExpectFrame(next, kWidth, kHeight);
  EXPECT_EQ(kWhite, WindowPixel(kWidth - 1, kHeight - 1));
  // And again, through the same upload texture.
  const std::vector<uint32_t> third = Solid(kWidth, kHeight, kGreen);
  renderer_->OnPaint(nullptr, PET_VIEW, {CefRect(0, 0, kWidth, kHeight)},
                     third.data(), kWidth, kHeight);
  ExpectFrame(third, kWidth, kHeight);
}

TEST_F(OsrD3d11RenderHandlerTest, ASizeChangeResizesTheSwapChainToTheFrame) {
  REQUIRE_RENDERER();
  renderer_->OnPaint(nullptr, PET_VIEW, {CefRect(0, 0, kWidth, kHeight)},
                     Quadrants(kWidth, kHeight).data(), kWidth, kHeight);
  // Wider only: both dimensions are compared as a pair.
  const int wider = kWidth + 24;
  const std::vector<uint32_t> grown = Quadrants(wider, kHeight);
  // Only an 8x8 rect is dirty, yet the new 88x48 size must reach both the composition and the
  // frame, so a size change outweighs the dirty rects.
  renderer_->OnPaint(nullptr, PET_VIEW, {CefRect(0, 0, 8, 8)}, grown.data(),
                     wider, kHeight);
  ExpectFrame(grown, wider, kHeight);
  EXPECT_EQ(wider, renderer_->composition()->width());
  EXPECT_EQ(kHeight, renderer_->composition()->height());
  EXPECT_TRUE(renderer_->composition()->vsync());
  // With external begin frames off, vsync is on and the last present used a sync interval of 1.
  EXPECT_EQ(1, renderer_->last_sync_interval());
}

TEST_F(OsrD3d11RenderHandlerTest, ExternalBeginFramesPresentWithoutVsync) {
  // This is set before the renderer is made, since MakeRenderer builds the renderer from
  // settings_.
  settings_.external_begin_frame_enabled = true;
  REQUIRE_RENDERER();
  renderer_->OnPaint(nullptr, PET_VIEW, {CefRect(0, 0, kWidth, kHeight)},
                     Solid(kWidth, kHeight, kBlue).data(), kWidth, kHeight);
  EXPECT_EQ(0, renderer_->last_sync_interval());
  EXPECT_FALSE(renderer_->composition()->vsync());
}

TEST_F(OsrD3d11RenderHandlerTest, NothingIsPresentedBeforeTheFirstFrame) {
  REQUIRE_RENDERER();
  renderer_->Render();
  EXPECT_EQ(0, renderer_->frame_width());
  // A last_sync_interval of -1 here marks that nothing has been presented.
  EXPECT_EQ(-1, renderer_->last_sync_interval());
  // A popup hidden before any paint renders nothing either, and a popup
  // paint or size without a popup layer is ignored.
  renderer_->OnPopupShow(nullptr, true);
  renderer_->OnPopupShow(nullptr, false);
  renderer_->OnPopupSize(nullptr, CefRect(0, 0, 10, 10));
  renderer_->OnPaint(nullptr, PET_POPUP, {CefRect(0, 0, 4, 4)},
                     Solid(4, 4, kRed).data(), 4, 4);
  // The width still being 0 shows that none of the popup calls above presented a frame.
  EXPECT_EQ(0, renderer_->frame_width());
}

TEST_F(OsrD3d11RenderHandlerTest, AHandleThatCannotBeOpenedLeavesNoTexture) {
  REQUIRE_RENDERER();
  LogCapture log;
  // The handle opens nothing: no texture is kept, exactly one error is logged and no frame is
  // presented.
  renderer_->OnAcceleratedPaint(nullptr, PET_VIEW, {},
                                reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(nullptr, renderer_->browser_layer()->frame_buffer()->texture());
  EXPECT_EQ(1, log.Count(cef_logging::LOG_ERROR,
                         "d3d11: Could not open shared texture!"));
  EXPECT_EQ(0, renderer_->frame_width());
}

TEST_F(OsrD3d11RenderHandlerTest, AKeyedMutexTextureIsDrawnBetweenLocks) {
  REQUIRE_RENDERER();
  const std::vector<uint32_t> pattern = Quadrants(kWidth, kHeight);
  // A shareable B8G8R8A8 texture with a keyed mutex, filled with the quadrants at a row pitch of
  // kWidth * 4, so that the renderer's locking path is taken.
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = kWidth;
  desc.Height = kHeight;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  desc.MiscFlags = D3D11_RESOURCE_MISC_SHARED_KEYEDMUTEX;
  D3D11_SUBRESOURCE_DATA data = {pattern.data(), kWidth * 4, 0};
  ComPtr<ID3D11Texture2D> raw;
  // Creation can fail where keyed-mutex sharing is not supported, which makes this a skip rather
  // than a failure.
  if (FAILED(renderer_->device()->get()->CreateTexture2D(&desc, &data, &raw)))
    GTEST_SKIP() << "textures with a keyed mutex cannot be made here";
  ComPtr<ID3D11ShaderResourceView> view;
  ASSERT_HRESULT_SUCCEEDED(renderer_->device()->get()->CreateShaderResourceView(
      raw.Get(), nullptr, &view));
  // The texture is wrapped the way an opened shared texture is, with its own view; has_keyed_mutex
  // must see the mutex for the test to mean anything.
  auto texture = std::make_shared<D3dTexture>(raw, view, nullptr);
  ComPtr<IDXGIKeyedMutex> mutex;
  if (FAILED(raw.As(&mutex)) || !texture->has_keyed_mutex())
    GTEST_SKIP() << "no keyed mutex on such a texture here";

  renderer_->browser_layer()->frame_buffer()->SetTexture(texture);
  renderer_->Render();
  ExpectFrame(pattern, kWidth, kHeight);
  // The renderer let go of it: the producer can take it at once.
  EXPECT_EQ(S_OK, mutex->AcquireSync(0, 0));

  // Held by the producer: the view is not drawn (the clear colour shows),
  // and the frame does not wait for long.
  const DWORD start = GetTickCount();
  // AcquireSync(0, 0) above succeeded only because the renderer had released key 0. Now the test
  // holds it, so Render must give up within 2 seconds and present only the clear colour: blue at
  // (2, 2), where the view would show red.
  renderer_->Render();
  EXPECT_LT(GetTickCount() - start, 2000u);
  EXPECT_EQ(kBlue, Presented(2, 2));
  // Released so that the key is free again before teardown.
  mutex->ReleaseSync(0);
}

// The device seam: a runtime that does not know level 11_1 rejects the
// whole list; a machine without Direct3D answers nothing at all.
std::vector<UINT> g_level_counts;

// Records how many levels each call asks for and fails with E_INVALIDARG whenever 11_1 is among
// them; any other list goes to the real D3D11CreateDevice.
HRESULT WINAPI RejectingLevel11_1(IDXGIAdapter* adapter,
                                  D3D_DRIVER_TYPE type,
                                  HMODULE software,
                                  UINT flags,
                                  const D3D_FEATURE_LEVEL* levels,
                                  UINT count,
                                  UINT sdk,
                                  ID3D11Device** device,
                                  D3D_FEATURE_LEVEL* level,
                                  ID3D11DeviceContext** context) {
  g_level_counts.push_back(count);
  for (UINT i = 0; i < count; ++i) {
    if (levels[i] == D3D_FEATURE_LEVEL_11_1)
      return E_INVALIDARG;
  }
  return D3D11CreateDevice(adapter, type, software, flags, levels, count, sdk,
                           device, level, context);
}

HRESULT WINAPI NoDevice(IDXGIAdapter*,
                        D3D_DRIVER_TYPE,
                        HMODULE,
                        UINT,
                        const D3D_FEATURE_LEVEL*,
                        UINT,
                        UINT,
                        ID3D11Device**,
                        D3D_FEATURE_LEVEL*,
                        ID3D11DeviceContext**) {
  // DXGI_ERROR_UNSUPPORTED is 0x887A0004, the code the expected warning shows in lowercase hex.
  return DXGI_ERROR_UNSUPPORTED;
}

TEST_F(OsrD3d11RenderHandlerTest, Level11_1RejectedIsRetriedWithoutIt) {
  g_level_counts.clear();
  D3dDevice::SetCreateFunctionForTesting(&RejectingLevel11_1);
  LogCapture log;
  std::shared_ptr<D3dDevice> device = D3dDevice::Create();
  // Two calls and no device mean the retry reached the real runtime and it had no device, which is
  // a skip rather than a failure.
  if (g_level_counts.size() == 2 && !device)
    GTEST_SKIP() << "no Direct3D 11 device here";
  ASSERT_TRUE(device);
  // The first call asks for four levels, including 11_1, and the retry for the remaining three;
  // the device got can therefore be at most 11_0.
  EXPECT_EQ((std::vector<UINT>{4, 3}), g_level_counts);
  EXPECT_LE(device->feature_level(), D3D_FEATURE_LEVEL_11_0);
  // There is one adapter line, and it must match SelectedAdapterText for the adapter and level
  // actually chosen.
  EXPECT_EQ(1, log.Count(cef_logging::LOG_INFO, "d3d11: Selected adapter "));
  EXPECT_EQ(1, log.Count(cef_logging::LOG_INFO,
                         SelectedAdapterText(device->adapter_name(),
                                             device->feature_level())));
}

TEST_F(OsrD3d11RenderHandlerTest, WithoutADeviceInitializeFailsAndSaysWhy) {
  D3dDevice::SetCreateFunctionForTesting(&NoDevice);
  LogCapture log;
  OsrD3d11RenderHandler renderer(settings_, hwnd_);
  // Initialize fails, and one warning names the failing call and its HRESULT; the Render and
  // OnPaint that follow must return without a device.
  EXPECT_FALSE(renderer.Initialize(nullptr, kWidth, kHeight));
  EXPECT_EQ(1, log.Count(cef_logging::LOG_WARNING,
                         "d3d11: No Direct3D 11 device (D3D11CreateDevice "
                         "0x887a0004)"));
  // Safe to use and destroy after a failed start.
  renderer.Render();
  renderer.OnPaint(nullptr, PET_VIEW, {CefRect(0, 0, 2, 2)},
                   Solid(2, 2, kRed).data(), 2, 2);
}

TEST_F(OsrD3d11RenderHandlerTest, ShadersThatDoNotCompileGiveNoEffect) {
  REQUIRE_RENDERER();
  LogCapture log;
  EXPECT_TRUE(renderer_->device()->CreateDefaultEffect());
  // The vertex shader's parameter list is unbalanced, so compilation fails: CreateEffect returns
  // false and logs one error containing "did not compile".
  EXPECT_FALSE(renderer_->device()->CreateEffect(
      "float4 main( : SV_POSITION { }", "main", "vs_4_0",
      "float4 main() : SV_Target { return 1; }", "main", "ps_4_0"));
  EXPECT_EQ(1, log.Count(cef_logging::LOG_ERROR, "did not compile"));
}

}  // namespace
}  // namespace client
