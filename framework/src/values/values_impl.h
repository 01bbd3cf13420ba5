// The framework's value containers, and their conversion to and from the
// protocol's JSON (dictionaries as objects, lists as arrays).

#ifndef KOVREL_FRAMEWORK_VALUES_VALUES_IMPL_H_
#define KOVREL_FRAMEWORK_VALUES_VALUES_IMPL_H_

#include <nlohmann/json.hpp>

#include "include/cef_values.h"

namespace cef_values {

nlohmann::json DictionaryToJson(CefRefPtr<CefDictionaryValue> dictionary);
nlohmann::json ListToJson(CefRefPtr<CefListValue> list);
CefRefPtr<CefDictionaryValue> JsonToDictionary(const nlohmann::json& object);
// Any value; null for a null |value|.
nlohmann::json ValueToJson(CefRefPtr<CefValue> value);
CefRefPtr<CefListValue> JsonToList(const nlohmann::json& array);
// Any JSON value; containers nested deeper than kMaxJsonDepth levels come
// back as null.
CefRefPtr<CefValue> JsonToValue(const nlohmann::json& json);

// The deepest nesting the containers convert; deeper parts are cut off
// rather than recursed into without bound.
constexpr int kMaxJsonDepth = 64;

}  // namespace cef_values

#endif  // KOVREL_FRAMEWORK_VALUES_VALUES_IMPL_H_
