/*
 * Holds the texture each layer shows, and draws it. D3dFrameBuffer either opens a shared handle,
 * keeps a texture as given, or copies a BGRA pixel buffer into its own upload texture. When
 * copying, it writes only the clipped dirty rectangles if they are small, and otherwise writes the
 * whole buffer through a dynamic staging texture followed by a GPU copy. D3dLayer::Render builds
 * its quad and effect lazily, binds them together with the current texture, draws, and then
 * unbinds the texture. D3dPopupLayer places itself using the size of the composition it was added
 * to, so SetPopupBounds does nothing until the layer has been added.
 */
#include "tests/kovrel/browser/osr_d3d11_layers_win.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "include/base/cef_logging.h"
#include "tests/kovrel/browser/osr_d3d11_composition_win.h"

namespace client {

D3dFrameBuffer::D3dFrameBuffer(std::shared_ptr<D3dDevice> device)
    : device_(std::move(device)) {}

bool D3dFrameBuffer::OpenSharedTexture(HANDLE handle) {
  // A different handle drops the texture held so far. The same handle keeps the open texture
  // without reopening it.
  if (texture_ && texture_->share_handle() != handle)
    texture_.reset();
  if (!texture_)
    texture_ = device_->OpenSharedTexture(handle);
  if (!texture_) {
    LOG(ERROR) << "d3d11: Could not open shared texture!";
    return false;
  }
  return true;
}

void D3dFrameBuffer::SetTexture(std::shared_ptr<D3dTexture> texture) {
  texture_ = std::move(texture);
}

bool D3dFrameBuffer::Upload(const void* buffer,
                            int width,
                            int height,
                            const CefRenderHandler::RectList& dirty_rects,
                            bool* whole) {
  *whole = true;
  if (!buffer || width <= 0 || height <= 0)
    return false;
  // On a size change the staging texture is dropped too, because CopyResource needs both textures
  // to be the same size.
  if (!upload_texture_ || upload_texture_->width() != width ||
      upload_texture_->height() != height) {
    upload_stage_.Reset();
    upload_texture_ = device_->CreateTexture(
        width, height, DXGI_FORMAT_B8G8R8A8_UNORM, nullptr, 0);
    texture_ = upload_texture_;
    // A new size is a whole frame whatever the rects say.
    return texture_ && UploadWhole(buffer, width, height);
  }
  texture_ = upload_texture_;

  // Each rect is clipped to the buffer. In a 100×100 buffer, {-10,5,30,20} becomes {0,5,20,20}
  // with an area of 400. Rects left empty after clipping are skipped, and overlapping rects are
  // counted twice.
  std::vector<CefRect> rects;
  int64_t area = 0;
  for (const CefRect& dirty : dirty_rects) {
    const int left = std::max(dirty.x, 0);
    const int top = std::max(dirty.y, 0);
    const int right = std::min(dirty.x + dirty.width, width);
    const int bottom = std::min(dirty.y + dirty.height, height);
    if (right <= left || bottom <= top)
      continue;
    rects.emplace_back(left, top, right - left, bottom - top);
    // Example: in an 800×600 view (480000 pixels), a dirty area of 120000 or more is written
    // whole.
    area += static_cast<int64_t>(right - left) * (bottom - top);
  }
  // Past a quarter of the view one whole write is cheaper than the pieces.
  if (area * 4 >= static_cast<int64_t>(width) * height)
    return UploadWhole(buffer, width, height);
  *whole = false;

  // Rows are tightly packed at 4 bytes per pixel. A rect at x 10, y 2 in a buffer 100 pixels wide
  // starts 2×400+10×4 = 840 bytes in.
  const int stride = width * 4;
  ID3D11DeviceContext* context = device_->context()->get();
  const uint8_t* pixels = static_cast<const uint8_t*>(buffer);
  for (const CefRect& r : rects) {
    // Right and bottom are exclusive. Front 0 and back 1 cover the single slice of a 2D texture.
    D3D11_BOX box = {static_cast<UINT>(r.x),
                     static_cast<UINT>(r.y),
                     0,
                     static_cast<UINT>(r.x + r.width),
                     static_cast<UINT>(r.y + r.height),
                     1};
    context->UpdateSubresource(upload_texture_->texture(), 0, &box,
                               pixels + r.y * stride + r.x * 4,
                               static_cast<UINT>(stride), 0);
  }
  return true;
}

bool D3dFrameBuffer::UploadWhole(const void* buffer, int width, int height) {
  ID3D11DeviceContext* context = device_->context()->get();
  // Made once for each size, because Upload resets it whenever the size changes.
  if (!upload_stage_) {
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = static_cast<UINT>(width);
    desc.Height = static_cast<UINT>(height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    if (FAILED(
            device_->get()->CreateTexture2D(&desc, nullptr, &upload_stage_))) {
      LOG(ERROR) << "d3d11: No upload texture of " << width << "x" << height
                 << ".";
      return false;
    }
  }
  D3D11_MAPPED_SUBRESOURCE mapped;
  // WRITE_DISCARD hands back fresh memory, so every row has to be written, and the loop below
  // writes every row.
  if (FAILED(context->Map(upload_stage_.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0,
                          &mapped))) {
    return false;
  }
  const size_t row = static_cast<size_t>(width) * 4;
  // RowPitch may be larger than width×4, so the copy goes row by row and not in one block.
  for (int y = 0; y < height; ++y) {
    std::memcpy(static_cast<uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                static_cast<const uint8_t*>(buffer) + y * row, row);
  }
  context->Unmap(upload_stage_.Get(), 0);
  // Both textures have the same size and B8G8R8A8 format, which CopyResource requires.
  context->CopyResource(upload_texture_->texture(), upload_stage_.Get());
  return true;
}

D3dLayer::D3dLayer(std::shared_ptr<D3dDevice> device, bool flip)
    : device_(device), flip_(flip), frame_buffer_(device) {}

D3dLayer::~D3dLayer() = default;

void D3dLayer::Move(const D3dBounds& bounds) {
  bounds_ = bounds;
  // Dropping the quad makes the next Render rebuild it at the new bounds.
  geometry_.reset();
}

void D3dLayer::Tick(double seconds) {}

void D3dLayer::Render(D3dContext* context) {
  D3dTexture* texture = frame_buffer_.texture();
  // Nothing is drawn until the frame buffer holds a texture that has a view.
  if (!texture || !texture->view())
    return;
  if (!geometry_)
    geometry_ = device_->CreateQuad(bounds_, flip_);
  // The failure flag means a failed compile is tried only once per layer.
  if (!effect_ && !effect_failed_) {
    effect_ = device_->CreateDefaultEffect();
    // Compiling again each frame would only log the same failure again.
    effect_failed_ = !effect_;
  }
  if (!geometry_ || !effect_)
    return;
  // A frame whose texture cannot be locked is skipped.
  if (!texture->Lock())
    return;
  geometry_->Bind(context);
  effect_->Bind(context);
  ID3D11ShaderResourceView* views[] = {texture->view()};
  context->get()->PSSetShaderResources(0, 1, views);
  geometry_->Draw(context);
  // Unbound so that the producer may write the texture again.
  ID3D11ShaderResourceView* none[] = {nullptr};
  context->get()->PSSetShaderResources(0, 1, none);
  texture->Unlock();
}

void D3dPopupLayer::SetPopupBounds(const CefRect& requested) {
  // Weak link: a layer that was never added, or whose composition is gone, is not placed.
  std::shared_ptr<D3dComposition> composition = composition_.lock();
  if (!composition)
    return;
  const D3dPopupPlacement placement = PlacePopupLayer(
      requested, CefSize(composition->width(), composition->height()));
  // An empty composition leaves the previous placement and bounds as they were.
  if (!placement.placed)
    return;
  requested_ = requested;
  placed_ = placement.rect;
  Move(placement.bounds);
}

}  // namespace client
