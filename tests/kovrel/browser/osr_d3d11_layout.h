#ifndef KOVREL_BROWSER_OSR_D3D11_LAYOUT_H_
#define KOVREL_BROWSER_OSR_D3D11_LAYOUT_H_

#include <array>
#include <string>

#include "include/internal/cef_types.h"

namespace client {

// Where the Direct3D 11 renderer puts its quads: kept apart from the device
// so that the arithmetic can be checked without one.

// One vertex of a quad: position (clip space) then texture coordinate;
// 20 bytes, the layout the effects' input layout describes.
struct D3dVertex {
  float x, y, z;
  float u, v;
};
static_assert(sizeof(D3dVertex) == 20, "the input layout expects 20 bytes");

// A rectangle in fractions (0..1) of the composition, y downwards.
struct D3dBounds {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// The triangle strip of a quad over |bounds|. |flip| exchanges the
// texture's top and bottom rows, for textures stored bottom row first.
std::array<D3dVertex, 4> QuadVertices(const D3dBounds& bounds, bool flip);

// A popup requested at |requested| (device pixels) over a composition of
// |composition|: where it is drawn (moved inside the view like the OpenGL
// renderer does) and that place in fractions of the composition. Nothing
// is placed over an empty composition.
struct D3dPopupPlacement {
  bool placed = false;
  CefRect rect;
  D3dBounds bounds;
};
D3dPopupPlacement PlacePopupLayer(const CefRect& requested,
                                  const CefSize& composition);

// "d3d11: Selected adapter <name> and feature level 0x<level>", the level
// in lower-case hex, four digits.
std::string SelectedAdapterText(const std::string& adapter, unsigned level);

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_D3D11_LAYOUT_H_
