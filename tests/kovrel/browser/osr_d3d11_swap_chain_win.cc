/*
 * Creates and drives a window's single-buffer DXGI swap chain and reads its pixels back to the
 * CPU. Create builds the chain, and CreateRenderTarget binds the back buffer's view and viewport;
 * Create then makes the sampler, the premultiplied blend state and the scissoring rasterizer. Bind
 * and SetScissor put these on a context before a layer draws. Resize, Clear and ReadBack share the
 * immediate context, the render target and the staging texture. Resize drops both views before
 * ResizeBuffers, and ReadBack recreates the staging texture lazily at the buffer's size.
 */
#include "tests/kovrel/browser/osr_d3d11_swap_chain_win.h"

#include <dxgi1_2.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "include/base/cef_logging.h"

namespace client {

namespace {

// RGBA byte order; ReadBack swaps red and blue for its BGRA output.
const DXGI_FORMAT kFormat = DXGI_FORMAT_R8G8B8A8_UNORM;

}  // namespace

// static
std::shared_ptr<D3dSwapChain> D3dSwapChain::Create(ID3D11Device* device,
                                                   HWND window,
                                                   int width,
                                                   int height) {
  RECT client = {};
  GetClientRect(window, &client);
  // Example: width 0 on an 800x600 client area gives 800. The clamps below turn a zero-sized
  // client area into a 1x1 chain.
  if (width < 1)
    width = client.right - client.left;
  if (height < 1)
    height = client.bottom - client.top;
  width = width < 1 ? 1 : width;
  height = height < 1 ? 1 : height;

  ComPtr<IDXGIDevice> dxgi_device;
  ComPtr<IDXGIAdapter> adapter;
  ComPtr<IDXGIFactory1> factory;
  // The factory must be the one that owns the device's adapter. Any failed step here returns null.
  if (FAILED(device->QueryInterface(__uuidof(IDXGIDevice), &dxgi_device)) ||
      FAILED(dxgi_device->GetAdapter(&adapter)) ||
      FAILED(adapter->GetParent(__uuidof(IDXGIFactory1), &factory))) {
    LOG(WARNING) << "d3d11: No DXGI factory for the swap chain.";
    return nullptr;
  }

  ComPtr<IDXGISwapChain> swap_chain;
  ComPtr<IDXGIFactory2> factory2;
  HRESULT hr;
  // A DXGI 1.2 factory takes the CreateSwapChainForHwnd path. Otherwise CreateSwapChain is used
  // with a 60 Hz refresh hint and windowed mode.
  if (SUCCEEDED(factory.As(&factory2))) {
    DXGI_SWAP_CHAIN_DESC1 desc = {};
    desc.Width = static_cast<UINT>(width);
    desc.Height = static_cast<UINT>(height);
    desc.Format = kFormat;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    ComPtr<IDXGISwapChain1> swap_chain1;
    hr = factory2->CreateSwapChainForHwnd(device, window, &desc, nullptr,
                                          nullptr, &swap_chain1);
    // The chain is kept through the base IDXGISwapChain whichever path made it. A failed As leaves
    // it null, which the check below catches.
    if (SUCCEEDED(hr))
      swap_chain1.As(&swap_chain);
  } else {
    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferDesc.Width = static_cast<UINT>(width);
    desc.BufferDesc.Height = static_cast<UINT>(height);
    desc.BufferDesc.Format = kFormat;
    desc.BufferDesc.RefreshRate.Numerator = 60;
    desc.BufferDesc.RefreshRate.Denominator = 1;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    hr = factory->CreateSwapChain(device, &desc, &swap_chain);
  }
  if (FAILED(hr) || !swap_chain) {
    LOG(WARNING) << "d3d11: No swap chain for the window (error 0x" << std::hex
                 << static_cast<unsigned long>(hr) << ").";
    return nullptr;
  }
  // Keeps DXGI from turning Alt+Enter on the window into full-screen mode.
  factory->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER);

  std::shared_ptr<D3dSwapChain> result(
      new D3dSwapChain(device, std::move(swap_chain), width, height));
  // On failure the new object, and the chain it holds, is destroyed when result goes out of scope.
  if (!result->CreateRenderTarget()) {
    LOG(WARNING) << "d3d11: No render target on the swap chain.";
    return nullptr;
  }

  D3D11_SAMPLER_DESC sampler = {};
  // Linear filtering with clamped edges, so a scaled or rotated layer never samples texels from
  // the opposite edge.
  sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
  sampler.AddressU = D3D11_TEXTURE_ADDRESS_CLAMP;
  sampler.AddressV = D3D11_TEXTURE_ADDRESS_CLAMP;
  sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
  sampler.MaxLOD = FLT_MAX;
  device->CreateSamplerState(&sampler, &result->sampler_);

