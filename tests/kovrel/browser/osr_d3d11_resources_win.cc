/*
 * Wraps the Direct3D objects a layer draws with: a texture with its optional keyed mutex, a vertex
 * buffer, and a shader pair with its input layout. Each wrapper binds itself onto the immediate
 * context before a draw.
 */
#include "tests/kovrel/browser/osr_d3d11_resources_win.h"

namespace client {

namespace {

// Long enough for a producer finishing a frame, short enough that a stuck
// one never freezes the window.
const DWORD kKeyedMutexWaitMs = 100;

}  // namespace

D3dTexture::D3dTexture(ComPtr<ID3D11Texture2D> texture,
                       ComPtr<ID3D11ShaderResourceView> view,
                       HANDLE share_handle)
    : texture_(std::move(texture)),
      view_(std::move(view)),
      share_handle_(share_handle) {
  texture_->GetDesc(&desc_);
  // As leaves keyed_mutex_ null when the texture has no IDXGIKeyedMutex, and Lock and Unlock then
  // do nothing.
  texture_.As(&keyed_mutex_);
}

bool D3dTexture::Lock() {
  if (!keyed_mutex_)
    return true;
  // Both sides use key 0. A timeout or an abandoned mutex leaves locked_ false, so Unlock then
  // releases nothing.
  locked_ = keyed_mutex_->AcquireSync(0, kKeyedMutexWaitMs) == S_OK;
  return locked_;
}

void D3dTexture::Unlock() {
  if (keyed_mutex_ && locked_)
    keyed_mutex_->ReleaseSync(0);
  locked_ = false;
}

void D3dGeometry::Bind(D3dContext* context) {
  ID3D11Buffer* buffers[] = {buffer_.Get()};
  const UINT strides[] = {stride_};
  const UINT offsets[] = {0};
  context->get()->IASetVertexBuffers(0, 1, buffers, strides, offsets);
  context->get()->IASetPrimitiveTopology(topology_);
}

void D3dGeometry::Draw(D3dContext* context) {
  context->get()->Draw(vertices_, 0);
}

void D3dEffect::Bind(D3dContext* context) {
  context->get()->IASetInputLayout(layout_.Get());
  context->get()->VSSetShader(vertex_shader_.Get(), nullptr, 0);
  context->get()->PSSetShader(pixel_shader_.Get(), nullptr, 0);
}

}  // namespace client
