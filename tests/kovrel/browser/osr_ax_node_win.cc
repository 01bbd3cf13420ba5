/*
 * Keeps one node of a mirrored accessibility tree, filled from framework dictionaries, and makes
 * on demand the AxAccessible object a screen reader talks to. ApplyNodeData and ApplyLocation copy
 * only the keys a dictionary carries, so an update that leaves a key out leaves that field as it
 * was. PageLocation adds up the origins of offset containers, or of the first ancestor in another
 * tree, through the mirror. Children are found by id in the mirror, with a child tree's root
 * counted after them. The node keeps one reference to its object and cuts the object off when the
 * node is destroyed.
 */
#include "tests/kovrel/browser/osr_ax_node_win.h"

#include "include/cef_browser.h"
#include "tests/kovrel/browser/osr_accessibility_mirror_win.h"
#include "tests/kovrel/browser/osr_accessible_win.h"

namespace client {

namespace {

// Offset containers could name each other in a circle; no real page nests
// this deep.
const int kMaxContainerDepth = 256;

// Takes a coordinate stored either as int or as double: 12.7 becomes 12 and -3.5 becomes -3. A
// missing key or one of any other type gives 0.
int ReadNumber(CefRefPtr<CefDictionaryValue> dict, const char* key) {
  switch (dict->GetType(key)) {
    case VTYPE_INT:
      return dict->GetInt(key);
    case VTYPE_DOUBLE:
      return static_cast<int>(dict->GetDouble(key));  // toward zero
    default:
      return 0;
  }
}

}  // namespace

AxNode::AxNode(AxTreeMirror* mirror,
               const std::string& tree_id,
               int node_id,
               CefRefPtr<CefDictionaryValue> data)
    : mirror_(mirror),
      tree_id_(tree_id),
      node_id_(node_id),
      scroll_x_(0),
      scroll_y_(0),
      offset_container_id_(-1),
      parent_(nullptr),
      accessible_(nullptr) {
  ApplyNodeData(data);
}

// Disconnect comes first, so an object a screen reader still holds stops reaching this node. Then
// the node's own reference is dropped.
AxNode::~AxNode() {
  if (accessible_) {
    AxAccessible* accessible = accessible_;
    accessible_ = nullptr;
    accessible->Disconnect();
    accessible->Release();
  }
}

void AxNode::ApplyNodeData(CefRefPtr<CefDictionaryValue> data) {
  if (!data)
    return;
  if (data->HasKey("role"))
    role_ = data->GetString("role");
  if (data->GetType("child_ids") == VTYPE_LIST) {
    CefRefPtr<CefListValue> ids = data->GetList("child_ids");
    // A list replaces the children outright, while a dictionary without child_ids keeps the old
    // ones.
    child_ids_.clear();
    for (size_t i = 0; i < ids->GetSize(); ++i)
      child_ids_.push_back(ReadAxId(ids->GetValue(i)));
  }
  if (data->GetType("location") == VTYPE_DICTIONARY)
    ApplyLocation(data->GetDictionary("location"));
  if (data->GetType("attributes") == VTYPE_DICTIONARY) {
    CefRefPtr<CefDictionaryValue> attributes =
        data->GetDictionary("attributes");
    if (attributes->HasKey("scrollX"))
      scroll_x_ = ReadAxId(attributes->GetValue("scrollX"));
    if (attributes->HasKey("scrollY"))
      scroll_y_ = ReadAxId(attributes->GetValue("scrollY"));
    if (attributes->HasKey("childTreeId"))
      child_tree_id_ = attributes->GetString("childTreeId");
    if (attributes->HasKey("name"))
      name_ = attributes->GetString("name");
    if (attributes->HasKey("value"))
      value_ = attributes->GetString("value");
    if (attributes->HasKey("description"))
      description_ = attributes->GetString("description");
  }
}

void AxNode::ApplyLocation(CefRefPtr<CefDictionaryValue> location) {
  if (!location)
    return;
  // Bounds stay as they were unless the location carries a bounds dictionary.
  if (location->GetType("bounds") == VTYPE_DICTIONARY) {
    CefRefPtr<CefDictionaryValue> bounds = location->GetDictionary("bounds");
    location_ =
        CefRect(ReadNumber(bounds, "x"), ReadNumber(bounds, "y"),
                ReadNumber(bounds, "width"), ReadNumber(bounds, "height"));
  }
  if (location->HasKey("offset_container_id"))
    offset_container_id_ = ReadAxId(location->GetValue("offset_container_id"));
}

CefRect AxNode::PageLocation() const {
  return PageLocation(0);
}

CefRect AxNode::PageLocation(int depth) const {
  CefRect location = location_;
  // The node's own scroll is subtracted: at y 500 with scrollY 300 it lies at 200, before any
  // container origin is added.
  location.x -= scroll_x_;
  location.y -= scroll_y_;
  // A cycle of offset containers ends here after kMaxContainerDepth steps, and the origins
  // gathered so far are kept.
  if (depth >= kMaxContainerDepth)
    return location;
  const AxNode* container = mirror_->FindNode(tree_id_, offset_container_id_);
  if (!container) {
    // The node hosting this tree in its parent tree.
    for (const AxNode* up = parent_; up; up = up->parent_) {
      if (up->tree_id_ != tree_id_) {
        container = up;
        break;
      }
    }
  }
  // The check against this stops a node that names itself as container from adding its own origin.
  if (container && container != this) {
    CefRect origin = container->PageLocation(depth + 1);
    location.x += origin.x;
    location.y += origin.y;
  }
  return location;
}

int AxNode::ChildCount() const {
  int count = static_cast<int>(child_ids_.size());
  // The child tree's root counts as one extra child, but only while the mirror has that tree.
  if (!child_tree_id_.empty() && mirror_->TreeRootNode(child_tree_id_))
    ++count;
  return count;
}

AxNode* AxNode::ChildAt(int index) const {
  const int ids = static_cast<int>(child_ids_.size());
  if (index >= 0 && index < ids)
    return mirror_->FindNode(tree_id_, child_ids_[index]);
  // With three child ids, index 3 returns the child tree's root. This path does not check that the
  // tree exists, so it can return null.
  if (index == ids && !child_tree_id_.empty())
    return mirror_->TreeRootNode(child_tree_id_);
  return nullptr;
}

AxAccessible* AxNode::AccessibleObject(AxNode* parent) {
  // The parent is only set when the object is first made, so later calls with a different parent
  // change nothing.
  if (!accessible_) {
    accessible_ = new AxAccessible(this);
    // This is the node's own reference, released in the destructor.
    accessible_->AddRef();
    parent_ = parent;
  }
  return accessible_;
}

void AxNode::NotifyEvent(const std::string& type) {
  // Only focus events are passed to the mirror, and every other type is ignored.
  if (type == "focus")
    mirror_->NotifyFocus(WindowHandle(), node_id_);
}

HWND AxNode::WindowHandle() const {
  CefRefPtr<CefBrowser> browser = mirror_->browser();
  // Returns null once the browser or its host is gone.
  if (!browser || !browser->GetHost())
    return nullptr;
  return browser->GetHost()->GetWindowHandle();
}

}  // namespace client
