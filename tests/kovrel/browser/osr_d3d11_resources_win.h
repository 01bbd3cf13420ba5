#ifndef KOVREL_BROWSER_OSR_D3D11_RESOURCES_WIN_H_
#define KOVREL_BROWSER_OSR_D3D11_RESOURCES_WIN_H_

#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <cstdint>
#include <utility>

namespace client {

using Microsoft::WRL::ComPtr;

// The immediate context of a device; the renderer's thread only.
class D3dContext {
 public:
  explicit D3dContext(ComPtr<ID3D11DeviceContext> context)
      : context_(std::move(context)) {}
  ID3D11DeviceContext* get() const { return context_.Get(); }

 private:
  ComPtr<ID3D11DeviceContext> context_;
};

// A 2D texture and how it is drawn and shared. A texture that cannot be
// bound as a shader resource has no view and is never drawn.
class D3dTexture {
 public:
  D3dTexture(ComPtr<ID3D11Texture2D> texture,
             ComPtr<ID3D11ShaderResourceView> view,
             HANDLE share_handle);

  ID3D11Texture2D* texture() const { return texture_.Get(); }
  ID3D11ShaderResourceView* view() const { return view_.Get(); }
  HANDLE share_handle() const { return share_handle_; }
  int width() const { return static_cast<int>(desc_.Width); }
  int height() const { return static_cast<int>(desc_.Height); }
  DXGI_FORMAT format() const { return desc_.Format; }

  // With a keyed mutex the producer and this renderer take turns; without
  // one both always succeed. A bounded wait: a producer that never lets go
  // costs a frame, not the window.
  bool Lock();
  void Unlock();
  bool has_keyed_mutex() const { return keyed_mutex_ != nullptr; }

 private:
  ComPtr<ID3D11Texture2D> texture_;
  ComPtr<ID3D11ShaderResourceView> view_;
  ComPtr<IDXGIKeyedMutex> keyed_mutex_;
  HANDLE share_handle_;
  D3D11_TEXTURE2D_DESC desc_ = {};
  bool locked_ = false;
};

// A vertex buffer with what Draw needs to know about it.
class D3dGeometry {
 public:
  D3dGeometry(ComPtr<ID3D11Buffer> buffer,
              D3D_PRIMITIVE_TOPOLOGY topology,
              UINT vertices,
              UINT stride)
      : buffer_(std::move(buffer)),
        topology_(topology),
        vertices_(vertices),
        stride_(stride) {}

  void Bind(D3dContext* context);
  void Draw(D3dContext* context);

 private:
  ComPtr<ID3D11Buffer> buffer_;
  D3D_PRIMITIVE_TOPOLOGY topology_;
  UINT vertices_;
  UINT stride_;
};

// A vertex and a pixel shader with the vertex shader's input layout.
class D3dEffect {
 public:
  D3dEffect(ComPtr<ID3D11VertexShader> vertex_shader,
            ComPtr<ID3D11PixelShader> pixel_shader,
            ComPtr<ID3D11InputLayout> layout)
      : vertex_shader_(std::move(vertex_shader)),
        pixel_shader_(std::move(pixel_shader)),
        layout_(std::move(layout)) {}

  void Bind(D3dContext* context);

 private:
  ComPtr<ID3D11VertexShader> vertex_shader_;
  ComPtr<ID3D11PixelShader> pixel_shader_;
  ComPtr<ID3D11InputLayout> layout_;
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_D3D11_RESOURCES_WIN_H_
