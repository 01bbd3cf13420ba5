/*
 * Checks the box and fill layout arithmetic directly on LayoutItem lists, then the same rules
 * through real panels, then the panel tree's parenting, ordering and ID lookup. Item, Hidden and
 * the settings builders only assemble inputs. A table of BoxCase rows runs through
 * LayoutBoxChildren in one test. The panel tests use SizedView delegates, so their rectangles
 * follow the same arithmetic.
 */
#include <gtest/gtest.h>

#include "include/views/cef_panel.h"
#include "views/box_layout_math.h"
#include "views_test_util.h"

namespace {

using views::LayoutItem;

// Flex and minimum default to zero. The minimum only limits how far flexible children shrink: the
// fixed child in MinimumBoxSize still counts its full preferred width.
LayoutItem Item(int w, int h, int flex = 0, int min_w = 0, int min_h = 0) {
  LayoutItem item;
  item.preferred = CefSize(w, h);
  item.minimum = CefSize(min_w, min_h);
  item.flex = flex;
  return item;
}

// Layouts give such a child no room and no spacing, and the table does not compare its rectangle.
LayoutItem Hidden(int w, int h) {
  LayoutItem item = Item(w, h);
  item.visible = false;
  return item;
}

struct BoxCase {
  const char* name;
  CefBoxLayoutSettings settings;
  CefSize size;
  std::vector<LayoutItem> items;
  std::vector<CefRect> expected;
};

// Alignments, borders and insets keep their defaults, which the first rows show to be stretch
// across and start along the main axis.
CefBoxLayoutSettings Row(int spacing = 0) {
  CefBoxLayoutSettings s;
  s.horizontal = true;
  s.between_child_spacing = spacing;
  return s;
}

CefBoxLayoutSettings Column(int spacing = 0) {
  CefBoxLayoutSettings s;
  s.horizontal = false;
  s.between_child_spacing = spacing;
  return s;
}

CefBoxLayoutSettings With(CefBoxLayoutSettings s,
                          cef_cross_axis_alignment_t cross) {
  s.cross_axis_alignment = cross;
  return s;
}

CefBoxLayoutSettings WithMain(CefBoxLayoutSettings s,
                              cef_main_axis_alignment_t main) {
  s.main_axis_alignment = main;
  return s;
}

// Border spacing applies on both sides of an axis and the insets come on top. With CefInsets(top
// 1, left 2, bottom 5, right 6), content starts at x 3+2 = 5 and y 4+1 = 5, and is 40-8-1-5 = 26
// high in the last row.
CefBoxLayoutSettings Bordered(CefBoxLayoutSettings s) {
  s.inside_border_horizontal_spacing = 3;
  s.inside_border_vertical_spacing = 4;
  s.inside_border_insets = CefInsets(1, 2, 5, 6);
  return s;
}

TEST(BoxLayoutMath, PlacesChildrenAsConfigured) {
  // Traces: in "flex takes the rest", 10+2+20+2+10 = 44 of 100 is used, so the flexible child gets
  // 20+56 = 76 and the last starts at 12+76+2 = 90. Weights 1 and 2 over 100 give 100*1/3 = 33 and
  // the remaining 67. When the row is short by 30 with equal flex, each child would lose 15, but
  // the first stops at its minimum 35 and the second takes the rest, ending at 15.
  const BoxCase cases[] = {
      {"row at preferred widths, stretched across",
       Row(),
       {100, 20},
       {Item(10, 5), Item(30, 8)},
       {{0, 0, 10, 20}, {10, 0, 30, 20}}},
      {"column with spacing",
       Column(2),
       {50, 100},
       {Item(10, 5), Item(30, 8), Item(1, 1)},
       {{0, 0, 50, 5}, {0, 7, 50, 8}, {0, 17, 50, 1}}},
      {"flex takes the rest",
       Row(2),
       {100, 10},
       {Item(10, 10), Item(20, 10, 1), Item(10, 10)},
       {{0, 0, 10, 10}, {12, 0, 76, 10}, {90, 0, 10, 10}}},
      {"flex shared by weight, remainder to the last",
       Row(),
       {100, 10},
       {Item(0, 10, 1), Item(0, 10, 2)},
       {{0, 0, 33, 10}, {33, 0, 67, 10}}},
      {"short room taken from flexible children first",
       Row(),
       {50, 10},
       {Item(30, 10), Item(40, 10, 1)},
       {{0, 0, 30, 10}, {30, 0, 20, 10}}},
      {"flexible children stop at their minimum",
       Row(),
       {50, 10},
       {Item(40, 10, 1, 35), Item(40, 10, 1, 0)},
       {{0, 0, 35, 10}, {35, 0, 15, 10}}},
      {"hidden children take no room",
       Row(5),
       {100, 10},
       {Item(10, 10), Hidden(50, 10), Item(10, 10)},
       {{0, 0, 10, 10}, {0, 0, 0, 0}, {15, 0, 10, 10}}},
      {"cross start",
       With(Row(), CEF_CROSS_AXIS_ALIGNMENT_START),
       {100, 20},
       {Item(10, 6)},
       {{0, 0, 10, 6}}},
      {"cross center",
       With(Row(), CEF_CROSS_AXIS_ALIGNMENT_CENTER),
       {100, 20},
       {Item(10, 6)},
       {{0, 7, 10, 6}}},
      {"cross end",
       With(Column(), CEF_CROSS_AXIS_ALIGNMENT_END),
       {40, 100},
       {Item(10, 6)},
       {{30, 0, 10, 6}}},
      {"cross alignment never grows a child past the room",
       With(Row(), CEF_CROSS_AXIS_ALIGNMENT_CENTER),
       {100, 4},
       {Item(10, 6)},
       {{0, 0, 10, 4}}},
      {"main center without flex",
       WithMain(Row(), CEF_MAIN_AXIS_ALIGNMENT_CENTER),
       {100, 10},
       {Item(20, 10), Item(20, 10)},
       {{30, 0, 20, 10}, {50, 0, 20, 10}}},
      {"main end without flex",
       WithMain(Column(), CEF_MAIN_AXIS_ALIGNMENT_END),
       {10, 100},
       {Item(10, 30)},
       {{0, 70, 10, 30}}},
      {"borders and insets",
       Bordered(Row(1)),
       {100, 40},
       {Item(10, 5), Item(10, 5, 1)},
       {{5, 5, 10, 26}, {16, 5, 75, 26}}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<CefRect> rects =
        views::LayoutBoxChildren(c.settings, c.size, c.items);
    // ASSERT rather than EXPECT, because the loop below indexes expected and items by
    // rects.size(); hidden children only need a rectangle to be present.
    ASSERT_EQ(c.expected.size(), rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
      if (!c.items[i].visible)
        continue;
      EXPECT_EQ(c.expected[i], rects[i]) << "child " << i;
    }
  }
}

TEST(BoxLayoutMath, PreferredAndMinimumSizes) {
  CefBoxLayoutSettings row = Bordered(Row(2));
  // The cross minimum of 30 exceeds both children's heights, so preferred and minimum are both 30
  // + 14 high. The minimum width is 10 + 2 + 4 + 5 + 9 = 30.
  row.minimum_cross_axis_size = 30;
  std::vector<LayoutItem> items = {Item(10, 5), Hidden(99, 99),
                                   Item(20, 8, 1, 4, 3)};
  // 10 + 2 + 20 across, borders 3+2 and 3+6; cross at least 30, borders
  // 4+1 and 4+5.
  EXPECT_EQ(CefSize(46, 44), views::PreferredBoxSize(row, items));
  // The flexible child can go down to its minimum; the fixed one cannot.
  EXPECT_EQ(CefSize(30, 44), views::MinimumBoxSize(row, items));

  // A column takes the widest child and sums the heights: max(10, 20) = 20 and 5 + 8 = 13.
  CefBoxLayoutSettings column = Column(0);
  EXPECT_EQ(CefSize(20, 13),
            views::PreferredBoxSize(column, {Item(10, 5), Item(20, 8)}));
}

// Positions ignore child sizes. The preferred size takes the largest width and the largest height
// separately, here 40 and 50 from different children.
TEST(FillLayoutMath, EveryVisibleChildTakesTheWholePanel) {
  std::vector<LayoutItem> items = {Item(10, 50), Hidden(5, 5), Item(40, 20)};
  const std::vector<CefRect> rects =
      views::LayoutFillChildren(CefSize(70, 30), items);
  EXPECT_EQ(CefRect(0, 0, 70, 30), rects[0]);
  EXPECT_TRUE(rects[1].IsEmpty());
  EXPECT_EQ(CefRect(0, 0, 70, 30), rects[2]);
  EXPECT_EQ(CefSize(40, 50), views::PreferredFillSize(items));
}

// The same rules through the public interface, with views whose delegates
// give the sizes.
TEST(PanelLayout, BoxLayoutPlacesChildViews) {
  CefRefPtr<CefPanel> panel = CefPanel::CreatePanel(nullptr);
  CefBoxLayoutSettings settings;
  settings.horizontal = true;
  settings.between_child_spacing = 4;
  settings.cross_axis_alignment = CEF_CROSS_AXIS_ALIGNMENT_CENTER;
  CefRefPtr<CefBoxLayout> layout = panel->SetToBoxLayout(settings);
  CefRefPtr<CefPanel> a = viewstest::SizedView(20, 10);
  CefRefPtr<CefPanel> b = viewstest::SizedView(30, 20);
  CefRefPtr<CefPanel> c = viewstest::SizedView(10, 30);
  panel->AddChildView(a);
  panel->AddChildView(b);
  panel->AddChildView(c);
  layout->SetFlexForView(b, 1);
  EXPECT_EQ(CefSize(68, 30), panel->GetPreferredSize());

  // At 100 wide, the 32 spare over 68 all go to b, making it 62 and putting c at 24+62+4 = 90.
  // Centering in 40 gives y = (40-h)/2, which is 15 for a.
  panel->SetBounds(CefRect(0, 0, 100, 40));
  panel->Layout();
  EXPECT_EQ(CefRect(0, 15, 20, 10), a->GetBounds());
  EXPECT_EQ(CefRect(24, 10, 62, 20), b->GetBounds());
  EXPECT_EQ(CefRect(90, 5, 10, 30), c->GetBounds());

  // A hidden child gives its room back; the flex goes with the child.
  c->SetVisible(false);
  panel->Layout();
  // Hiding c also drops its spacing: 20+4+30 = 54, so b grows by 46 to 76.
  EXPECT_EQ(CefRect(24, 10, 76, 20), b->GetBounds());
  layout->ClearFlexForView(b);
  panel->Layout();
  EXPECT_EQ(CefRect(24, 10, 30, 20), b->GetBounds());
}

TEST(PanelLayout, FillLayoutIsTheDefaultAndLayoutsCanBeReplaced) {
  CefRefPtr<CefPanel> panel = CefPanel::CreatePanel(nullptr);
  ASSERT_TRUE(panel->GetLayout());
  EXPECT_TRUE(panel->GetLayout()->AsFillLayout());
  CefRefPtr<CefPanel> child = viewstest::SizedView(5, 5);
  panel->AddChildView(child);
  panel->SetBounds(CefRect(0, 0, 60, 50));
  panel->Layout();
  EXPECT_EQ(CefRect(0, 0, 60, 50), child->GetBounds());

  CefRefPtr<CefLayout> old = panel->GetLayout();
  CefRefPtr<CefBoxLayout> box = panel->SetToBoxLayout(CefBoxLayoutSettings());
  EXPECT_FALSE(old->IsValid());
  EXPECT_TRUE(box->IsValid());
  panel->Layout();
  // Default CefBoxLayoutSettings give a vertical box that stretches across, so the 5x5 child spans
  // 60 wide but stays 5 high.
  EXPECT_EQ(CefRect(0, 0, 60, 5), child->GetBounds());
}

// GetViewForID checks the view itself, then its descendants depth first in child order. So deep,
// under left, wins over right with the same ID 7. Ancestors are never searched.
TEST(PanelTree, ViewsAreFoundByIdDepthFirst) {
  CefRefPtr<CefPanel> root = CefPanel::CreatePanel(nullptr);
  CefRefPtr<CefPanel> left = CefPanel::CreatePanel(nullptr);
  CefRefPtr<CefPanel> deep = CefPanel::CreatePanel(nullptr);
  CefRefPtr<CefPanel> right = CefPanel::CreatePanel(nullptr);
  root->SetID(1);
  left->SetID(2);
  deep->SetID(7);
  right->SetID(7);
  left->AddChildView(deep);
  root->AddChildView(left);
  root->AddChildView(right);
  EXPECT_TRUE(root->GetViewForID(1)->IsSame(root));
  EXPECT_TRUE(root->GetViewForID(7)->IsSame(deep));
  EXPECT_TRUE(right->GetViewForID(7)->IsSame(right));
  EXPECT_FALSE(root->GetViewForID(99));
  EXPECT_FALSE(left->GetViewForID(1));
}

TEST(PanelTree, AViewHasOneParentAndNoCycles) {
  CefRefPtr<CefPanel> a = CefPanel::CreatePanel(nullptr);
  CefRefPtr<CefPanel> b = CefPanel::CreatePanel(nullptr);
  CefRefPtr<CefPanel> child = CefPanel::CreatePanel(nullptr);
  a->AddChildView(child);
  b->AddChildView(child);
  EXPECT_EQ(0u, a->GetChildViewCount());
  ASSERT_EQ(1u, b->GetChildViewCount());
  EXPECT_TRUE(child->GetParentView()->IsSame(b));

  // An ancestor or the view itself cannot become its child.
  child->AddChildView(b);
  child->AddChildView(child);
  EXPECT_EQ(0u, child->GetChildViewCount());
  EXPECT_TRUE(child->GetParentView()->IsSame(b));

  CefRefPtr<CefPanel> second = CefPanel::CreatePanel(nullptr);
  b->AddChildViewAt(second, 0);
  EXPECT_TRUE(b->GetChildViewAt(0)->IsSame(second));
  // An index of -1 moves the view to the end, here index 1. An out-of-range GetChildViewAt answers
  // null.
  b->ReorderChildView(second, -1);
  EXPECT_TRUE(b->GetChildViewAt(1)->IsSame(second));
  b->RemoveChildView(child);
  EXPECT_FALSE(child->IsAttached());
  b->RemoveAllChildViews();
  EXPECT_EQ(0u, b->GetChildViewCount());
  EXPECT_FALSE(b->GetChildViewAt(0));
}

}  // namespace
