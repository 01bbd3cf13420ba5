// A page's accessibility tree as Chromium reports it, folded into the nodes
// the application is told of, and the changes between two readings as the
// values of the accessibility callbacks.

#include <string>

#include "cdp/accessibility.h"
#include "engine/accessibility/ax_page.h"
#include "engine/accessibility/ax_values.h"
#include "gtest/gtest.h"

namespace {

using devtools::Json;

// A small page as Chromium's tree reports it: the document, an ignored
// wrapper, a heading with its text (split into an inline text box), a
// focused button and an ignored node whose child is a link.
const char kTree[] = R"({"nodes": [
  {"nodeId": "2", "ignored": false, "role": {"type": "internalRole",
   "value": "RootWebArea"}, "name": {"type": "computedString",
   "value": "Start"}, "childIds": ["4"], "backendDOMNodeId": 1,
   "properties": [{"name": "focused", "value": {"type": "booleanOrUndefined",
   "value": true}}]},
  {"nodeId": "4", "ignored": true, "role": {"type": "role", "value": "none"},
   "parentId": "2", "childIds": ["7", "9", "11"], "backendDOMNodeId": 4},
  {"nodeId": "7", "ignored": false, "role": {"type": "role",
   "value": "heading"}, "name": {"type": "computedString", "value": "Kovrel"},
   "parentId": "4", "childIds": ["12"], "backendDOMNodeId": 7},
  {"nodeId": "12", "ignored": false, "role": {"type": "internalRole",
   "value": "StaticText"}, "name": {"type": "computedString",
   "value": "Kovrel"}, "parentId": "7", "childIds": ["-1000000002"],
   "backendDOMNodeId": 12},
  {"nodeId": "-1000000002", "ignored": false, "role": {"type": "internalRole",
   "value": "InlineTextBox"}, "parentId": "12", "childIds": []},
  {"nodeId": "9", "ignored": false, "role": {"type": "role",
   "value": "button"}, "name": {"type": "computedString",
   "value": "Tree Size"}, "description": {"type": "computedString",
   "value": "by size"}, "parentId": "4", "childIds": [],
   "backendDOMNodeId": 9, "properties": [{"name": "focused", "value":
   {"type": "booleanOrUndefined", "value": true}}]},
  {"nodeId": "11", "ignored": true, "role": {"type": "role", "value": "none"},
   "parentId": "4", "childIds": ["13"], "backendDOMNodeId": 11},
  {"nodeId": "13", "ignored": false, "role": {"type": "role",
   "value": "textbox"}, "value": {"type": "string", "value": "C:\\data"},
   "parentId": "11", "childIds": [], "backendDOMNodeId": 13}
]})";

// Where those elements are laid out, the document scrolled by 10 x 50.
const char kSnapshot[] = R"({"documents": [{"scrollOffsetX": 10,
  "scrollOffsetY": 50,
  "nodes": {"backendNodeId": [1, 4, 7, 99, 9, 13]},
  "layout": {"nodeIndex": [0, 2, 3, 4, 5, 99],
             "bounds": [[0, 0, 800, 600], [8, 58.9, 300.7, 38],
                        [8, 60, 100, 30], [20.5, 100, 80, 30],
                        [8.5, 150, 200, 20], [1, 2, 3, 4]]}}],
  "strings": []})";

// Decodes both readings and builds the page from them. It uses EXPECT rather than ASSERT because
// gtest's fatal assertions work only in functions that return void.
engine::AxPage ReadPage(const char* tree, const char* snapshot) {
  cdp::accessibility::GetFullAXTreeResult nodes;
  EXPECT_TRUE(FromJson(Json::parse(tree), &nodes));
  cdp::dom_snapshot::CaptureSnapshotResult layout;
  EXPECT_TRUE(FromJson(Json::parse(snapshot), &layout));
  return engine::BuildAxPage(nodes, layout);
}

