#ifndef KOVREL_BROWSER_OSR_D3D11_LAYERS_WIN_H_
#define KOVREL_BROWSER_OSR_D3D11_LAYERS_WIN_H_

#include <windows.h>

#include <memory>

#include "include/cef_render_handler.h"
#include "tests/kovrel/browser/osr_d3d11_device_win.h"
#include "tests/kovrel/browser/osr_d3d11_layout.h"

namespace client {

class D3dComposition;

// The texture a layer shows. A frame from another device arrives as a
// shared handle; one painted in memory is copied into a texture of this
// device; either way the layer draws whatever is current here.
class D3dFrameBuffer {
 public:
  explicit D3dFrameBuffer(std::shared_ptr<D3dDevice> device);

  // Opens |handle| unless it is the one already open; false (and logged)
  // when it cannot be opened, and the layer then has no texture.
  bool OpenSharedTexture(HANDLE handle);
  // A texture of this device, shown as it stands.
  void SetTexture(std::shared_ptr<D3dTexture> texture);
  // |buffer| is BGRA, premultiplied, |width| x |height|, top row first.
  // Only |dirty_rects| are copied into a texture kept from the last paint
  // of the same size, unless they cover so much that copying all of the
  // buffer is cheaper; |*whole| tells which.
  bool Upload(const void* buffer,
              int width,
              int height,
              const CefRenderHandler::RectList& dirty_rects,
              bool* whole);

  D3dTexture* texture() const { return texture_.get(); }

 private:
  std::shared_ptr<D3dDevice> device_;
  std::shared_ptr<D3dTexture> texture_;
  // Writes |buffer| whole through |upload_stage_|: far cheaper under
  // Wine than UpdateSubresource of a large region.
  bool UploadWhole(const void* buffer, int width, int height);

  // The texture Upload writes into, kept while paints keep their size.
  std::shared_ptr<D3dTexture> upload_texture_;
  ComPtr<ID3D11Texture2D> upload_stage_;
};

// A quad of the composition showing one frame buffer. The quad and the
// effect are made on first draw and the quad again after a move.
class D3dLayer {
 public:
  D3dLayer(std::shared_ptr<D3dDevice> device, bool flip);
  virtual ~D3dLayer();

  // In fractions (0..1) of the composition, y downwards.
  void Move(const D3dBounds& bounds);
  void Tick(double seconds);
  void Render(D3dContext* context);

  D3dFrameBuffer* frame_buffer() { return &frame_buffer_; }
  const D3dBounds& bounds() const { return bounds_; }

 protected:
  friend class D3dComposition;
  std::weak_ptr<D3dComposition> composition_;

 private:
  std::shared_ptr<D3dDevice> device_;
  const bool flip_;
  D3dBounds bounds_;
  D3dFrameBuffer frame_buffer_;
  std::shared_ptr<D3dGeometry> geometry_;
  std::shared_ptr<D3dEffect> effect_;
  bool effect_failed_ = false;
};

// The popup widget's layer: remembers where the framework asked for it and
// where it fits (device pixels).
class D3dPopupLayer : public D3dLayer {
 public:
  using D3dLayer::D3dLayer;

  // Nothing while the composition has no size.
  void SetPopupBounds(const CefRect& requested);

  bool Contains(int x, int y) const { return placed_.Contains(x, y); }
  int OffsetX() const { return requested_.x - placed_.x; }
  int OffsetY() const { return requested_.y - placed_.y; }
  const CefRect& placed() const { return placed_; }

 private:
  CefRect requested_;
  CefRect placed_;
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_D3D11_LAYERS_WIN_H_
