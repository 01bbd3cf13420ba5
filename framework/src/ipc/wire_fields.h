// Reading fields of the pipe's and the page script's JSON without
// exceptions: nlohmann's value() throws on a wrong type, and on the pipe's
// reader thread that ends the process. Absent leaves |out| at its default;
// present with the wrong type (or out of range) fails.

#ifndef KOVREL_FRAMEWORK_IPC_WIRE_FIELDS_H_
#define KOVREL_FRAMEWORK_IPC_WIRE_FIELDS_H_

#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace ipc {
namespace wire {

using Json = nlohmann::json;

inline bool Has(const Json& object, const char* key) {
  return object.is_object() && object.find(key) != object.end();
}

inline bool ReadString(const Json& object, const char* key, std::string* out) {
  auto it = object.find(key);
  if (it == object.end())
    return true;
  if (!it->is_string())
    return false;
  *out = it->get<std::string>();
  return true;
}

inline bool ReadBool(const Json& object, const char* key, bool* out) {
  auto it = object.find(key);
  if (it == object.end())
    return true;
  if (!it->is_boolean())
    return false;
  *out = it->get<bool>();
  return true;
}

// A whole number that fits |Integer|.
template <typename Integer>
bool ToInteger(const Json& json, Integer* out) {
  if (!json.is_number_integer())
    return false;
  if (json.is_number_unsigned()) {
    const uint64_t value = json.get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<Integer>::max()))
      return false;
    *out = static_cast<Integer>(value);
    return true;
  }
  const int64_t value = json.get<int64_t>();
  if (value < static_cast<int64_t>(std::numeric_limits<Integer>::min()) ||
      value > static_cast<int64_t>(std::numeric_limits<Integer>::max())) {
    return false;
  }
  *out = static_cast<Integer>(value);
  return true;
}

template <typename Integer>
bool ReadInteger(const Json& object, const char* key, Integer* out) {
  auto it = object.find(key);
  if (it == object.end())
    return true;
  return ToInteger(*it, out);
}

}  // namespace wire
}  // namespace ipc

#endif  // KOVREL_FRAMEWORK_IPC_WIRE_FIELDS_H_
