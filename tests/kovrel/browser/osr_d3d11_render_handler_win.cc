/*
 * Renders the browser off screen with Direct3D 11 and copies each result into the window with GDI.
 * Initialize creates the device, a hidden surface window that the swap chain draws into, and a
 * composition holding the full-size browser layer; showing a popup adds a second layer on top, and
 * hiding it removes that layer. OnPaint uploads pixel buffers into the target layer's frame
 * buffer, and OnAcceleratedPaint opens shared textures into it. Both then call RenderRegion, which
 * sizes the composition and the swap chain to the view texture, draws, reads the back buffer into
 * frame_, and copies the region it read to the window before Present.
 */
#include "tests/kovrel/browser/osr_d3d11_render_handler_win.h"

#include <algorithm>

#include "include/base/cef_logging.h"
#include "include/wrapper/cef_helpers.h"

namespace client {

namespace {

const wchar_t kSurfaceClass[] = L"Client_OsrD3d11Surface";

// Browser textures are stored top row first, as the quad samples them.
const bool kFlipBrowserLayers = false;

void RegisterSurfaceClass(HINSTANCE instance) {
  // The flag is set before the call, so registration is attempted only once per process.
  static bool registered = false;
  if (registered)
    return;
  registered = true;
  WNDCLASSEXW wcex = {};
  wcex.cbSize = sizeof(wcex);
  wcex.lpfnWndProc = DefWindowProcW;
  wcex.hInstance = instance;
  wcex.lpszClassName = kSurfaceClass;
  RegisterClassExW(&wcex);
}

uint64_t ClockMicroseconds() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  const uint64_t ticks = static_cast<uint64_t>(counter.QuadPart);
  const uint64_t per_second = static_cast<uint64_t>(frequency.QuadPart);
  // Whole seconds and the remainder are scaled separately, so the counter is never multiplied by a
  // million in one step. Example: at 10 MHz, 25000000 ticks give 2000000 + 500000 = 2500000 µs.
  return (ticks / per_second) * 1000000u +
         (ticks % per_second) * 1000000u / per_second;
}

}  // namespace

OsrD3d11RenderHandler::OsrD3d11RenderHandler(
    const OsrRendererSettings& settings,
    HWND hwnd)
    : OsrRenderHandlerWin(settings, hwnd) {}

// Layers and the composition go before the device they refer to, and the swap chain goes before
// the surface window it draws into.
OsrD3d11RenderHandler::~OsrD3d11RenderHandler() {
  popup_layer_.reset();
  browser_layer_.reset();
  composition_.reset();
  swap_chain_.reset();
  device_.reset();
  DestroySurface();
}

bool OsrD3d11RenderHandler::Initialize(CefRefPtr<CefBrowser> browser,
                                       int width,
                                       int height) {
  CEF_REQUIRE_UI_THREAD();
  device_ = D3dDevice::Create();
  if (!device_)
    return false;

  // Never shown: a hidden top-level window only lends the swap chain its
  // drawable (see the class comment).
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterSurfaceClass(instance);
  // Both sides are at least 1, so the window never has a zero size. The extended styles keep it
  // from taking focus and from showing on the taskbar.
  surface_hwnd_ =
      CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kSurfaceClass,
                      nullptr, WS_POPUP, 0, 0, std::max(width, 1),
                      std::max(height, 1), nullptr, nullptr, instance, nullptr);
  if (!surface_hwnd_) {
    LOG(WARNING) << "d3d11: No surface window for the swap chain (error "
                 << GetLastError() << ").";
    device_.reset();
    return false;
  }
  // A size of 0 takes the surface window's client size.
  swap_chain_ = device_->CreateSwapChain(surface_hwnd_, 0, 0);
  if (!swap_chain_) {
    device_.reset();
    DestroySurface();
    return false;
  }

  browser_layer_ = std::make_shared<D3dLayer>(device_, kFlipBrowserLayers);
  composition_ = std::make_shared<D3dComposition>(device_, width, height);
  composition_->AddLayer(browser_layer_);
  // Bounds {0,0,1,1} cover the whole composition.
  browser_layer_->Move(D3dBounds{0, 0, 1, 1});

  // Origin for the seconds passed to Tick.
  start_time_us_ = ClockMicroseconds();
  AttachBrowser(browser);
  return true;
}

