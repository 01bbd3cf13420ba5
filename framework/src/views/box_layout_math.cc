/*
 * Places children one after another along a main axis, which is horizontal or vertical, inside a
 * border made of spacing plus insets, with between_child_spacing separating them. Flexible
 * children share the room that is left over or missing in proportion to their flex, and none goes
 * below its minimum. When nothing flexes, main_axis_alignment shifts the whole run instead. Each
 * child's cross extent and offset come from cross_axis_alignment. The preferred and minimum sizes
 * add up the main extents and spacing, take the largest cross extent, and then add the border. A
 * fill layout gives every visible child the whole panel.
 */
#include "views/box_layout_math.h"

#include <algorithm>

namespace views {

namespace {

// Main and cross extents of a size for the layout's orientation.
int Main(const CefBoxLayoutSettings& s, const CefSize& size) {
  return s.horizontal ? size.width : size.height;
}
int Cross(const CefBoxLayoutSettings& s, const CefSize& size) {
  return s.horizontal ? size.height : size.width;
}

struct Border {
  int left, top, right, bottom;
};

// Each side is its border spacing plus its inset, so spacing 4 and a left inset of 2 give a left
// border of 6.
Border BorderOf(const CefBoxLayoutSettings& s) {
  return {s.inside_border_horizontal_spacing + s.inside_border_insets.left,
          s.inside_border_vertical_spacing + s.inside_border_insets.top,
          s.inside_border_horizontal_spacing + s.inside_border_insets.right,
          s.inside_border_vertical_spacing + s.inside_border_insets.bottom};
}

// A child's own flex counts when it is positive; otherwise default_flex applies, clamped at 0.
int FlexOf(const CefBoxLayoutSettings& s, const LayoutItem& item) {
  return item.flex > 0 ? item.flex : std::max(0, s.default_flex);
}

CefSize WithBorder(const CefBoxLayoutSettings& s, int main, int cross) {
  const Border b = BorderOf(s);
  if (s.horizontal)
    return CefSize(main + b.left + b.right, cross + b.top + b.bottom);
  return CefSize(cross + b.left + b.right, main + b.top + b.bottom);
}

CefSize BoxSize(const CefBoxLayoutSettings& s,
                const std::vector<LayoutItem>& items,
                bool minimum) {
  int main = 0;
  int cross = 0;
  int visible = 0;
  for (const LayoutItem& item : items) {
    if (!item.visible)
      continue;
    ++visible;
    // A flexible child can shrink to its minimum; a fixed one cannot.
    const CefSize& size =
        minimum && FlexOf(s, item) > 0 ? item.minimum : item.preferred;
    main += Main(s, size);
    // In minimum mode every child's cross extent uses its minimum, whether or not it flexes.
    cross = std::max(cross, Cross(s, minimum ? item.minimum : item.preferred));
  }
  if (visible > 1)
    main += (visible - 1) * s.between_child_spacing;
  cross = std::max(cross, s.minimum_cross_axis_size);
  return WithBorder(s, main, cross);
}

}  // namespace

std::vector<CefRect> LayoutBoxChildren(const CefBoxLayoutSettings& s,
                                       const CefSize& size,
                                       const std::vector<LayoutItem>& items) {
  // Hidden children keep this default, empty rectangle.
  std::vector<CefRect> rects(items.size());
  const Border b = BorderOf(s);
  // A panel smaller than its border leaves zero room, not negative room.
  const int inner_width = std::max(0, size.width - b.left - b.right);
  const int inner_height = std::max(0, size.height - b.top - b.bottom);
  const int main_room = s.horizontal ? inner_width : inner_height;
  const int cross_room = s.horizontal ? inner_height : inner_width;

  std::vector<int> mains(items.size(), 0);
  int used = 0;
  int visible = 0;
  int total_flex = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].visible)
      continue;
    mains[i] = Main(s, items[i].preferred);
    used += mains[i];
    total_flex += FlexOf(s, items[i]);
    ++visible;
  }
  if (visible > 1)
    used += (visible - 1) * s.between_child_spacing;

  int free = main_room - used;
  // Example with a room of 100 and children of 20 and 30 with spacing 10: used is 60 and free is
  // 40. With flex 1 and 3, the first child gets 40*1/4=10 and becomes 30, and the last gets
  // 40-10=30 and becomes 60.
  if (free != 0 && total_flex > 0) {
    // Shared by weight; the rounding remainder goes to the last flexible
    // child so that the row fills the room exactly. Short room is taken in
    // the same shares, but a child never goes below its minimum; what it
    // cannot give up is taken from the others on a second pass.
    std::vector<bool> pinned(items.size(), false);
    // A second pass is needed only when the last flexible child was pinned, because the last child
    // otherwise absorbs everything that is left. Example with free -30 and flex 1 each: the first
    // child's share of -15 would take it from 40 to 25, below its minimum of 35, so it gives only
    // 5 and is pinned, and the last child gives the remaining 25.
    for (int pass = 0; pass < 2 && free != 0; ++pass) {
      int flex_left = 0;
      size_t last = items.size();
      for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].visible && FlexOf(s, items[i]) > 0 && !pinned[i]) {
          flex_left += FlexOf(s, items[i]);
          last = i;
        }
      }
      if (flex_left == 0)
        break;
      int remaining = free;
      int given = 0;
      for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].visible || FlexOf(s, items[i]) == 0 || pinned[i])
          continue;
        int share = i == last ? remaining - given
                              : free * FlexOf(s, items[i]) / flex_left;
        int wanted = mains[i] + share;
        const int floor = Main(s, items[i].minimum);
        if (wanted < floor) {
          share = floor - mains[i];
          wanted = floor;
          pinned[i] = true;
        }
        mains[i] = wanted;
        given += share;
      }
      free -= given;
    }
  }

  int position = 0;
  // Alignment matters only without flex, because flex already uses up the free room. With CENTER
  // and free 40, the run starts 20 in.
  if (total_flex == 0 && free > 0) {
    if (s.main_axis_alignment == CEF_MAIN_AXIS_ALIGNMENT_CENTER)
      position = free / 2;
    else if (s.main_axis_alignment == CEF_MAIN_AXIS_ALIGNMENT_END)
      position = free;
  }

  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].visible)
      continue;
    const int wanted_cross = Cross(s, items[i].preferred);
    int cross = cross_room;
    int cross_pos = 0;
    switch (s.cross_axis_alignment) {
      case CEF_CROSS_AXIS_ALIGNMENT_STRETCH:
        break;
      case CEF_CROSS_AXIS_ALIGNMENT_START:
        cross = std::min(wanted_cross, cross_room);
        break;
      case CEF_CROSS_AXIS_ALIGNMENT_CENTER:
        cross = std::min(wanted_cross, cross_room);
        cross_pos = (cross_room - cross) / 2;
        break;
      case CEF_CROSS_AXIS_ALIGNMENT_END:
        cross = std::min(wanted_cross, cross_room);
        cross_pos = cross_room - cross;
        break;
    }
    // A child is never given a negative main extent.
    const int main = std::max(0, mains[i]);
    if (s.horizontal)
      rects[i] = CefRect(b.left + position, b.top + cross_pos, main, cross);
    else
      rects[i] = CefRect(b.left + cross_pos, b.top + position, cross, main);
    position += main + s.between_child_spacing;
  }
  return rects;
}

CefSize PreferredBoxSize(const CefBoxLayoutSettings& settings,
                         const std::vector<LayoutItem>& items) {
  return BoxSize(settings, items, false);
}

CefSize MinimumBoxSize(const CefBoxLayoutSettings& settings,
                       const std::vector<LayoutItem>& items) {
  return BoxSize(settings, items, true);
}

std::vector<CefRect> LayoutFillChildren(const CefSize& size,
                                        const std::vector<LayoutItem>& items) {
  std::vector<CefRect> rects(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    // Every visible child covers the whole panel, stacked on the same rectangle.
    if (items[i].visible)
      rects[i] = CefRect(0, 0, size.width, size.height);
  }
  return rects;
}

// Takes the widest width and the tallest height over the visible children, with no border added.
CefSize PreferredFillSize(const std::vector<LayoutItem>& items) {
  CefSize size;
  for (const LayoutItem& item : items) {
    if (!item.visible)
      continue;
    size.width = std::max(size.width, item.preferred.width);
    size.height = std::max(size.height, item.preferred.height);
  }
  return size;
}

}  // namespace views
