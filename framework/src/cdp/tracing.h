// Tracing domain: recording the browser's trace events.

#ifndef KOVREL_FRAMEWORK_CDP_TRACING_H_
#define KOVREL_FRAMEWORK_CDP_TRACING_H_

#include <string>
#include <vector>

#include "cdp/response.h"

namespace cdp {
namespace tracing {

struct Start {
  static constexpr const char kMethod[] = "Tracing.start";
  using Result = Empty;
  std::string categories;  // sent only when not empty: the browser's default
  std::string transfer_mode = "ReportEvents";
};

// The events then come as DataCollected, followed by TracingComplete.
struct End {
  static constexpr const char kMethod[] = "Tracing.end";
  using Result = Empty;
};

struct DataCollected {
  static constexpr const char kMethod[] = "Tracing.dataCollected";
  // Each event as its JSON text: they are written out as they came.
  std::vector<std::string> value;
};
struct TracingComplete {
  static constexpr const char kMethod[] = "Tracing.tracingComplete";
};

Json ToJson(const Start& command);
Json ToJson(const End&);
// Fails when there is no list of events to read.
bool FromJson(const Json& json, DataCollected* event);
bool FromJson(const Json& json, TracingComplete* event);

}  // namespace tracing
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_TRACING_H_