TEST(AccessibilityTreeTest, ChromiumsTreeDecodes) {
  cdp::accessibility::GetFullAXTreeResult nodes;
  ASSERT_TRUE(FromJson(Json::parse(kTree), &nodes));
  ASSERT_EQ(8u, nodes.nodes.size());
  // Index 5 is the sixth entry in kTree, node "9". Ids are still strings at this stage.
  const auto& button = nodes.nodes[5];
  EXPECT_EQ("9", button.node_id);
  EXPECT_EQ("button", button.role);
  EXPECT_EQ("Tree Size", button.name);
  EXPECT_EQ("by size", button.description);
  EXPECT_EQ("4", button.parent_id);
  // The focused flag comes from the "properties" list, not from a top-level field.
  EXPECT_TRUE(button.focused);
  EXPECT_EQ(9, button.backend_dom_node_id);
  EXPECT_TRUE(nodes.nodes[1].ignored);
  // In kTree's raw literal the doubled backslash is a JSON escape, so the decoded value holds the
  // single backslash that this ordinary literal also holds.
  EXPECT_EQ("C:\\data", nodes.nodes[7].value);

  cdp::dom_snapshot::CaptureSnapshotResult layout;
  ASSERT_TRUE(FromJson(Json::parse(kSnapshot), &layout));
  EXPECT_EQ(10, layout.scroll_x);
  EXPECT_EQ(50, layout.scroll_y);
  // The entry naming a node past the list is dropped.
  EXPECT_EQ(5u, layout.bounds_by_backend_node.size());
  // Layouts are keyed by backend node id through nodeIndex. Index 0 gives 1, index 2 gives 7,
  // index 3 gives 99, index 4 gives 9 and index 5 gives 13, while 99 lies past the six ids. Node
  // 12 is not in the id list at all, and node 4 (index 1) is named by no layout.
  EXPECT_EQ(0u, layout.bounds_by_backend_node.count(12));
  // Index 2 maps to backend node 7, whose bounds are the second entry, [8, 58.9, 300.7, 38]. The
  // width is still a double here.
  EXPECT_DOUBLE_EQ(300.7, layout.bounds_by_backend_node[7].width);
}

TEST(AccessibilityTreeTest, ReadingsOfTheWrongShapeGiveNothing) {
  // Decoding still succeeds on these. A missing "nodes" or one that is not a list leaves the list
  // empty, and so do entries that are not objects or carry no nodeId.
  const char* trees[] = {R"({})", R"({"nodes": 3})",
                         R"({"nodes": [7, {"ignored": false}]})"};
  for (const char* tree : trees) {
    cdp::accessibility::GetFullAXTreeResult nodes;
    ASSERT_TRUE(FromJson(Json::parse(tree), &nodes));
    EXPECT_TRUE(nodes.nodes.empty()) << tree;
    // With no nodes there is no root, shown as -1. An empty layout is enough for this.
    EXPECT_EQ(-1, engine::BuildAxPage(nodes, {}).root_id) << tree;
  }
  cdp::dom_snapshot::CaptureSnapshotResult layout;
  // Index 0 names backend node 5, but its bounds hold only two numbers, and index "x" is not a
  // number, so neither entry is kept.
  ASSERT_TRUE(FromJson(Json::parse(R"({"documents": [{"layout":
      {"nodeIndex": [0, "x"], "bounds": [[1, 2], [1, 2, 3, 4]]},
      "nodes": {"backendNodeId": [5]}}]})"),
                       &layout));
  EXPECT_TRUE(layout.bounds_by_backend_node.empty());
}

TEST(AccessibilityTreeTest, IgnoredNodesFoldIntoTheirParentsAndTextBoxesGo) {
  engine::AxPage page = ReadPage(kTree, kSnapshot);
  // Node ids are now ints parsed from the string ids. Node 2 is the RootWebArea.
  EXPECT_EQ(2, page.root_id);
  ASSERT_TRUE(page.Find(2));
  // Ignored node 4 is replaced by its children 7, 9 and 11 in order, and ignored node 11 is in
  // turn replaced by its child 13.
  EXPECT_EQ(std::vector<int>({7, 9, 13}), page.Find(2)->child_ids);
  EXPECT_EQ(std::vector<int>({12}), page.Find(7)->child_ids);
  // The InlineTextBox under node 12 is dropped, which leaves the static text a leaf.
  EXPECT_TRUE(page.Find(12)->child_ids.empty());
  EXPECT_EQ(nullptr, page.Find(4));
  EXPECT_EQ(nullptr, page.Find(11));
  EXPECT_EQ(nullptr, page.Find(-1000000002));
  // The parent becomes the nearest kept ancestor, 2, because nodes 11 and 4 are both folded away.
  EXPECT_EQ(2, page.Find(13)->parent_id);
  // The deepest focused node has the focus, not the document.
  EXPECT_EQ(9, page.focus_id);
}

