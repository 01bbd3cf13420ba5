// A screenshot of part of the page: the way to get every device pixel of a
// page drawn at a device scale factor above 1, whose screencast frames come
// at its CSS size.

#ifndef KOVREL_FRAMEWORK_CDP_SCREENSHOT_H_
#define KOVREL_FRAMEWORK_CDP_SCREENSHOT_H_

#include <string>

#include "cdp/page.h"
#include "cdp/response.h"

namespace cdp {
namespace page {

// |x|, |y|, |width| and |height| are CSS pixels of the document (the
// scroll offset included); the picture is |scale| times that size, times
// the page's device pixel ratio.
struct CaptureScreenshotClip {
  static constexpr const char kMethod[] = "Page.captureScreenshot";
  using Result = CaptureScreenshotResult;
  std::string format = "png";
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double scale = 1;
};

Json ToJson(const CaptureScreenshotClip& command);

}  // namespace page
}  // namespace cdp

#endif  // KOVREL_FRAMEWORK_CDP_SCREENSHOT_H_
