#ifndef KOVREL_BROWSER_OSR_D3D11_SWAP_CHAIN_WIN_H_
#define KOVREL_BROWSER_OSR_D3D11_SWAP_CHAIN_WIN_H_

#include <d3d11.h>
#include <dxgi.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "include/internal/cef_types.h"
#include "tests/kovrel/browser/osr_d3d11_resources_win.h"

namespace client {

// A window's swap chain with one buffer, its render target, and the sampler
// and blend state (premultiplied alpha) every layer draws with.
class D3dSwapChain {
 public:
  // Null when the chain or its render target cannot be made (why is
  // logged). |width| or |height| below 1 take the window's client size.
  static std::shared_ptr<D3dSwapChain> Create(ID3D11Device* device,
                                              HWND window,
                                              int width,
                                              int height);

  // Render target, viewport, blend state and sampler onto |context|.
  void Bind(D3dContext* context);
  // Draws reach only |region| (empty: everything) until the next call.
  void SetScissor(D3dContext* context, const CefRect& region);
  // Nothing for a non-positive size or the current one. On failure the
  // chain has no render target until a resize to another size succeeds.
  void Resize(int width, int height);
  void Clear(float red, float green, float blue, float alpha);
  void Present(int sync_interval);

  // What was drawn since the last Present (the buffer's content is
  // undefined after it) into |bgra|: BGRA rows, top row first, the size of
  // the chain. Only |*region| is read when |bgra| already has that size;
  // otherwise, and for an empty region, all of it, and |*region| says so.
  // False without a render target.
  bool ReadBack(CefRect* region,
                std::vector<uint32_t>* bgra,
                int* width,
                int* height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool has_render_target() const { return render_target_ != nullptr; }

 private:
  D3dSwapChain(ComPtr<ID3D11Device> device,
               ComPtr<IDXGISwapChain> swap_chain,
               int width,
               int height);
  bool CreateRenderTarget();
  void SetViewport();

  ComPtr<ID3D11Device> device_;
  ComPtr<ID3D11DeviceContext> context_;
  ComPtr<IDXGISwapChain> swap_chain_;
  ComPtr<ID3D11RenderTargetView> render_target_;
  ComPtr<ID3D11SamplerState> sampler_;
  ComPtr<ID3D11BlendState> blender_;
  ComPtr<ID3D11RasterizerState> rasterizer_;
  // Reused between read-backs of the same size.
  ComPtr<ID3D11Texture2D> staging_;
  int width_;
  int height_;
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_D3D11_SWAP_CHAIN_WIN_H_
