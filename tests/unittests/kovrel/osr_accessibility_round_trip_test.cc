// The framework's tree and location changes, applied by the off-screen
// window's mirror, leave the mirror holding what the page holds, reading
// after reading: the shape the one writes is the shape the other reads.

#include <functional>
#include <string>
#include <vector>

#include "engine/accessibility/ax_page.h"
#include "engine/accessibility/ax_values.h"
#include "gtest/gtest.h"
#include "tests/kovrel/browser/osr_accessibility_mirror_win.h"
#include "tests/kovrel/browser/osr_ax_node_win.h"

namespace client {
namespace {

const char kTree[] = "C0FFEE";

engine::AxPageNode Node(int id,
                        const std::string& role,
                        const std::string& name,
                        std::vector<int> children,
                        engine::AxRect bounds) {
  engine::AxPageNode node;
  node.id = id;
  node.role = role;
  node.name = name;
  node.child_ids = std::move(children);
  node.bounds = bounds;
  return node;
}

engine::AxPage Page(int root,
                    int focus,
                    const std::vector<engine::AxPageNode>& nodes) {
  engine::AxPage page;
  page.root_id = root;
  page.focus_id = focus;
  for (const auto& node : nodes)
    page.nodes[node.id] = node;
  for (auto& entry : page.nodes) {
    for (int child : entry.second.child_ids)
      page.nodes[child].parent_id = entry.first;
  }
  return page;
}

// The mirror's tree, walked from its root, against the page's.
void ExpectMirrors(const AxTreeMirror& mirror, const engine::AxPage& page) {
  ASSERT_TRUE(mirror.RootNode());
  EXPECT_EQ(page.root_id, mirror.RootNode()->node_id());
  ASSERT_TRUE(mirror.FindFocusedNode());
  EXPECT_EQ(page.focus_id, mirror.FindFocusedNode()->node_id());
  size_t seen = 0;
  std::function<void(const AxNode*)> walk = [&](const AxNode* node) {
    ++seen;
    const engine::AxPageNode* expected = page.Find(node->node_id());
    ASSERT_TRUE(expected) << "node " << node->node_id() << " is gone";
    EXPECT_EQ(expected->role, node->role());
    EXPECT_EQ(expected->name, node->name());
    EXPECT_EQ(expected->value, node->value());
    EXPECT_EQ(expected->child_ids, node->child_ids());
    const CefRect at = node->PageLocation();
    EXPECT_EQ(expected->bounds,
              engine::AxRect({at.x, at.y, at.width, at.height}))
        << "node " << node->node_id();
    ASSERT_EQ(static_cast<int>(expected->child_ids.size()), node->ChildCount());
    for (int i = 0; i < node->ChildCount(); ++i) {
      ASSERT_TRUE(node->ChildAt(i))
          << "child " << expected->child_ids[i] << " missing";
      walk(node->ChildAt(i));
    }
  };
  walk(mirror.RootNode());
  EXPECT_EQ(page.nodes.size(), seen);
  for (const auto& entry : page.nodes)
    EXPECT_TRUE(mirror.FindNode(kTree, entry.first)) << entry.first;
}

TEST(AxRoundTripTest, TheMirrorFollowsThePageThroughItsChanges) {
  // The start page: a heading and three buttons in a group.
  std::vector<engine::AxPage> readings;
  readings.push_back(
      Page(1, 1,
           {Node(1, "rootWebArea", "Kovrel", {2, 3}, {0, 0, 800, 600}),
            Node(2, "heading", "Kovrel (Version 1.0)", {}, {8, 8, 300, 38}),
            Node(3, "genericContainer", "", {4, 5, 6}, {0, 100, 800, 60}),
            Node(4, "button", "File Explorer", {}, {100, 110, 120, 40}),
            Node(5, "button", "Tree Size", {}, {240, 110, 100, 40}),
            Node(6, "button", "File Extension", {}, {360, 110, 140, 40})}));
  // Renamed, and the focus on it.
  engine::AxPage next = readings.back();
  next.nodes[5].name = "Renamed";
  next.focus_id = 5;
  readings.push_back(next);
  // Moved (a location change only).
  next.nodes[5].bounds.y += 30;
  next.nodes[6].bounds.x -= 5;
  readings.push_back(next);
  // A node added in the middle.
  next.nodes[7] = Node(7, "textField", "Folder", {}, {0, 200, 300, 20});
  next.nodes[7].value = "C:\\data";
  next.nodes[7].parent_id = 3;
  next.nodes[3].child_ids = {4, 7, 5, 6};
  readings.push_back(next);
  // The group removed: its buttons go but the field moves to the root, and
  // the focused button goes with the group.
  next.nodes.erase(3);
  next.nodes.erase(4);
  next.nodes.erase(5);
  next.nodes.erase(6);
  next.nodes[1].child_ids = {2, 7};
  next.nodes[7].parent_id = 1;
  next.focus_id = 7;
  readings.push_back(next);
  // A new document: other ids, another root.
  readings.push_back(
      Page(40, 40,
           {Node(40, "rootWebArea", "Tree Size", {41}, {0, 0, 800, 600}),
            Node(41, "tree", "C:\\data", {}, {0, 0, 800, 600})}));

  std::unique_ptr<AxTreeMirror> mirror;
  const engine::AxPage* told = nullptr;
  for (size_t i = 0; i < readings.size(); ++i) {
    SCOPED_TRACE("reading " + std::to_string(i));
    const engine::AxPage& page = readings[i];
    CefRefPtr<CefValue> tree = engine::TreeChangeValue(kTree, told, page);
    CefRefPtr<CefValue> locations =
        engine::LocationChangeValue(kTree, told, page);
    ASSERT_TRUE(tree || locations);
    if (!mirror) {
      ASSERT_TRUE(tree);
      mirror = std::make_unique<AxTreeMirror>(tree, nullptr, [](HWND, int) {});
    } else if (tree) {
      mirror->UpdateTree(tree);
    }
    if (locations)
      mirror->UpdateLocations(locations);
    ExpectMirrors(*mirror, page);
    told = &page;
  }
}

}  // namespace
}  // namespace client
