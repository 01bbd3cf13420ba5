/*
 * Encodes the few Emulation and Accessibility commands a page sends, and decodes the
 * renderer-crash event, which has nothing to read.
 */
#include "cdp/emulation.h"

namespace cdp {
namespace emulation {

Json ToJson(const SetFocusEmulationEnabled& command) {
  return {{"enabled", command.enabled}};
}

Json ToJson(const SetScriptExecutionDisabled& command) {
  return {{"value", command.value}};
}

Json ToJson(const SetDeviceMetricsOverride& command) {
  return {{"width", command.width},
          {"height", command.height},
          {"deviceScaleFactor", command.device_scale_factor},
          {"mobile", command.mobile}};
}

}  // namespace emulation

namespace accessibility {

Json ToJson(const Enable&) {
  return Json::object();
}

Json ToJson(const Disable&) {
  return Json::object();
}

}  // namespace accessibility

namespace inspector {

// Always succeeds: the event's parameters are never looked at, since its arrival alone is the
// news.
bool FromJson(const Json&, TargetCrashed*) {
  return true;
}

}  // namespace inspector
}  // namespace cdp
