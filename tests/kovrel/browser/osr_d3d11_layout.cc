/*
 * Does the renderer's arithmetic without a device. It maps fractional bounds to clip-space quad
 * vertices, turns a requested popup rectangle into a place inside the composition in both pixels
 * and fractions, and formats the line that reports the chosen adapter.
 */
#include "tests/kovrel/browser/osr_d3d11_layout.h"

#include <cstdio>

#include "tests/kovrel/browser/osr_gl_layout.h"

namespace client {

std::array<D3dVertex, 4> QuadVertices(const D3dBounds& bounds, bool flip) {
  // Fractions 0..1 map to -1..1, with y turned upwards. Bounds {0.25,0.25,0.5,0.5} give left -0.5,
  // top 0.5, right 0.5 and bottom -0.5, which is a centred quad of half size.
  const float left = 2 * bounds.x - 1;
  const float top = 1 - 2 * bounds.y;
  const float right = left + 2 * bounds.width;
  const float bottom = top - 2 * bounds.height;
  const float top_v = flip ? 1.0f : 0.0f;
  const float bottom_v = flip ? 0.0f : 1.0f;
  // Vertex order for the strip: top-left, top-right, bottom-left, bottom-right. Texture u runs 0
  // to 1 from left to right.
  return {{{left, top, 1, 0, top_v},
           {right, top, 1, 1, top_v},
           {left, bottom, 1, 0, bottom_v},
           {right, bottom, 1, 1, bottom_v}}};
}

D3dPopupPlacement PlacePopupLayer(const CefRect& requested,
                                  const CefSize& composition) {
  D3dPopupPlacement placement;
  if (composition.width <= 0 || composition.height <= 0)
    return placement;
  placement.placed = true;
  // The pixel placement comes from PlacePopupRect in the OpenGL layout code, so both renderers
  // place popups the same way.
  placement.rect = PlacePopupRect(requested, composition);
  const float w = static_cast<float>(composition.width);
  const float h = static_cast<float>(composition.height);
  // Example: rect {100,50,200,100} in an 800×400 composition gives {0.125,0.125,0.25,0.25}.
  placement.bounds.x = placement.rect.x / w;
  placement.bounds.y = placement.rect.y / h;
  placement.bounds.width = placement.rect.width / w;
  placement.bounds.height = placement.rect.height / h;
  return placement;
}

std::string SelectedAdapterText(const std::string& adapter, unsigned level) {
  char hex[16];
  // Always at least four lower-case digits. For example, D3D_FEATURE_LEVEL_11_0 prints as "b000".
  std::snprintf(hex, sizeof(hex), "%04x", level);
  return "d3d11: Selected adapter " + adapter + " and feature level 0x" + hex;
}

}  // namespace client
