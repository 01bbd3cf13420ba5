#ifndef KOVREL_BROWSER_OSR_D3D11_COMPOSITION_WIN_H_
#define KOVREL_BROWSER_OSR_D3D11_COMPOSITION_WIN_H_

#include <memory>
#include <vector>

#include "tests/kovrel/browser/osr_d3d11_layers_win.h"

namespace client {

// The ordered layers of one window (the first drawn first, so the last is
// on top) and the size they are composed at.
class D3dComposition : public std::enable_shared_from_this<D3dComposition> {
 public:
  D3dComposition(std::shared_ptr<D3dDevice> device, int width, int height);

  void AddLayer(std::shared_ptr<D3dLayer> layer);
  void RemoveLayer(const std::shared_ptr<D3dLayer>& layer);
  void Tick(double seconds);
  void Resize(bool vsync, int width, int height);
  void Render(D3dContext* context);

  int width() const { return width_; }
  int height() const { return height_; }
  bool vsync() const { return vsync_; }
  size_t layer_count() const { return layers_.size(); }

 private:
  std::shared_ptr<D3dDevice> device_;
  int width_;
  int height_;
  bool vsync_ = true;
  std::vector<std::shared_ptr<D3dLayer>> layers_;
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_D3D11_COMPOSITION_WIN_H_
