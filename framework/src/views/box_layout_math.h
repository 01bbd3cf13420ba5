// The arithmetic of box and fill layouts, apart from any view, so that it
// can be checked with plain numbers.

#ifndef KOVREL_FRAMEWORK_VIEWS_BOX_LAYOUT_MATH_H_
#define KOVREL_FRAMEWORK_VIEWS_BOX_LAYOUT_MATH_H_

#include <vector>

#include "include/views/cef_box_layout.h"

namespace views {

// One child as a layout sees it.
struct LayoutItem {
  CefSize preferred;
  CefSize minimum;
  int flex = 0;
  bool visible = true;
};

// Child rectangles (relative to the panel) for a panel of |size|; hidden
// children get an empty rectangle.
std::vector<CefRect> LayoutBoxChildren(const CefBoxLayoutSettings& settings,
                                       const CefSize& size,
                                       const std::vector<LayoutItem>& items);
// The size the children want, borders included.
CefSize PreferredBoxSize(const CefBoxLayoutSettings& settings,
                         const std::vector<LayoutItem>& items);
// The smallest size before a child would go below its minimum.
CefSize MinimumBoxSize(const CefBoxLayoutSettings& settings,
                       const std::vector<LayoutItem>& items);

std::vector<CefRect> LayoutFillChildren(const CefSize& size,
                                        const std::vector<LayoutItem>& items);
CefSize PreferredFillSize(const std::vector<LayoutItem>& items);

}  // namespace views

#endif  // KOVREL_FRAMEWORK_VIEWS_BOX_LAYOUT_MATH_H_
