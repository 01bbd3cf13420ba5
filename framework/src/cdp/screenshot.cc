/*
 * Writes the clip screenshot parameters: the format at the top level, with the region and scale
 * nested under "clip".
 */
#include "cdp/screenshot.h"

namespace cdp {
namespace page {

Json ToJson(const CaptureScreenshotClip& command) {
  return {{"format", command.format},
          {"clip",
           {{"x", command.x},
            {"y", command.y},
            {"width", command.width},
            {"height", command.height},
            {"scale", command.scale}}}};
}

}  // namespace page
}  // namespace cdp
