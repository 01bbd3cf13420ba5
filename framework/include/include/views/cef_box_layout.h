// Children in one row (horizontal) or column (vertical), in child order.
//
// Along the main axis each visible child gets its preferred size plus the
// spacing between children; room left over is shared among the children by
// their flex weights (a child without flex keeps its preferred size), or,
// when no child has flex, the row is placed by the main-axis alignment.
// When the room is short, flexible children give up room first, never
// below their minimum size. Across the row children are stretched or
// placed by the cross-axis alignment. Hidden children take no room.

#ifndef CEF_INCLUDE_VIEWS_CEF_BOX_LAYOUT_H_
#define CEF_INCLUDE_VIEWS_CEF_BOX_LAYOUT_H_

#include "include/internal/cef_types_views.h"
#include "include/views/cef_layout.h"

class CefView;

struct CefBoxLayoutSettings {
  // Children left to right when true, top to bottom when false.
  int horizontal = 0;
  // Room kept free around the children, on both sides of each axis.
  int inside_border_horizontal_spacing = 0;
  int inside_border_vertical_spacing = 0;
  // Further room kept free at each edge (added to the spacing above).
  CefInsets inside_border_insets;
  int between_child_spacing = 0;
  cef_main_axis_alignment_t main_axis_alignment = CEF_MAIN_AXIS_ALIGNMENT_START;
  cef_cross_axis_alignment_t cross_axis_alignment =
      CEF_CROSS_AXIS_ALIGNMENT_STRETCH;
  // The panel's preferred cross size is at least this.
  int minimum_cross_axis_size = 0;
  // Flex of children without one of their own.
  int default_flex = 0;
};

class CefBoxLayout : public CefLayout {
 public:
  // |flex| 0 keeps |view| at its preferred size; larger numbers take larger
  // shares of the free room. |view| must be a child of the layout's panel.
  virtual void SetFlexForView(CefRefPtr<CefView> view, int flex) = 0;
  virtual void ClearFlexForView(CefRefPtr<CefView> view) = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_BOX_LAYOUT_H_
