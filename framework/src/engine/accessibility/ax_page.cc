/*
 * Turns Chromium's full accessibility tree and a DOM snapshot's laid-out boxes into an AxPage.
 * BuildAxPage indexes the protocol nodes by their string id, takes the first parentless node as
 * root, and walks down from it depth first with two lambdas that call each other: add copies one
 * node, and add_children decides which of a node's children become nodes. A shared seen set lets
 * each protocol node be visited at most once. Role names go through a fixed table first; any other
 * name only has its first letter lower-cased.
 */
#include "engine/accessibility/ax_page.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

#include "cdp/accessibility.h"

namespace engine {

namespace {

// ARIA names whose framework name is not just the ARIA one.
const std::map<std::string, std::string>& AriaNames() {
  // Built once on the first call and handed out by reference, so each lookup copies nothing.
  static const std::map<std::string, std::string> names = {
      {"textbox", "textField"},
      {"searchbox", "searchBox"},
      {"checkbox", "checkBox"},
      {"radio", "radioButton"},
      {"img", "image"},
      {"generic", "genericContainer"},
      {"combobox", "comboBox"},
      {"listbox", "listBox"},
      {"listitem", "listItem"},
      {"menubar", "menuBar"},
      {"menuitem", "menuItem"},
      {"menuitemcheckbox", "menuItemCheckBox"},
      {"menuitemradio", "menuItemRadio"},
      {"tablist", "tabList"},
      {"tabpanel", "tabPanel"},
      {"treeitem", "treeItem"},
      {"treegrid", "treeGrid"},
      {"progressbar", "progressIndicator"},
      {"scrollbar", "scrollBar"},
      {"separator", "splitter"},
      {"spinbutton", "spinButton"},
      {"columnheader", "columnHeader"},
      {"rowheader", "rowHeader"},
      {"contentinfo", "contentInfo"},
      {"alertdialog", "alertDialog"},
      {"radiogroup", "radioGroup"},
      {"rowgroup", "rowGroup"},
      {"gridcell", "cell"},
      {"none", "none"},
  };
  return names;
}

// Node ids arrive as decimal text; atoi reads the leading digits and gives 0 when there are none.
int IdOf(const std::string& text) {
  return std::atoi(text.c_str());
}

}  // namespace

// A table hit wins: "textbox" gives "textField". Otherwise the name is kept as it is, with its
// first letter lowered, so "StaticText" gives "staticText" and an empty role stays empty.
std::string FrameworkRoleName(const std::string& chromium_role) {
  auto it = AriaNames().find(chromium_role);
  if (it != AriaNames().end())
    return it->second;
  std::string name = chromium_role;
  // Internal roles come capitalised ("RootWebArea"); the framework's start
  // in lower case.
  if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z')
    name[0] = static_cast<char>(name[0] - 'A' + 'a');
  return name;
}

AxPage BuildAxPage(const cdp::accessibility::GetFullAXTreeResult& tree,
                   const cdp::dom_snapshot::CaptureSnapshotResult& layout) {
  // Returned as it is when there is no root, so root_id stays -1 and callers see that nothing is
  // loaded.
  AxPage page;
  std::map<std::string, const cdp::accessibility::AXNode*> by_id;
  const cdp::accessibility::AXNode* root = nullptr;
  // by_id points into tree.nodes, so it is valid only while |tree| lives, which covers the whole
  // call. Of several parentless nodes only the first becomes the root.
  for (const auto& node : tree.nodes) {
    by_id[node.node_id] = &node;
    if (!root && node.parent_id.empty())
      root = &node;
  }
  if (!root)
    return page;

  // A node with no backend DOM node (id 0), or one the snapshot gave no box, keeps a zero rect.
  auto bounds_of = [&layout, root](const cdp::accessibility::AXNode& node) {
    AxRect rect;
    auto it = layout.bounds_by_backend_node.find(node.backend_dom_node_id);
    if (node.backend_dom_node_id == 0 ||
        it == layout.bounds_by_backend_node.end()) {
      return rect;
    }
    // The document's own box is the view: it does not scroll.
    const bool view = &node == root;
    // Truncated toward zero, as the values carry them.
    rect.x = static_cast<int>(it->second.x - (view ? 0 : layout.scroll_x));
    rect.y = static_cast<int>(it->second.y - (view ? 0 : layout.scroll_y));
    rect.width = static_cast<int>(it->second.width);
    rect.height = static_cast<int>(it->second.height);
    return rect;
  };

  // A malformed tree may repeat a child or loop; each node is taken once.
  std::set<std::string> seen;
  // Declared before add and assigned after it, so that each of the two lambdas can call the other
  // through std::function.
  std::function<void(const cdp::accessibility::AXNode&, int, std::vector<int>*)>
      add_children;
  std::function<int(const cdp::accessibility::AXNode&, int)> add =
      [&](const cdp::accessibility::AXNode& node, int parent) {
        AxPageNode out;
        out.id = IdOf(node.node_id);
        out.role = FrameworkRoleName(node.role);
        out.name = node.name;
        out.value = node.value;
        out.description = node.description;
        out.parent_id = parent;
        out.bounds = bounds_of(node);
        if (node.focused)
          page.focus_id = out.id;  // the deepest focused node wins
        add_children(node, out.id, &out.child_ids);
        // Stored only after its children are added, so child_ids is complete by the time the node
        // goes into the map.
        page.nodes[out.id] = out;
        return out.id;
      };
  add_children = [&](const cdp::accessibility::AXNode& node, int parent,
                     std::vector<int>* children) {
    for (const std::string& child_id : node.child_ids) {
      auto it = by_id.find(child_id);
      // The child is marked seen before the role checks, so a skipped text box or an ignored node
      // is not walked a second time either.
      if (it == by_id.end() || !seen.insert(child_id).second)
        continue;
      const cdp::accessibility::AXNode& child = *it->second;
      // Inline text boxes only split a text node into lines.
      if (child.role == "InlineTextBox")
        continue;
      // An ignored node's children go to its parent in its place, in order: with A -> ignored B ->
      // C, D, A's child_ids get C and D, each with parent_id A.
      if (child.ignored) {
        add_children(child, parent, children);
        continue;
      }
      children->push_back(add(child, parent));
    }
  };
  // Marked first, so a child list that names the root cannot walk into it again.
  seen.insert(root->node_id);
  page.root_id = add(*root, -1);
  // With no focused node the root stands for the focus, so focus_id always names a node of a page
  // that has a root.
  if (page.focus_id < 0)
    page.focus_id = page.root_id;
  return page;
}

}  // namespace engine