void OsrD3d11RenderHandler::DestroySurface() {
  // IsWindow keeps a handle that no longer names a window from being destroyed.
  if (surface_hwnd_ && IsWindow(surface_hwnd_))
    DestroyWindow(surface_hwnd_);
  surface_hwnd_ = nullptr;
}

// Rotation has no effect in this renderer.
void OsrD3d11RenderHandler::SetRotation(float spinX, float spinY) {}

// Rotation has no effect in this renderer.
void OsrD3d11RenderHandler::AddRotation(float deltaX, float deltaY) {}

// x and y are device pixels, tested against the place where the popup was actually put.
bool OsrD3d11RenderHandler::IsOverPopup(int x, int y) const {
  return popup_layer_ && popup_layer_->Contains(x, y);
}

// The shift from where the popup was requested to where it was placed. A request at x 700 placed
// at x 600 gives 100, and no popup gives 0.
int OsrD3d11RenderHandler::PopupOffsetX() const {
  return popup_layer_ ? popup_layer_->OffsetX() : 0;
}

int OsrD3d11RenderHandler::PopupOffsetY() const {
  return popup_layer_ ? popup_layer_->OffsetY() : 0;
}

void OsrD3d11RenderHandler::OnPopupShow(CefRefPtr<CefBrowser> browser,
                                        bool show) {
  CEF_REQUIRE_UI_THREAD();
  if (!composition_)
    return;
  // Showing a popup again replaces the existing popup layer with a new, empty one added last,
  // which puts it on top. Its bounds come later from OnPopupSize.
  if (show) {
    if (popup_layer_)
      composition_->RemoveLayer(popup_layer_);
    popup_layer_ = std::make_shared<D3dPopupLayer>(device_, kFlipBrowserLayers);
    composition_->AddLayer(popup_layer_);
    return;
  }
  if (!popup_layer_)
    return;
  composition_->RemoveLayer(popup_layer_);
  popup_layer_.reset();
  // Redraws so the popup's pixels leave the window. A newly shown popup waits for its first paint
  // before anything is drawn.
  Render();
}

void OsrD3d11RenderHandler::OnPopupSize(CefRefPtr<CefBrowser> browser,
                                        const CefRect& rect) {
  CEF_REQUIRE_UI_THREAD();
  // The framework sizes a popup only while it is shown; anything else is
  // ignored rather than trusted.
  if (popup_layer_)
    popup_layer_->SetPopupBounds(rect);
}

D3dLayer* OsrD3d11RenderHandler::TargetLayer(
    CefRenderHandler::PaintElementType type) const {
  // Null for a popup paint while no popup is shown; callers then drop that paint.
  if (type == PET_POPUP)
    return popup_layer_.get();
  return browser_layer_.get();
}

void OsrD3d11RenderHandler::OnPaint(
    CefRefPtr<CefBrowser> browser,
    CefRenderHandler::PaintElementType type,
    const CefRenderHandler::RectList& dirtyRects,
    const void* buffer,
    int width,
    int height) {
  CEF_REQUIRE_UI_THREAD();
  D3dLayer* layer = TargetLayer(type);
  if (!layer)
    return;
  if (!told_of_pixel_buffers_) {
    told_of_pixel_buffers_ = true;
    LOG(INFO) << "d3d11: Frames arrive as pixel buffers, not shared "
                 "textures; each is copied into a texture of this device.";
  }
  // Computed before Upload, because it compares against the size of the texture as it stands now.
  // After a resize it is empty, which means the whole frame.
  const CefRect changed = ChangedRegion(type, dirtyRects, width, height);
  bool whole = false;
  if (layer->frame_buffer()->Upload(buffer, width, height, dirtyRects,
                                    &whole)) {
    // A whole upload shows the buffer as it is, beyond the dirty rects.
    RenderRegion(whole ? CefRect() : changed);
  }
}

void OsrD3d11RenderHandler::OnAcceleratedPaint(
    CefRefPtr<CefBrowser> browser,
    CefRenderHandler::PaintElementType type,
    const CefRenderHandler::RectList& dirtyRects,
    void* share_handle) {
  CEF_REQUIRE_UI_THREAD();
  D3dLayer* layer = TargetLayer(type);
  if (!layer)
    return;
  // If opening fails, the layer is left without a texture. For the view layer, RenderRegion then
  // returns before drawing.
  layer->frame_buffer()->OpenSharedTexture(share_handle);
  Render();
}

