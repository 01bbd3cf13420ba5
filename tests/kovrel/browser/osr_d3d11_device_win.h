#ifndef KOVREL_BROWSER_OSR_D3D11_DEVICE_WIN_H_
#define KOVREL_BROWSER_OSR_D3D11_DEVICE_WIN_H_

#include <d3d11.h>
#include <d3dcommon.h>
#include <windows.h>

#include <memory>
#include <string>

#include "tests/kovrel/browser/osr_d3d11_layout.h"
#include "tests/kovrel/browser/osr_d3d11_resources_win.h"

namespace client {

class D3dSwapChain;

// A Direct3D 11 device with its immediate context and the run-time shader
// compiler, and the factory of everything drawn with it. UI thread only.
class D3dDevice {
 public:
  // What makes the device; tests put a failing or picky one here.
  using CreateFunction = PFN_D3D11_CREATE_DEVICE;
  static void SetCreateFunctionForTesting(CreateFunction create);

  // Null when no device can be made (why is logged).
  static std::shared_ptr<D3dDevice> Create();
  ~D3dDevice();

  ID3D11Device* get() const { return device_.Get(); }
  D3dContext* context() const { return context_.get(); }
  D3D_FEATURE_LEVEL feature_level() const { return feature_level_; }
  // The adapter's description, "n/a" when it cannot be read.
  std::string adapter_name() const;

  // |width| or |height| below 1 take the window's client size.
  std::shared_ptr<D3dSwapChain> CreateSwapChain(HWND window,
                                                int width,
                                                int height);
  std::shared_ptr<D3dGeometry> CreateQuad(const D3dBounds& bounds, bool flip);
  // Null when either shader does not compile or no compiler is loaded.
  std::shared_ptr<D3dEffect> CreateEffect(const std::string& vertex_source,
                                          const std::string& vertex_entry,
                                          const std::string& vertex_model,
                                          const std::string& pixel_source,
                                          const std::string& pixel_entry,
                                          const std::string& pixel_model);
  // Draws a texture at t0 through the sampler at s0 onto the quad.
  std::shared_ptr<D3dEffect> CreateDefaultEffect();
  ComPtr<ID3DBlob> CompileShader(const std::string& source,
                                 const std::string& entry,
                                 const std::string& model);

  // A texture of this device that can be drawn and written with
  // UpdateSubresource; |pixels| (rows of |stride| bytes) may be null.
  std::shared_ptr<D3dTexture> CreateTexture(int width,
                                            int height,
                                            DXGI_FORMAT format,
                                            const void* pixels,
                                            int stride);
  // Another device's texture; null when it cannot be opened.
  std::shared_ptr<D3dTexture> OpenSharedTexture(HANDLE handle);

 private:
  D3dDevice(ComPtr<ID3D11Device> device,
            ComPtr<ID3D11DeviceContext> context,
            D3D_FEATURE_LEVEL level);
  std::shared_ptr<D3dTexture> Wrap(ComPtr<ID3D11Texture2D> texture,
                                   HANDLE handle);

  ComPtr<ID3D11Device> device_;
  std::unique_ptr<D3dContext> context_;
  D3D_FEATURE_LEVEL feature_level_;
  HMODULE compiler_module_ = nullptr;

  D3dDevice(const D3dDevice&) = delete;
  D3dDevice& operator=(const D3dDevice&) = delete;
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_D3D11_DEVICE_WIN_H_
