// A monitor: its bounds and work area in DIP screen coordinates and its
// scale. UI thread only.

#ifndef CEF_INCLUDE_VIEWS_CEF_DISPLAY_H_
#define CEF_INCLUDE_VIEWS_CEF_DISPLAY_H_

#include <vector>

#include "include/cef_base.h"

class CefDisplay : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefDisplay> GetPrimaryDisplay();
  // The display nearest |point| (DIPs, or pixels when
  // |input_pixel_coords|).
  static CefRefPtr<CefDisplay> GetDisplayNearestPoint(const CefPoint& point,
                                                      bool input_pixel_coords);
  // The display that holds most of |bounds|, else the nearest one.
  static CefRefPtr<CefDisplay> GetDisplayMatchingBounds(
      const CefRect& bounds,
      bool input_pixel_coords);
  static size_t GetDisplayCount();
  static void GetAllDisplays(std::vector<CefRefPtr<CefDisplay>>& displays);

  virtual int64 GetID() = 0;
  // Pixels per DIP (1.0 at 96 dpi).
  virtual float GetDeviceScaleFactor() = 0;
  virtual void ConvertPointToPixels(CefPoint& point) = 0;
  virtual void ConvertPointFromPixels(CefPoint& point) = 0;
  virtual CefRect GetBounds() = 0;
  // The bounds less the task bars and docked tool windows.
  virtual CefRect GetWorkArea() = 0;
  // Degrees: 0, 90, 180 or 270.
  virtual int GetRotation() = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_DISPLAY_H_
