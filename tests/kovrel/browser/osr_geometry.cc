/*
 * Converts between logical and device pixels by dividing or multiplying by the scale factor and
 * rounding down; rects and mouse events are converted field by field.
 */
#include "tests/kovrel/browser/osr_geometry.h"

#include <cmath>

namespace client {

// Example at scale 1.5: 5 device pixels give floor(3.33) = 3 logical pixels, and 3 logical pixels
// give floor(4.5) = 4 device pixels back.
int ToLogicalPixels(int value, float device_scale_factor) {
  return static_cast<int>(
      std::floor(static_cast<float>(value) / device_scale_factor));
}

int ToDevicePixels(int value, float device_scale_factor) {
  return static_cast<int>(
      std::floor(static_cast<float>(value) * device_scale_factor));
}

CefMouseEvent ToLogicalPixels(const CefMouseEvent& event,
                              float device_scale_factor) {
  CefMouseEvent result = event;
  result.x = ToLogicalPixels(event.x, device_scale_factor);
  result.y = ToLogicalPixels(event.y, device_scale_factor);
  return result;
}

CefRect ToDevicePixels(const CefRect& rect, float device_scale_factor) {
  return CefRect(ToDevicePixels(rect.x, device_scale_factor),
                 ToDevicePixels(rect.y, device_scale_factor),
                 ToDevicePixels(rect.width, device_scale_factor),
                 ToDevicePixels(rect.height, device_scale_factor));
}

}  // namespace client