// Chromium gives ARIA roles in lower case and internal roles such as StaticText capitalised. Both
// kinds map to the framework's names, and the empty role stays empty.
TEST(AccessibilityTreeTest, RolesTakeTheFrameworksNames) {
  struct Case {
    const char* chromium;
    const char* framework;
  } cases[] = {
      {"button", "button"},
      {"textbox", "textField"},
      {"checkbox", "checkBox"},
      {"img", "image"},
      {"generic", "genericContainer"},
      {"StaticText", "staticText"},
      {"RootWebArea", "rootWebArea"},
      {"progressbar", "progressIndicator"},
      {"separator", "splitter"},
      {"treeitem", "treeItem"},
      {"heading", "heading"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.framework, engine::FrameworkRoleName(c.chromium)) << c.chromium;
}

TEST(AccessibilityTreeTest, BoundsAreInTheViewTruncated) {
  // Node 7's layout [8, 58.9, 300.7, 38] gives x 8 - 10 = -2 and y 58.9 - 50 = 8.9, which is cut
  // to 8. The width 300.7 is cut to 300.
  engine::AxPage page = ReadPage(kTree, kSnapshot);
  // Document coordinates less the scroll, truncated toward zero.
  EXPECT_EQ(engine::AxRect({-2, 8, 300, 38}), page.Find(7)->bounds);
  // Node 9's layout is [20.5, 100, 80, 30]: 20.5 - 10 = 10.5 truncates to 10, and 100 - 50 = 50.
  EXPECT_EQ(engine::AxRect({10, 50, 80, 30}), page.Find(9)->bounds);
  // From [8.5, 150, 200, 20], 8.5 - 10 = -1.5 truncates toward zero to -1, not down to -2.
  EXPECT_EQ(engine::AxRect({-1, 100, 200, 20}), page.Find(13)->bounds);
  // The document itself is the view, wherever it is scrolled to.
  EXPECT_EQ(engine::AxRect({0, 0, 800, 600}), page.Find(2)->bounds);
  // No layout: an empty rectangle.
  EXPECT_EQ(engine::AxRect(), page.Find(12)->bounds);
}

// The values, read back as the application reads them.
CefRefPtr<CefListValue> Updates(CefRefPtr<CefValue> change) {
  // A missing value fails here and yields an empty list, so the caller's size check fails instead
  // of dereferencing null.
  EXPECT_TRUE(change);
  if (!change)
    return CefListValue::Create();
  EXPECT_EQ(VTYPE_DICTIONARY, change->GetType());
  // "ax_tree_id" echoes the tree id given as the first argument of TreeChangeValue.
  EXPECT_EQ("tab", change->GetDictionary()->GetString("ax_tree_id").ToString());
  return change->GetDictionary()->GetList("updates");
}

TEST(AccessibilityTreeTest, TheFirstReadingIsToldWhole) {
  engine::AxPage page = ReadPage(kTree, kSnapshot);
  CefRefPtr<CefListValue> updates =
      Updates(engine::TreeChangeValue("tab", nullptr, page));
  ASSERT_EQ(1u, updates->GetSize());
  CefRefPtr<CefDictionaryValue> update = updates->GetDictionary(0);
  EXPECT_EQ(2, update->GetInt("root_id"));
  EXPECT_TRUE(update->GetBool("has_tree_data"));
  CefRefPtr<CefDictionaryValue> data = update->GetDictionary("tree_data");
  EXPECT_EQ(9, data->GetInt("focus_id"));
  EXPECT_EQ("tab", data->GetString("focused_tree_id").ToString());
  EXPECT_FALSE(data->HasKey("parent_tree_id"));  // the root tree
  CefRefPtr<CefListValue> nodes = update->GetList("nodes");
  // Every node of the folded page is sent, which here means the five nodes 2, 7, 9, 12 and 13.
  ASSERT_EQ(page.nodes.size(), nodes->GetSize());
  for (size_t i = 0; i < nodes->GetSize(); ++i) {
    CefRefPtr<CefDictionaryValue> node = nodes->GetDictionary(i);
    // Only the button is checked in detail.
    if (node->GetInt("id") != 9)
      continue;
    EXPECT_EQ("button", node->GetString("role").ToString());
    CefRefPtr<CefDictionaryValue> attributes =
        node->GetDictionary("attributes");
    EXPECT_EQ("Tree Size", attributes->GetString("name").ToString());
    EXPECT_EQ("by size", attributes->GetString("description").ToString());
    CefRefPtr<CefDictionaryValue> bounds =
        node->GetDictionary("location")->GetDictionary("bounds");
    // Bounds go out as doubles holding the truncated view coordinates: 20.5 - 10 gives 10, and 100
    // - 50 gives 50.
    EXPECT_EQ(10, bounds->GetDouble("x"));
    EXPECT_EQ(50, bounds->GetDouble("y"));
    EXPECT_EQ(80, bounds->GetDouble("width"));
    EXPECT_EQ(30, bounds->GetDouble("height"));
    EXPECT_EQ(0u, node->GetList("child_ids")->GetSize());
  }
  // With no earlier reading there is no location change to report. The full update already carries
  // every location.
  EXPECT_EQ(nullptr, engine::LocationChangeValue("tab", nullptr, page));
}

// Each node's y is id * 10, so every node sits at a distinct place. Node 5, for example, is at y
// 50.
engine::AxPageNode MakeNode(int id,
                            const std::string& name,
                            std::vector<int> children,
                            int parent) {
  engine::AxPageNode node;
  node.id = id;
  node.role = "genericContainer";
  node.name = name;
  node.child_ids = std::move(children);
  node.parent_id = parent;
  node.bounds = {0, id * 10, 100, 10};
  return node;
}

// 1 { 2 { 3 { 4 } }, 5 }, focus on 1.
engine::AxPage Nested() {
  engine::AxPage page;
  page.root_id = 1;
  page.focus_id = 1;
  for (const auto& node :
       {MakeNode(1, "root", {2, 5}, -1), MakeNode(2, "box", {3}, 1),
        MakeNode(3, "inner", {4}, 2), MakeNode(4, "leaf", {}, 3),
        MakeNode(5, "side", {}, 1)}) {
    page.nodes[node.id] = node;
  }
  return page;
}

std::vector<int> Ids(CefRefPtr<CefListValue> nodes) {
  std::vector<int> ids;
  // A null list gives an empty vector, so a missing "nodes" list reads as no nodes.
  for (size_t i = 0; nodes && i < nodes->GetSize(); ++i)
    ids.push_back(nodes->GetDictionary(i)->GetInt("id"));
  return ids;
}

TEST(AccessibilityTreeTest, LaterReadingsTellOnlyWhatChanged) {
  const engine::AxPage before = Nested();

  // Nothing changed: nothing told.
  EXPECT_EQ(nullptr, engine::TreeChangeValue("tab", &before, before));
  // Identical pages give null from both functions, not an empty update.
  EXPECT_EQ(nullptr, engine::LocationChangeValue("tab", &before, before));

  // Renamed: that node alone.
  engine::AxPage renamed = before;
  // Only a node's own field changed, so only node 4 is resent and none of its ancestors.
  renamed.nodes[4].name = "renamed leaf";
  CefRefPtr<CefListValue> updates =
      Updates(engine::TreeChangeValue("tab", &before, renamed));
  ASSERT_EQ(1u, updates->GetSize());
  EXPECT_EQ(std::vector<int>({4}),
            Ids(updates->GetDictionary(0)->GetList("nodes")));

  // Focus moved: the tree's data, no node.
  engine::AxPage focused = before;
  // Focus lives in the tree data, so the update carries the new focus_id and an empty node list.
  focused.focus_id = 5;
  updates = Updates(engine::TreeChangeValue("tab", &before, focused));
  ASSERT_EQ(1u, updates->GetSize());
  EXPECT_EQ(5, updates->GetDictionary(0)
                   ->GetDictionary("tree_data")
                   ->GetInt("focus_id"));
  EXPECT_TRUE(Ids(updates->GetDictionary(0)->GetList("nodes")).empty());

  // Moved only: a location change, no tree change.
  engine::AxPage moved = before;
  // Node 5 moves from y 50 to 57. A change in bounds alone does not count as a tree change.
  moved.nodes[5].bounds.y += 7;
  EXPECT_EQ(nullptr, engine::TreeChangeValue("tab", &before, moved));
  CefRefPtr<CefValue> locations =
      engine::LocationChangeValue("tab", &before, moved);
  ASSERT_TRUE(locations);
  ASSERT_EQ(VTYPE_LIST, locations->GetType());
  ASSERT_EQ(1u, locations->GetList()->GetSize());
  CefRefPtr<CefDictionaryValue> location =
      locations->GetList()->GetDictionary(0);
  EXPECT_EQ("tab", location->GetString("ax_tree_id").ToString());
  EXPECT_EQ(5, location->GetInt("id"));
  // 50 + 7, the moved node's new y.
  EXPECT_EQ(57, location->GetDictionary("new_location")
                    ->GetDictionary("bounds")
                    ->GetDouble("y"));
}

TEST(AccessibilityTreeTest, ARemovedSubtreeIsClearedAndWhatMovedOutIsResent) {
  const engine::AxPage before = Nested();
  // 2 goes away; its grandchild 4 moves under 5, 3 goes with 2.
  engine::AxPage after = before;
  // After this edit, node 1 has lost child 2, node 5 has gained child 4 and node 4 has a new
  // parent. Node 3 is not named because it lay under node 2.
  after.nodes.erase(2);
  after.nodes.erase(3);
  after.nodes[1].child_ids = {5};
  after.nodes[5].child_ids = {4};
  after.nodes[4].parent_id = 5;
  CefRefPtr<CefListValue> updates =
      Updates(engine::TreeChangeValue("tab", &before, after));
  ASSERT_EQ(2u, updates->GetSize());
  // Only the top of the removed subtree is cleared...
  EXPECT_EQ(2, updates->GetDictionary(0)->GetInt("node_id_to_clear"));
  // ...which takes 4 too, so 4 comes again in full beside the changed ones.
  EXPECT_EQ(std::vector<int>({1, 4, 5}),
            Ids(updates->GetDictionary(1)->GetList("nodes")));
}

}  // namespace