CefRect OsrD3d11RenderHandler::ChangedRegion(
    CefRenderHandler::PaintElementType type,
    const CefRenderHandler::RectList& dirtyRects,
    int width,
    int height) const {
  D3dTexture* view =
      browser_layer_ ? browser_layer_->frame_buffer()->texture() : nullptr;
  // A paint of anything other than the view, a popup being shown, no dirty rects, or a change of
  // size all give an empty rect, which means the whole frame.
  if (type != PET_VIEW || popup_layer_ || dirtyRects.empty() || !view ||
      view->width() != width || view->height() != height) {
    return CefRect();
  }
  // The bounding box of the clipped rects. In a 100×100 view, {10,10,20,20} and {50,40,10,10} give
  // {10,10,50,40}.
  int left = width, top = height, right = 0, bottom = 0;
  for (const CefRect& rect : dirtyRects) {
    left = std::min(left, std::max(rect.x, 0));
    top = std::min(top, std::max(rect.y, 0));
    right = std::max(right, std::min(rect.x + rect.width, width));
    bottom = std::max(bottom, std::min(rect.y + rect.height, height));
  }
  if (right <= left || bottom <= top)
    return CefRect();
  return CefRect(left, top, right - left, bottom - top);
}

void OsrD3d11RenderHandler::Render() {
  // An empty region means the whole frame.
  RenderRegion(CefRect());
}

void OsrD3d11RenderHandler::RenderRegion(const CefRect& region) {
  CEF_REQUIRE_UI_THREAD();
  if (!swap_chain_)
    return;
  D3dContext* context = device_->context();
  ID3D11DeviceContext* d3d11_ctx = context ? context->get() : nullptr;
  CHECK(d3d11_ctx);

  // Seconds since Initialize.
  const double seconds = (ClockMicroseconds() - start_time_us_) / 1000000.0;
  composition_->Tick(seconds);
  swap_chain_->Bind(context);

  // Until the view has a texture there is no size to compose at; the
  // window keeps what it shows.
  D3dTexture* view = browser_layer_->frame_buffer()->texture();
  if (!view)
    return;
  // With external begin frames, vsync is off and Present uses interval 0, so frames are not paced
  // by the display.
  const bool external = settings().external_begin_frame_enabled;
  composition_->Resize(!external, view->width(), view->height());
  swap_chain_->Resize(view->width(), view->height());
  // Nothing is drawn or copied while the swap chain has no render target.
  if (!swap_chain_->has_render_target())
    return;

  // Opaque blue shows only where the layers leave gaps.
  swap_chain_->Clear(0, 0, 1, 1);
  // Pixels outside the region are never read back this frame, so they
  // need not be drawn.
  swap_chain_->SetScissor(context, region);
  composition_->Render(context);

  // Read before Present: the buffer's content is undefined after it.
  CefRect read = region;
  // ReadBack fills frame_ and its size; only the rect it leaves in read is copied to the window.
  if (swap_chain_->ReadBack(&read, &frame_, &frame_width_, &frame_height_))
    CopyFrameToWindow(read);
  last_sync_interval_ = external ? 0 : 1;
  swap_chain_->Present(last_sync_interval_);
}

void OsrD3d11RenderHandler::CopyFrameToWindow(const CefRect& region) {
  // Nothing is copied before a frame has been read or once the window is gone.
  if (frame_width_ <= 0 || frame_height_ <= 0 || !IsWindow(hwnd()))
    return;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = frame_width_;
  info.bmiHeader.biHeight = -frame_height_;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const CefRect& r = region;
  // GetDC is paired with ReleaseDC below. Window and frame have the same size, so the source and
  // destination rects share x and width. For a 600-row frame, region y 100 with height 50 has a
  // source y of 450.
  HDC dc = GetDC(hwnd());
  // StretchDIBits: SetDIBitsToDevice reports success and shows nothing
  // under Wine here. Its source rectangle counts rows from the bottom even
  // for a top-down bitmap.
  StretchDIBits(dc, r.x, r.y, r.width, r.height, r.x,
                frame_height_ - (r.y + r.height), r.width, r.height,
                frame_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  ReleaseDC(hwnd(), dc);
}

}  // namespace client