  // The framework's pixels carry premultiplied alpha.
  D3D11_BLEND_DESC blend = {};
  for (D3D11_RENDER_TARGET_BLEND_DESC& target : blend.RenderTarget) {
    target.BlendEnable = TRUE;
    target.SrcBlend = D3D11_BLEND_ONE;
    // Premultiplied over: result = src + dst * (1 - src.a). For example, texel (0.5, 0.5, 0.5,
    // 0.5) over opaque black gives 0.5 grey.
    target.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    target.BlendOp = D3D11_BLEND_OP_ADD;
    target.SrcBlendAlpha = D3D11_BLEND_ONE;
    target.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
    target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    target.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  }
  device->CreateBlendState(&blend, &result->blender_);

  // Scissored, so that a small change draws only its pixels: drawing is
  // what costs most here.
  D3D11_RASTERIZER_DESC raster = {};
  raster.FillMode = D3D11_FILL_SOLID;
  raster.CullMode = D3D11_CULL_NONE;
  raster.DepthClipEnable = TRUE;
  // Without ScissorEnable, the rectangles that SetScissor sets would be ignored.
  raster.ScissorEnable = TRUE;
  device->CreateRasterizerState(&raster, &result->rasterizer_);
  return result;
}

D3dSwapChain::D3dSwapChain(ComPtr<ID3D11Device> device,
                           ComPtr<IDXGISwapChain> swap_chain,
                           int width,
                           int height)
    : device_(std::move(device)),
      swap_chain_(std::move(swap_chain)),
      width_(width),
      height_(height) {
  // This immediate context serves every later call on the object.
  device_->GetImmediateContext(&context_);
}

bool D3dSwapChain::CreateRenderTarget() {
  ComPtr<ID3D11Texture2D> buffer;
  // Buffer 0 is the only buffer, since Create makes the chain with one.
  if (FAILED(swap_chain_->GetBuffer(0, __uuidof(ID3D11Texture2D), &buffer)))
    return false;
  D3D11_TEXTURE2D_DESC desc;
  buffer->GetDesc(&desc);
  D3D11_RENDER_TARGET_VIEW_DESC view = {};
  view.Format = desc.Format;
  view.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
  if (FAILED(device_->CreateRenderTargetView(buffer.Get(), &view,
                                             &render_target_))) {
    return false;
  }
  ID3D11RenderTargetView* targets[] = {render_target_.Get()};
  // Bound here as well as in Bind, so the new target is already current after creation or a
  // resize.
  context_->OMSetRenderTargets(1, targets, nullptr);
  SetViewport();
  return true;
}

void D3dSwapChain::SetViewport() {
  D3D11_VIEWPORT viewport = {};
  viewport.Width = static_cast<float>(width_);
  viewport.Height = static_cast<float>(height_);
  viewport.MaxDepth = 1.0f;
  context_->RSSetViewports(1, &viewport);
}

void D3dSwapChain::Bind(D3dContext* context) {
  ID3D11DeviceContext* ctx = context->get();
  ID3D11RenderTargetView* targets[] = {render_target_.Get()};
  ctx->OMSetRenderTargets(1, targets, nullptr);
  const float factor[4] = {0, 0, 0, 0};
  ctx->OMSetBlendState(blender_.Get(), factor, 0xFFFFFFFF);
  ID3D11SamplerState* samplers[] = {sampler_.Get()};
  ctx->PSSetSamplers(0, 1, samplers);
  SetViewport();
}

void D3dSwapChain::SetScissor(D3dContext* context, const CefRect& region) {
  // An empty region means the whole chain; otherwise the region is clipped to the chain. Example:
  // (-10,5,50,20) on 800x600 gives left 0, top 5, right 40, bottom 25.
  D3D11_RECT rect = {0, 0, width_, height_};
  if (!region.IsEmpty()) {
    rect = {std::max(region.x, 0), std::max(region.y, 0),
            std::min(region.x + region.width, width_),
            std::min(region.y + region.height, height_)};
  }
  context->get()->RSSetState(rasterizer_.Get());
  context->get()->RSSetScissorRects(1, &rect);
}

