/*
 * Turns DevTools protocol replies into plain structs: the full accessibility tree becomes a list
 * of nodes, and a DOM snapshot's first document becomes layout boxes keyed by backend node id.
 * Each ToJson builds a command's parameters. Each FromJson skips entries it cannot read instead of
 * failing, and always returns true.
 */
#include "cdp/accessibility.h"

namespace cdp {
namespace accessibility {

namespace {

// An AXValue's "value" as text: strings as they are, other kinds empty.
std::string ValueText(const Json& node, const char* key) {
  const Json& value = ObjectOf(node, key);
  auto it = value.find("value");
  if (it == value.end() || !it->is_string())
    return std::string();
  return it->get<std::string>();
}

// The first property named "focused" decides the result; a node that lists none is not focused.
bool FocusedOf(const Json& node) {
  for (const Json& property : ArrayOf(node, "properties")) {
    if (StringOf(property, "name") == "focused")
      return BoolOf(ObjectOf(property, "value"), "value");
  }
  return false;
}

}  // namespace

Json ToJson(const GetFullAXTree&) {
  return Json::object();
}

bool FromJson(const Json& json, GetFullAXTreeResult* result) {
  for (const Json& item : ArrayOf(json, "nodes")) {
    if (!item.is_object())
      continue;
    AXNode node;
    node.node_id = StringOf(item, "nodeId");
    // Nodes without an id are dropped.
    if (node.node_id.empty())
      continue;
    node.ignored = BoolOf(item, "ignored");
    node.role = ValueText(item, "role");
    node.name = ValueText(item, "name");
    node.value = ValueText(item, "value");
    node.description = ValueText(item, "description");
    node.parent_id = StringOf(item, "parentId");
    for (const Json& child : ArrayOf(item, "childIds")) {
      if (child.is_string())
        node.child_ids.push_back(child.get<std::string>());
    }
    node.backend_dom_node_id = IntOf(item, "backendDOMNodeId");
    node.focused = FocusedOf(item);
    result->nodes.push_back(std::move(node));
  }
  return true;
}

}  // namespace accessibility

namespace dom_snapshot {

Json ToJson(const CaptureSnapshot&) {
  // An empty style list keeps the snapshot from carrying computed styles.
  return {{"computedStyles", Json::array()}};
}

bool FromJson(const Json& json, CaptureSnapshotResult* result) {
  const Json& documents = ArrayOf(json, "documents");
  // A reply without a first document object leaves the result empty and still succeeds.
  if (documents.empty() || !documents[0].is_object())
    return true;
  const Json& document = documents[0];
  result->scroll_x = NumberOf(document, "scrollOffsetX");
  result->scroll_y = NumberOf(document, "scrollOffsetY");
  const Json& backend_ids =
      ArrayOf(ObjectOf(document, "nodes"), "backendNodeId");
  const Json& layout = ObjectOf(document, "layout");
  const Json& node_index = ArrayOf(layout, "nodeIndex");
  const Json& bounds = ArrayOf(layout, "bounds");
  // nodeIndex and bounds are parallel, and nodeIndex points into nodes.backendNodeId. For example,
  // nodeIndex[2]=5 with bounds[2]=[10,20,100,50] stores that box under backendNodeId[5]. The loop
  // stops at the end of the shorter array.
  for (size_t i = 0; i < node_index.size() && i < bounds.size(); ++i) {
    if (!node_index[i].is_number_integer() || !bounds[i].is_array() ||
        bounds[i].size() != 4) {
      continue;
    }
    const int index = node_index[i].get<int>();
    if (index < 0 || static_cast<size_t>(index) >= backend_ids.size() ||
        !backend_ids[index].is_number_integer()) {
      continue;
    }
    const Json& box = bounds[i];
    if (!box[0].is_number() || !box[1].is_number() || !box[2].is_number() ||
        !box[3].is_number()) {
      continue;
    }
    // operator[] creates the entry or overwrites it, so a later box for the same backend node
    // replaces an earlier one.
    Bounds& out = result->bounds_by_backend_node[backend_ids[index].get<int>()];
    out.x = box[0].get<double>();
    out.y = box[1].get<double>();
    out.width = box[2].get<double>();
    out.height = box[3].get<double>();
  }
  return true;
}

}  // namespace dom_snapshot
}  // namespace cdp
