// Emulation, Accessibility and Inspector: the small domains a page needs.

#ifndef KOVREL_FRAMEWORK_CDP_EMULATION_H_
#define KOVREL_FRAMEWORK_CDP_EMULATION_H_

#include "cdp/response.h"

namespace cdp {
namespace emulation {

struct SetFocusEmulationEnabled {
  static constexpr const char kMethod[] = "Emulation.setFocusEmulationEnabled";
  using Result = Empty;
  bool enabled = false;
};

// Lays the page out at |width| x |height| CSS pixels, drawn |scale| times.
struct SetDeviceMetricsOverride {
  static constexpr const char kMethod[] = "Emulation.setDeviceMetricsOverride";
  using Result = Empty;
  int width = 0;
  int height = 0;
  double device_scale_factor = 1;
  bool mobile = false;
};

// Stops (|value| true) or allows the page's scripts.
struct SetScriptExecutionDisabled {
  static constexpr const char kMethod[] =
      "Emulation.setScriptExecutionDisabled";
  using Result = Empty;
  bool value = false;
};

Json ToJson(const SetFocusEmulationEnabled& command);
Json ToJson(const SetScriptExecutionDisabled& command);
Json ToJson(const SetDeviceMetricsOverride& command);

}  // namespace emulation

namespace accessibility {

struct Enable {
  static constexpr const char kMethod[] = "Accessibility.enable";
  using Result = Empty;
};
struct Disable {
  static constexpr const char kMethod[] = "Accessibility.disable";
  using Result = Empty;
};

Json ToJson(const Enable&);
Json ToJson(const Disable&);

}  // namespace accessibility

namespace inspector {

// The page's renderer died.
struct TargetCrashed {
  static constexpr const char kMethod[] = "Inspector.targetCrashed";
};

bool FromJson(const Json& json, TargetCrashed* event);

}  // namespace inspector
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_EMULATION_H_
