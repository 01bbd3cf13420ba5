/*
 * Keeps a mirror of an off-screen page's accessibility trees: a map from tree id to AxTree, where
 * each tree owns its AxNode objects by node id. UpdateTree takes a change holding ax_tree_id and a
 * list of updates, and applies each update in order: clear a node and its subtree, take tree data
 * (parent tree and focus), create or refresh nodes, then set the root. The root tree is the one
 * whose tree data names no parent tree. Focus is stored as a tree id plus a node id, and the node
 * is told when focus moves to it. RemoveNode detaches and destroys a subtree, using removing_ to
 * stop on cycles.
 */
#include "tests/kovrel/browser/osr_accessibility_mirror_win.h"

#include <cstdlib>

#include "tests/kovrel/browser/osr_ax_node_win.h"

namespace client {

// A null value reads as 0. The string "42" gives 42 and "abc" gives 0; any other type is read with
// GetInt.
int ReadAxId(CefRefPtr<CefValue> value) {
  if (!value)
    return 0;
  if (value->GetType() == VTYPE_STRING)
    return std::atoi(value->GetString().ToString().c_str());
  return value->GetInt();
}

AxTree::AxTree() : root_node_id(-1) {}
AxTree::~AxTree() = default;

AxTreeMirror::AxTreeMirror(CefRefPtr<CefValue> value,
                           CefRefPtr<CefBrowser> browser)
    : AxTreeMirror(value, browser, nullptr) {}

// The first value is applied as an ordinary tree update.
AxTreeMirror::AxTreeMirror(CefRefPtr<CefValue> value,
                           CefRefPtr<CefBrowser> browser,
                           FocusNotifier notifier)
    : focused_node_id_(-1), browser_(browser), notifier_(std::move(notifier)) {
  UpdateTree(value);
}

AxTreeMirror::~AxTreeMirror() {
  // Nodes point at each other; none may be told of another's removal now.
  for (auto& tree : trees_) {
    for (auto& node : tree.second->nodes)
      node.second->set_parent(nullptr);
  }
}

void AxTreeMirror::UpdateTree(CefRefPtr<CefValue> value) {
  // Values of the wrong shape are ignored without changing anything.
  if (!value || value->GetType() != VTYPE_DICTIONARY)
    return;
  CefRefPtr<CefDictionaryValue> change = value->GetDictionary();
  if (!change->HasKey("ax_tree_id") || !change->HasKey("updates") ||
      change->GetType("updates") != VTYPE_LIST) {
    return;
  }
  const std::string tree_id = change->GetString("ax_tree_id");
  CefRefPtr<CefListValue> updates = change->GetList("updates");
  // Each dictionary in the list is applied with the change's tree id; non-dictionary entries are
  // skipped.
  for (size_t i = 0; i < updates->GetSize(); ++i) {
    if (updates->GetType(i) == VTYPE_DICTIONARY)
      ApplyTreeUpdate(tree_id, updates->GetDictionary(i));
  }
}

// operator[] makes an empty slot for a new id, which is then filled, so a tree exists once an
// update brings tree data or nodes for it.
AxTree* AxTreeMirror::EnsureTree(const std::string& tree_id) {
  std::unique_ptr<AxTree>& tree = trees_[tree_id];
  if (!tree)
    tree = std::make_unique<AxTree>();
  return tree.get();
}

void AxTreeMirror::ApplyTreeUpdate(const std::string& tree_id,
                                   CefRefPtr<CefDictionaryValue> update) {
  // The root and the focus are reset before the removal, so neither points at a removed node.
  // Clearing runs before nodes are read, so one update can clear a subtree and rebuild it.
  if (update->HasKey("node_id_to_clear")) {
    const int id = ReadAxId(update->GetValue("node_id_to_clear"));
    auto tree = trees_.find(tree_id);
    if (tree != trees_.end() && tree->second->root_node_id == id) {
      root_tree_id_.clear();
      tree->second->root_node_id = -1;
    }
    if (focused_tree_id_ == tree_id && focused_node_id_ == id)
      SetFocusedNode(std::string(), -1);
    RemoveNode(FindNode(tree_id, id));
  }

  if (update->HasKey("has_tree_data") && update->GetBool("has_tree_data") &&
      update->GetType("tree_data") == VTYPE_DICTIONARY) {
    CefRefPtr<CefDictionaryValue> data = update->GetDictionary("tree_data");
    AxTree* tree = EnsureTree(tree_id);
    tree->parent_tree_id = data->HasKey("parent_tree_id")
                               ? data->GetString("parent_tree_id").ToString()
                               : std::string();
    // The most recent tree whose data names no parent becomes the root tree.
    if (tree->parent_tree_id.empty())
      root_tree_id_ = tree_id;
    // Focus moves only when both keys are present, and it may name a different tree from the one
    // being updated.
    if (data->HasKey("focus_id") && data->HasKey("focused_tree_id")) {
      SetFocusedNode(data->GetString("focused_tree_id"),
                     ReadAxId(data->GetValue("focus_id")));
    }
  }

  if (update->HasKey("nodes") && update->GetType("nodes") == VTYPE_LIST) {
    AxTree* tree = EnsureTree(tree_id);
    CefRefPtr<CefListValue> nodes = update->GetList("nodes");
    for (size_t i = 0; i < nodes->GetSize(); ++i) {
      if (nodes->GetType(i) != VTYPE_DICTIONARY)
        continue;
      CefRefPtr<CefDictionaryValue> data = nodes->GetDictionary(i);
      // An entry without an id reads as node 0.
      const int id = ReadAxId(data->GetValue("id"));
      auto existing = tree->nodes.find(id);
      if (existing != tree->nodes.end()) {
        existing->second->ApplyNodeData(data);
      } else {
        // A known id refreshes the existing node in place, so pointers to it stay valid; an
        // unknown id makes a new node tied to this mirror.
        tree->nodes[id] = std::make_unique<AxNode>(this, tree_id, id, data);
      }
    }
  }

  // The root is set only if that node exists, counting nodes added earlier in this update;
  // otherwise the old root stays. FindNode succeeding means trees_[tree_id] already exists.
  if (update->HasKey("root_id")) {
    const int id = ReadAxId(update->GetValue("root_id"));
    if (FindNode(tree_id, id))
      trees_[tree_id]->root_node_id = id;
  }
}

// Each change names a tree, a node and a new_location dictionary; unknown nodes and malformed
// entries are skipped.
void AxTreeMirror::UpdateLocations(CefRefPtr<CefValue> value) {
  if (!value || value->GetType() != VTYPE_LIST)
    return;
  CefRefPtr<CefListValue> changes = value->GetList();
  for (size_t i = 0; i < changes->GetSize(); ++i) {
    if (changes->GetType(i) != VTYPE_DICTIONARY)
      continue;
    CefRefPtr<CefDictionaryValue> change = changes->GetDictionary(i);
    if (!change->HasKey("ax_tree_id") || !change->HasKey("id") ||
        change->GetType("new_location") != VTYPE_DICTIONARY) {
      continue;
    }
    AxNode* node = FindNode(change->GetString("ax_tree_id"),
                            ReadAxId(change->GetValue("id")));
    if (node)
      node->ApplyLocation(change->GetDictionary("new_location"));
  }
}

// A lookup only; unlike EnsureTree it never creates a tree.
AxNode* AxTreeMirror::FindNode(const std::string& tree_id, int node_id) const {
  auto tree = trees_.find(tree_id);
  if (tree == trees_.end())
    return nullptr;
  auto node = tree->second->nodes.find(node_id);
  return node == tree->second->nodes.end() ? nullptr : node->second.get();
}

AxNode* AxTreeMirror::FindFocusedNode() const {
  return FindNode(focused_tree_id_, focused_node_id_);
}

AxNode* AxTreeMirror::RootNode() const {
  return TreeRootNode(root_tree_id_);
}

// Null when the tree is unknown or its root id is -1 or not yet present.
AxNode* AxTreeMirror::TreeRootNode(const std::string& tree_id) const {
  auto tree = trees_.find(tree_id);
  if (tree == trees_.end())
    return nullptr;
  return FindNode(tree_id, tree->second->root_node_id);
}

void AxTreeMirror::SetFocusedNode(const std::string& tree_id, int node_id) {
  // Setting the same pair again does nothing, so repeated tree data does not raise a second focus
  // event.
  if (tree_id == focused_tree_id_ && node_id == focused_node_id_)
    return;
  focused_tree_id_ = tree_id;
  focused_node_id_ = node_id;
  // The node is notified only if it is already in the mirror.
  if (AxNode* node = FindFocusedNode())
    node->NotifyEvent("focus");
}

// A notifier set at construction replaces the default entirely; the default raises
// EVENT_OBJECT_FOCUS on the client object with the node id as the child id.
void AxTreeMirror::NotifyFocus(HWND window, int node_id) const {
  if (notifier_) {
    notifier_(window, node_id);
    return;
  }
  NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, node_id);
}

void AxTreeMirror::RemoveNode(AxNode* node) {
  // A malformed tree may name a node among its own descendants.
  if (!node || !removing_.insert(node).second)
    return;
  // Children in the same tree are removed recursively; children in another tree, such as a frame's
  // tree, are only detached.
  for (int i = 0; i < node->ChildCount(); ++i) {
    AxNode* child = node->ChildAt(i);
    if (!child)
      continue;
    child->set_parent(nullptr);
    if (child->tree_id() == node->tree_id())
      RemoveNode(child);
  }
  // A node may still name this one as its parent without being among its
  // children (the children changed since its object was made); it must not
  // keep a pointer to a node that is gone.
  for (auto& tree : trees_) {
    for (auto& other : tree.second->nodes) {
      if (other.second->parent() == node)
        other.second->set_parent(nullptr);
    }
  }
  // The tree's unique_ptr owns the node, so erasing it destroys the node.
  auto tree = trees_.find(node->tree_id());
  if (tree != trees_.end())
    tree->second->nodes.erase(node->node_id());  // destroys the node
  removing_.erase(node);
}

}  // namespace client
