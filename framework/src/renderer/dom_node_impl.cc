#include "renderer/dom_node_impl.h"

#include "devtools/json_fields.h"

namespace renderer {

using devtools::StringField;

CefRefPtr<CefDOMNode> DOMNodeImpl::FromPage(const nlohmann::json& d) {
  if (!d.is_object())
    return nullptr;
  CefRefPtr<DOMNodeImpl> node = new DOMNodeImpl();
  node->editable_ = d.value("editable", false);
  node->form_control_ = d.value("form", false);
  node->form_type_ = StringField(d, "type");
  node->name_ = StringField(d, "name");
  node->value_ = StringField(d, "value");
  node->tag_ = StringField(d, "tag");
  auto attributes = d.find("attributes");
  if (attributes != d.end() && attributes->is_array()) {
    for (const nlohmann::json& entry : *attributes) {
      if (entry.is_array() && entry.size() == 2 && entry[0].is_string() &&
          entry[1].is_string()) {
        node->attributes_[entry[0].get<std::string>()] =
            entry[1].get<std::string>();
      }
    }
  }
  return node.get();
}

CefString DOMNodeImpl::GetElementAttribute(const CefString& name) {
  auto it = attributes_.find(name);
  return it == attributes_.end() ? CefString() : it->second;
}

}  // namespace renderer
