/*
 * Builds a detached element from what the page reported about it, and looks up the attributes it
 * copied.
 */
#include "renderer/dom_node_impl.h"

namespace renderer {

CefRefPtr<CefDOMNode> DOMNodeImpl::FromPage(const ipc::PageNode& page) {
  CefRefPtr<DOMNodeImpl> node = new DOMNodeImpl();
  node->editable_ = page.editable;
  node->form_control_ = page.form_control;
  node->form_type_ = page.form_type;
  node->name_ = page.name;
  node->value_ = page.value;
  node->tag_ = page.tag;
  for (const auto& attribute : page.attributes)
    node->attributes_[attribute.first] = attribute.second;
  return node.get();
}

CefString DOMNodeImpl::GetElementAttribute(const CefString& name) {
  auto it = attributes_.find(name);
  // A missing attribute reads as an empty string, just like one whose value is empty.
  // HasElementAttribute tells the two apart.
  return it == attributes_.end() ? CefString() : it->second;
}

}  // namespace renderer
