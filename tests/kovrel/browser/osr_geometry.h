#ifndef KOVREL_BROWSER_OSR_GEOMETRY_H_
#define KOVREL_BROWSER_OSR_GEOMETRY_H_

#include "include/internal/cef_types.h"
#include "include/internal/cef_types_browser.h"

namespace client {

// The framework speaks logical (view) pixels, the native window device
// pixels. Both directions truncate, in single precision, so a point taken
// there and back may land one pixel short; that is what the framework
// expects of its embedders.
int ToLogicalPixels(int value, float device_scale_factor);
int ToDevicePixels(int value, float device_scale_factor);
CefMouseEvent ToLogicalPixels(const CefMouseEvent& event,
                              float device_scale_factor);
CefRect ToDevicePixels(const CefRect& rect, float device_scale_factor);

}  // namespace client

#endif  // KOVREL_BROWSER_OSR_GEOMETRY_H_
