#ifndef KOVREL_BROWSER_OSR_AX_NODE_WIN_H_
#define KOVREL_BROWSER_OSR_AX_NODE_WIN_H_

#include <windows.h>

#include <string>
#include <vector>

#include "include/base/cef_macros.h"
#include "include/cef_values.h"
#include "include/internal/cef_types.h"

namespace client {

class AxAccessible;
class AxTreeMirror;

// One node of a mirrored tree, with the Active Accessibility object a
// screen reader got for it (made on first request, cut off when the node
// goes).
class AxNode {
 public:
  AxNode(AxTreeMirror* mirror,
         const std::string& tree_id,
         int node_id,
         CefRefPtr<CefDictionaryValue> data);
  ~AxNode();

  void ApplyNodeData(CefRefPtr<CefDictionaryValue> data);
  void ApplyLocation(CefRefPtr<CefDictionaryValue> location);

  // Where the node lies in the view: its location less its scroll, moved
  // by its offset container (or the node hosting its tree).
  CefRect PageLocation() const;
  int ChildCount() const;
  // The child at |index|; past the child ids, the root of the child tree.
  AxNode* ChildAt(int index) const;
  // The node's object, made now if needed, in which case |parent| becomes
  // its parent. The node keeps one reference.
  AxAccessible* AccessibleObject(AxNode* parent);
  // The node's object is being deleted.
  void ForgetAccessible() { accessible_ = nullptr; }
  void NotifyEvent(const std::string& type);
  HWND WindowHandle() const;

  void set_parent(AxNode* parent) { parent_ = parent; }
  AxNode* parent() const { return parent_; }
  AxTreeMirror* mirror() const { return mirror_; }
  const std::string& tree_id() const { return tree_id_; }
  int node_id() const { return node_id_; }
  const std::string& role() const { return role_; }
  const std::string& name() const { return name_; }
  const std::string& value() const { return value_; }
  const std::string& description() const { return description_; }
  const std::vector<int>& child_ids() const { return child_ids_; }
  const CefRect& location() const { return location_; }

 private:
  CefRect PageLocation(int depth) const;

  AxTreeMirror* const mirror_;
  const std::string tree_id_;
  const int node_id_;
  std::string role_;
  std::string name_;
  std::string value_;
  std::string description_;
  std::string child_tree_id_;
  CefRect location_;
  int scroll_x_;
  int scroll_y_;
  std::vector<int> child_ids_;
  int offset_container_id_;
  AxNode* parent_;
  AxAccessible* accessible_;

  DISALLOW_COPY_AND_ASSIGN(AxNode);
};

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_AX_NODE_WIN_H_
