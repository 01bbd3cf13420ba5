// Reading fields of JSON messages whose peers omit fields freely: the
// protocol's and the renderer pipe's alike.

#ifndef KOVREL_FRAMEWORK_DEVTOOLS_JSON_FIELDS_H_
#define KOVREL_FRAMEWORK_DEVTOOLS_JSON_FIELDS_H_

#include <string>

#include <nlohmann/json.hpp>

namespace devtools {

using Json = nlohmann::json;

// The string |key| of an object; empty when it is missing or not a string,
// or when |object| is not an object at all.
inline std::string StringField(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>()
                                               : std::string();
}

}  // namespace devtools

#endif  // KOVREL_FRAMEWORK_DEVTOOLS_JSON_FIELDS_H_