void D3dSwapChain::Resize(int width, int height) {
  // Compared with the stored size, so a repeat of the current size never touches the buffers.
  if (width <= 0 || height <= 0 || (width == width_ && height == height_))
    return;
  width_ = width;
  // Stored before ResizeBuffers. After a failed resize, a later call at this size returns early,
  // and only another size retries.
  height_ = height;
  // The buffers cannot be resized while a view of them is bound.
  context_->OMSetRenderTargets(0, nullptr, nullptr);
  render_target_.Reset();
  // The staging texture had the old size; ReadBack makes a new one.
  staging_.Reset();

  DXGI_SWAP_CHAIN_DESC desc;
  swap_chain_->GetDesc(&desc);
  // A count of 0 keeps the buffer count; the format and flags are carried over from the current
  // description.
  if (FAILED(swap_chain_->ResizeBuffers(0, static_cast<UINT>(width),
                                        static_cast<UINT>(height),
                                        desc.BufferDesc.Format, desc.Flags)) ||
      !CreateRenderTarget()) {
    // Leaves has_render_target false, so Clear and ReadBack do nothing until a later resize
    // succeeds.
    render_target_.Reset();
    LOG(ERROR) << "d3d11: Failed to resize swapchain (" << width << "x"
               << height << ")";
  }
}

void D3dSwapChain::Clear(float red, float green, float blue, float alpha) {
  if (!render_target_)
    return;
  const float color[4] = {red, green, blue, alpha};
  context_->ClearRenderTargetView(render_target_.Get(), color);
}

void D3dSwapChain::Present(int sync_interval) {
  // Sync interval 0 presents at once; 1 to 4 waits that many vertical blanks.
  swap_chain_->Present(static_cast<UINT>(sync_interval), 0);
}

bool D3dSwapChain::ReadBack(CefRect* region,
                            std::vector<uint32_t>* bgra,
                            int* width,
                            int* height) {
  if (!render_target_)
    return false;
  ComPtr<ID3D11Texture2D> buffer;
  if (FAILED(swap_chain_->GetBuffer(0, __uuidof(ID3D11Texture2D), &buffer)))
    return false;
  D3D11_TEXTURE2D_DESC desc;
  buffer->GetDesc(&desc);
  const int w = static_cast<int>(desc.Width);
  const int h = static_cast<int>(desc.Height);
  // Made once at the buffer's size and reused. Resize drops it, so the next read-back rebuilds it
  // at the new size.
  if (!staging_) {
    D3D11_TEXTURE2D_DESC staging = desc;
    staging.Usage = D3D11_USAGE_STAGING;
    staging.BindFlags = 0;
    staging.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    staging.MiscFlags = 0;
    if (FAILED(device_->CreateTexture2D(&staging, nullptr, &staging_)))
      return false;
  }

  const CefRect whole(0, 0, w, h);
  // Clips the requested region to the buffer. Example: (700,500,200,200) on 800x600 gives
  // (700,500,100,100).
  const int left = std::max(region->x, 0);
  const int top = std::max(region->y, 0);
  const int right = std::min(region->x + region->width, w);
  const int bottom = std::min(region->y + region->height, h);
  CefRect r(left, top, right - left, bottom - top);
  // An empty or off-buffer region falls back to the whole buffer. So does a bgra vector of another
  // size (the first call, or after a resize), because only a full-sized vector can take a partial
  // update.
  if (right <= left || bottom <= top ||
      bgra->size() != static_cast<size_t>(w) * h) {
    r = whole;
    bgra->resize(static_cast<size_t>(w) * h);
  }
  *region = r;

  // Reading back is what costs here; a caret's blink reads its own pixels.
  D3D11_BOX box = {static_cast<UINT>(r.x),
                   static_cast<UINT>(r.y),
                   0,
                   static_cast<UINT>(r.x + r.width),
                   static_cast<UINT>(r.y + r.height),
                   1};
  // Copies the region to the same place in the staging texture. Staging pixels outside it keep an
  // earlier read-back's content, and only the rows and columns of r are converted below.
  context_->CopySubresourceRegion(staging_.Get(), 0, static_cast<UINT>(r.x),
                                  static_cast<UINT>(r.y), 0, buffer.Get(), 0,
                                  &box);
  D3D11_MAPPED_SUBRESOURCE mapped;
  if (FAILED(context_->Map(staging_.Get(), 0, D3D11_MAP_READ, 0, &mapped)))
    return false;
  // The chain holds RGBA; GDI and the framework's buffers speak BGRA.
  for (int y = r.y; y < r.y + r.height; ++y) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch);
    uint32_t* dst = bgra->data() + static_cast<size_t>(y) * w;
    for (int x = r.x; x < r.x + r.width; ++x) {
      const uint32_t p = src[x];
      // Keeps bytes 1 and 3 (green and alpha) and swaps bytes 0 and 2: 0xAABBGGRR becomes
      // 0xAARRGGBB. Example: opaque red 0xFF0000FF becomes 0xFFFF0000.
      dst[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
  }
  context_->Unmap(staging_.Get(), 0);
  *width = w;
  *height = h;
  return true;
}

}  // namespace client
