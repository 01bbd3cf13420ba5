/*
 * Encodes the Tracing start and end commands and decodes dataCollected into one JSON text per
 * trace event; tracingComplete carries nothing to read.
 */
#include "cdp/tracing.h"

namespace cdp {
namespace tracing {

Json ToJson(const Start& command) {
  Json params = {{"transferMode", command.transfer_mode}};
  if (!command.categories.empty())
    params["categories"] = command.categories;
  return params;
}

Json ToJson(const End&) {
  return Json::object();
}

bool FromJson(const Json& json, DataCollected* event) {
  // Cleared first, so a failed decode leaves no events behind from an earlier one.
  event->value.clear();
  if (!json.is_object())
    return false;
  auto value = json.find("value");
  if (value == json.end() || !value->is_array())
    return false;
  for (const Json& item : *value)
    event->value.push_back(item.dump());
  return true;
}

bool FromJson(const Json&, TracingComplete*) {
  return true;
}

}  // namespace tracing
}  // namespace cdp
