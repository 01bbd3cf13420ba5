/*
 * Lenient readers for one member of a JSON object. Each one returns its fallback, or an empty
 * object or array, when the input is not an object, the key is missing, or the member has another
 * type.
 */
#include "cdp/response.h"

namespace cdp {

std::string StringOf(const Json& object, const char* key) {
  if (!object.is_object())
    return std::string();
  return devtools::StringField(object, key);
}

int IntOf(const Json& object, const char* key, int fallback) {
  if (!object.is_object())
    return fallback;
  auto it = object.find(key);
  if (it == object.end() || !it->is_number())
    return fallback;
  // A non-integer number is truncated toward zero: 2.9 reads as 2.
  return it->is_number_integer() ? it->get<int>()
                                 : static_cast<int>(it->get<double>());
}

double NumberOf(const Json& object, const char* key, double fallback) {
  if (!object.is_object())
    return fallback;
  auto it = object.find(key);
  // Integer members pass too and are read as doubles, so 3 gives 3.0.
  return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

bool BoolOf(const Json& object, const char* key, bool fallback) {
  if (!object.is_object())
    return fallback;
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

const Json& ObjectOf(const Json& object, const char* key) {
  // Allocated once and never destroyed, so the reference it returns stays valid for the whole
  // program.
  static const Json* const kEmpty = new Json(Json::object());
  if (!object.is_object())
    return *kEmpty;
  auto it = object.find(key);
  return it != object.end() && it->is_object() ? *it : *kEmpty;
}

const Json& ArrayOf(const Json& object, const char* key) {
  static const Json* const kEmpty = new Json(Json::array());
  if (!object.is_object())
    return *kEmpty;
  auto it = object.find(key);
  return it != object.end() && it->is_array() ? *it : *kEmpty;
}

}  // namespace cdp
