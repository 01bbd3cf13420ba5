// A node of the page as it was when the page reported it.

#ifndef KOVREL_FRAMEWORK_RENDERER_DOM_NODE_IMPL_H_
#define KOVREL_FRAMEWORK_RENDERER_DOM_NODE_IMPL_H_

#include "include/cef_dom.h"
#include "ipc/page_protocol.h"

namespace renderer {

// Holds copies only: nothing reads the live page after FromPage, so a node does not follow later
// changes to the page. Every node answers as an element.
class DOMNodeImpl : public CefDOMNode {
 public:
  // The element as the page reported it.
  static CefRefPtr<CefDOMNode> FromPage(const ipc::PageNode& node);

  Type GetType() override { return DOM_NODE_TYPE_ELEMENT; }
  bool IsText() override { return false; }
  bool IsElement() override { return true; }
  bool IsEditable() override { return editable_; }
  bool IsFormControlElement() override { return form_control_; }
  CefString GetFormControlElementType() override { return form_type_; }
  // Compares object identity, so two snapshots of the same page element are never the same.
  bool IsSame(CefRefPtr<CefDOMNode> that) override {
    return that.get() == this;
  }
  CefString GetName() override { return name_; }
  CefString GetValue() override { return value_; }
  CefString GetElementTagName() override { return tag_; }
  bool HasElementAttributes() override { return !attributes_.empty(); }
  bool HasElementAttribute(const CefString& name) override {
    return attributes_.count(name) > 0;
  }
  CefString GetElementAttribute(const CefString& name) override;
  // Overwrites the caller's map as a whole, so any entries it held before are lost.
  void GetElementAttributes(AttributeMap& map) override { map = attributes_; }

 private:
  bool editable_ = false;
  bool form_control_ = false;
  CefString form_type_;
  CefString name_;
  CefString value_;
  CefString tag_;
  AttributeMap attributes_;
  IMPLEMENT_REFCOUNTING(DOMNodeImpl);
};

}  // namespace renderer

#endif  // KOVREL_FRAMEWORK_RENDERER_DOM_NODE_IMPL_H_
