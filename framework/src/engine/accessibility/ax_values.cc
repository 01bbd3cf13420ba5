/*
 * Turns the difference between two AxPage readings into the CefValue shapes of CEF's accessibility
 * callbacks. TreeChangeValue puts a clear for the top of each removed subtree first, then one
 * update holding every new or changed node together with the focus and root. LocationChangeValue
 * lists the nodes whose data is unchanged and whose bounds differ. Both use Moved to decide which
 * nodes count as only moved, and NodeValue and LocationValue give a node's dictionary and its box.
 */
#include "engine/accessibility/ax_values.h"

#include <set>

namespace engine {

namespace {

// The integer bounds are stored as doubles under "location" -> "bounds".
CefRefPtr<CefDictionaryValue> LocationValue(const AxRect& rect) {
  CefRefPtr<CefDictionaryValue> bounds = CefDictionaryValue::Create();
  bounds->SetDouble("x", rect.x);
  bounds->SetDouble("y", rect.y);
  bounds->SetDouble("width", rect.width);
  bounds->SetDouble("height", rect.height);
  CefRefPtr<CefDictionaryValue> location = CefDictionaryValue::Create();
  location->SetDictionary("bounds", bounds);
  return location;
}

// Child ids are written at indices 0 to n-1, so their order matches child_ids.
CefRefPtr<CefDictionaryValue> NodeValue(const AxPageNode& node) {
  CefRefPtr<CefListValue> children = CefListValue::Create();
  for (size_t i = 0; i < node.child_ids.size(); ++i)
    children->SetInt(i, node.child_ids[i]);
  // Empty texts are sent too: a name that became empty must clear the old.
  CefRefPtr<CefDictionaryValue> attributes = CefDictionaryValue::Create();
  attributes->SetString("name", node.name);
  attributes->SetString("value", node.value);
  attributes->SetString("description", node.description);
  CefRefPtr<CefDictionaryValue> value = CefDictionaryValue::Create();
  value->SetInt("id", node.id);
  value->SetString("role", node.role);
  value->SetList("child_ids", children);
  value->SetDictionary("location", LocationValue(node.bounds));
  value->SetDictionary("attributes", attributes);
  return value;
}

// |id| and everything below it in |page|.
void CollectSubtree(const AxPage& page, int id, std::set<int>* out) {
  // Stops at an unknown id, and at an id already collected, so a repeated id ends the recursion
  // there.
  const AxPageNode* node = page.Find(id);
  if (!node || !out->insert(id).second)
    return;
  for (int child : node->child_ids)
    CollectSubtree(page, child, out);
}

// True only for a node that existed before with the same data but different bounds; with no
// earlier reading it is always false.
bool Moved(const AxPage* before, const AxPageNode& node) {
  const AxPageNode* old = before ? before->Find(node.id) : nullptr;
  return old && old->SameData(node) && old->bounds != node.bounds;
}

}  // namespace

CefRefPtr<CefValue> TreeChangeValue(const std::string& tree_id,
                                    const AxPage* before,
                                    const AxPage& after) {
  CefRefPtr<CefListValue> updates = CefListValue::Create();
  // A cleared node takes its whole old subtree with it, so whatever of that
  // subtree still exists is sent again in full.
  std::set<int> cleared;
  if (before) {
    for (const auto& entry : before->nodes) {
      const AxPageNode& old = entry.second;
      if (after.Find(old.id))
        continue;
      // The root's parent_id is -1, so a vanished root has no parent and is always cleared. With A
      // -> B -> C before and only A after, B is cleared (A remains), C is skipped (B is gone), and
      // both end up in |cleared|.
      const AxPageNode* parent = before->Find(old.parent_id);
      // Only the top of each removed subtree needs clearing.
      if (parent && !after.Find(parent->id))
        continue;
      CefRefPtr<CefDictionaryValue> clear = CefDictionaryValue::Create();
      clear->SetInt("node_id_to_clear", old.id);
      // Each entry is appended at the index that equals the list's size.
      updates->SetDictionary(updates->GetSize(), clear);
      // The old subtree is collected as a whole, nodes that still exist elsewhere in |after|
      // included, so those are sent again below.
      CollectSubtree(*before, old.id, &cleared);
    }
  }

  CefRefPtr<CefListValue> nodes = CefListValue::Create();
  for (const auto& entry : after.nodes) {
    const AxPageNode& node = entry.second;
    // A node with the same data and bounds is left out, unless a clear just removed it on the
    // receiving side.
    const AxPageNode* old = before ? before->Find(node.id) : nullptr;
    if (old && old->SameData(node) && old->bounds == node.bounds &&
        !cleared.count(node.id)) {
      continue;
    }
    if (Moved(before, node) && !cleared.count(node.id))
      continue;  // told as a location change
    nodes->SetDictionary(nodes->GetSize(), NodeValue(node));
  }

  // The first change sent, a new root or a moved focus each make an update, even one whose node
  // list is empty.
  const bool tree_data_changed = !before || before->root_id != after.root_id ||
                                 before->focus_id != after.focus_id;
  // Null lets the caller send nothing at all.
  if (updates->GetSize() == 0 && nodes->GetSize() == 0 && !tree_data_changed)
    return nullptr;

  CefRefPtr<CefDictionaryValue> tree_data = CefDictionaryValue::Create();
  tree_data->SetInt("focus_id", after.focus_id);
  tree_data->SetString("focused_tree_id", tree_id);
  CefRefPtr<CefDictionaryValue> update = CefDictionaryValue::Create();
  update->SetBool("has_tree_data", true);
  update->SetDictionary("tree_data", tree_data);
  update->SetList("nodes", nodes);
  update->SetInt("root_id", after.root_id);
  // Appended after every clear, so the receiver drops the old subtrees before it applies the new
  // nodes.
  updates->SetDictionary(updates->GetSize(), update);

  CefRefPtr<CefDictionaryValue> change = CefDictionaryValue::Create();
  change->SetString("ax_tree_id", tree_id);
  change->SetList("updates", updates);
  CefRefPtr<CefValue> value = CefValue::Create();
  value->SetDictionary(change);
  return value;
}

// Each entry carries the tree id and one node's new box. With no earlier reading nothing counts as
// moved, so the result is null.
CefRefPtr<CefValue> LocationChangeValue(const std::string& tree_id,
                                        const AxPage* before,
                                        const AxPage& after) {
  CefRefPtr<CefListValue> changes = CefListValue::Create();
  for (const auto& entry : after.nodes) {
    if (!Moved(before, entry.second))
      continue;
    CefRefPtr<CefDictionaryValue> change = CefDictionaryValue::Create();
    change->SetString("ax_tree_id", tree_id);
    change->SetInt("id", entry.second.id);
    change->SetDictionary("new_location", LocationValue(entry.second.bounds));
    changes->SetDictionary(changes->GetSize(), change);
  }
  if (changes->GetSize() == 0)
    return nullptr;
  CefRefPtr<CefValue> value = CefValue::Create();
  value->SetList(changes);
  return value;
}

}  // namespace engine
