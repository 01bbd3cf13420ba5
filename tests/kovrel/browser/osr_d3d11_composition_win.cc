/*
 * Keeps one window's layers in draw order, along with the size and vsync flag they are composed
 * at. Tick and Render pass straight through to each layer in the order they were added, so the
 * layer added last is drawn on top. Adding a layer gives it a weak link back to this composition,
 * and removing the layer clears that link.
 */
#include "tests/kovrel/browser/osr_d3d11_composition_win.h"

#include <algorithm>

namespace client {

D3dComposition::D3dComposition(std::shared_ptr<D3dDevice> device,
                               int width,
                               int height)
    : device_(std::move(device)), width_(width), height_(height) {}

void D3dComposition::AddLayer(std::shared_ptr<D3dLayer> layer) {
  if (!layer)
    return;
  // shared_from_this needs this composition to be owned by a shared_ptr already. The layer keeps
  // only a weak reference, so the layer and the composition do not keep each other alive.
  layer->composition_ = shared_from_this();
  layers_.push_back(std::move(layer));
}

void D3dComposition::RemoveLayer(const std::shared_ptr<D3dLayer>& layer) {
  // Layers are matched by pointer identity, not by content.
  auto it = std::find(layers_.begin(), layers_.end(), layer);
  if (it == layers_.end())
    return;
  (*it)->composition_.reset();
  layers_.erase(it);
}

void D3dComposition::Tick(double seconds) {
  for (const auto& layer : layers_)
    layer->Tick(seconds);
}

// Only the values are stored here. Layers are neither moved nor resized, because their bounds are
// fractions of this size and so follow it.
void D3dComposition::Resize(bool vsync, int width, int height) {
  vsync_ = vsync;
  width_ = width;
  height_ = height;
}

void D3dComposition::Render(D3dContext* context) {
  for (const auto& layer : layers_)
    layer->Render(context);
}

}  // namespace client
