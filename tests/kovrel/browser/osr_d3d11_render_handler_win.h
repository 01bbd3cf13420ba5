#ifndef KOVREL_BROWSER_OSR_D3D11_RENDER_HANDLER_WIN_H_
#define KOVREL_BROWSER_OSR_D3D11_RENDER_HANDLER_WIN_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "tests/kovrel/browser/osr_d3d11_composition_win.h"
#include "tests/kovrel/browser/osr_d3d11_device_win.h"
#include "tests/kovrel/browser/osr_d3d11_swap_chain_win.h"
#include "tests/kovrel/browser/osr_render_handler_win.h"

namespace client {

// The Direct3D 11 renderer, chosen when shared textures are on: the view
// and the popup widget are two layers of one composition drawn into a swap
// chain. A shared texture is opened on this device and drawn as it is; a
// frame painted in memory (what the framework sends when it cannot share
// textures) is copied into a texture of this device and takes the same
// layer path from there.
//
// The swap chain belongs to a hidden surface window and each frame is read
// back and copied to the off-screen window with GDI: Wine's X11 driver
// shows nothing of a window whose drawable Direct3D (OpenGL underneath)
// presents to, as with the OpenGL renderer.
class OsrD3d11RenderHandler : public OsrRenderHandlerWin {
 public:
  OsrD3d11RenderHandler(const OsrRendererSettings& settings, HWND hwnd);
  ~OsrD3d11RenderHandler() override;

  // |width| x |height| is the window's client size in device pixels. False
  // when no device or swap chain can be made; the renderer is then unused.
  bool Initialize(CefRefPtr<CefBrowser> browser, int width, int height);

  // OsrRenderHandlerWin methods.
  void SetRotation(float spinX, float spinY) override;
  void AddRotation(float deltaX, float deltaY) override;
  bool IsOverPopup(int x, int y) const override;
  int PopupOffsetX() const override;
  int PopupOffsetY() const override;
  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> browser,
               CefRenderHandler::PaintElementType type,
               const CefRenderHandler::RectList& dirtyRects,
               const void* buffer,
               int width,
               int height) override;
  void OnAcceleratedPaint(CefRefPtr<CefBrowser> browser,
                          CefRenderHandler::PaintElementType type,
                          const CefRenderHandler::RectList& dirtyRects,
                          void* share_handle) override;
  void Render() override;

  D3dDevice* device() const { return device_.get(); }
  D3dLayer* browser_layer() const { return browser_layer_.get(); }
  D3dPopupLayer* popup_layer() const { return popup_layer_.get(); }
  const D3dComposition* composition() const { return composition_.get(); }
  // The last frame put on the window: BGRA, top row first.
  const std::vector<uint32_t>& frame() const { return frame_; }
  int frame_width() const { return frame_width_; }
  int frame_height() const { return frame_height_; }
  // The sync interval of the last Present.
  int last_sync_interval() const { return last_sync_interval_; }

 private:
  D3dLayer* TargetLayer(CefRenderHandler::PaintElementType type) const;
  // Where a view paint changed the screen: its dirty rects' bounds when
  // only the view is drawn and it kept its size; else empty (everything).
  CefRect ChangedRegion(CefRenderHandler::PaintElementType type,
                        const CefRenderHandler::RectList& dirtyRects,
                        int width,
                        int height) const;
  // Draws the layers and copies |region| of the result to the window
  // (empty: all of it).
  void RenderRegion(const CefRect& region);
  void CopyFrameToWindow(const CefRect& region);
  void DestroySurface();

  HWND surface_hwnd_ = nullptr;
  uint64_t start_time_us_ = 0;
  std::shared_ptr<D3dDevice> device_;
  std::shared_ptr<D3dSwapChain> swap_chain_;
  std::shared_ptr<D3dComposition> composition_;
  std::shared_ptr<D3dLayer> browser_layer_;
  std::shared_ptr<D3dPopupLayer> popup_layer_;
  std::vector<uint32_t> frame_;
  int frame_width_ = 0;
  int frame_height_ = 0;
  int last_sync_interval_ = -1;
  bool told_of_pixel_buffers_ = false;

  DISALLOW_COPY_AND_ASSIGN(OsrD3d11RenderHandler);
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_D3D11_RENDER_HANDLER_WIN_H_
