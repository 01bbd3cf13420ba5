// CefDisplay: the monitors, from the Win32 monitor API.

#include <windows.h>

#include <vector>

#include "include/views/cef_display.h"

namespace views {

namespace {

float ScaleOf(HMONITOR monitor) {
  typedef HRESULT(WINAPI * GetDpiForMonitorFn)(HMONITOR, int, UINT*, UINT*);
  static GetDpiForMonitorFn get_dpi = [] {
    HMODULE shcore = ::LoadLibraryW(L"shcore.dll");
    return shcore
               ? reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void*>(
                     ::GetProcAddress(shcore, "GetDpiForMonitor")))
               : nullptr;
  }();
  UINT x = 0, y = 0;
  // Type 0 asks for the effective DPI; a zero result is treated as failure so the scale is never
  // 0.
  if (get_dpi && SUCCEEDED(get_dpi(monitor, 0, &x, &y)) && x)
    return x / 96.0f;
  HDC dc = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
  ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi / 96.0f : 1.0f;
}

class DisplayImpl : public CefDisplay {
 public:
  // Monitor bounds and scale are read once here, so a DisplayImpl keeps the values from the moment
  // it was made.
  explicit DisplayImpl(HMONITOR monitor)
      : monitor_(monitor), scale_(ScaleOf(monitor)) {
    info_.cbSize = sizeof(info_);
    ::GetMonitorInfoW(monitor, &info_);
  }

  // The ID is the monitor handle's value.
  int64 GetID() override {
    return static_cast<int64>(reinterpret_cast<intptr_t>(monitor_));
  }
  float GetDeviceScaleFactor() override { return scale_; }
  // Results are truncated toward zero; at 1.5, 101 pixels become 67 DIPs and 67 DIPs become 100
  // pixels.
  void ConvertPointToPixels(CefPoint& point) override {
    point = CefPoint(static_cast<int>(point.x * scale_),
                     static_cast<int>(point.y * scale_));
  }
  void ConvertPointFromPixels(CefPoint& point) override {
    point = CefPoint(static_cast<int>(point.x / scale_),
                     static_cast<int>(point.y / scale_));
  }
  CefRect GetBounds() override { return ToDip(info_.rcMonitor); }
  CefRect GetWorkArea() override { return ToDip(info_.rcWork); }
  // Orientation index times 90 gives degrees: 0, 90, 180 or 270; 0 when the device settings cannot
  // be read or carry no orientation.
  int GetRotation() override {
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    MONITORINFOEXW named = {};
    named.cbSize = sizeof(named);
    if (::GetMonitorInfoW(monitor_, &named) &&
        ::EnumDisplaySettingsW(named.szDevice, ENUM_CURRENT_SETTINGS, &mode) &&
        (mode.dmFields & DM_DISPLAYORIENTATION)) {
      return static_cast<int>(mode.dmDisplayOrientation) * 90;
    }
    return 0;
  }

 private:
  // Divides position and size by this monitor's own scale; at 1.5 a 1920x1080 monitor is 1280x720
  // DIPs.
  CefRect ToDip(const RECT& r) const {
    return CefRect(static_cast<int>(r.left / scale_),
                   static_cast<int>(r.top / scale_),
                   static_cast<int>((r.right - r.left) / scale_),
                   static_cast<int>((r.bottom - r.top) / scale_));
  }

  HMONITOR monitor_;
  float scale_;
  MONITORINFO info_ = {};

  IMPLEMENT_REFCOUNTING(DisplayImpl);
};

// Returning TRUE keeps the enumeration going to the last monitor.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
  return TRUE;
}

float PrimaryScale() {
  return ScaleOf(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

}  // namespace

}  // namespace views

// static
CefRefPtr<CefDisplay> CefDisplay::GetPrimaryDisplay() {
  return new views::DisplayImpl(
      ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

// static
CefRefPtr<CefDisplay> CefDisplay::GetDisplayNearestPoint(
    const CefPoint& point,
    bool input_pixel_coords) {
  // DIP input is turned into pixels with the primary monitor's scale, whichever monitor the point
  // is on.
  const float scale = input_pixel_coords ? 1.0f : views::PrimaryScale();
  POINT p = {static_cast<LONG>(point.x * scale),
             static_cast<LONG>(point.y * scale)};
  return new views::DisplayImpl(
      ::MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST));
}

// static
CefRefPtr<CefDisplay> CefDisplay::GetDisplayMatchingBounds(
    const CefRect& bounds,
    bool input_pixel_coords) {
  const float scale = input_pixel_coords ? 1.0f : views::PrimaryScale();
  // Converts x, y, width and height into the left, top, right and bottom edges a RECT holds.
  RECT r = {static_cast<LONG>(bounds.x * scale),
            static_cast<LONG>(bounds.y * scale),
            static_cast<LONG>((bounds.x + bounds.width) * scale),
            static_cast<LONG>((bounds.y + bounds.height) * scale)};
  return new views::DisplayImpl(
      ::MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST));
}

// static
size_t CefDisplay::GetDisplayCount() {
  std::vector<HMONITOR> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, &views::AddMonitor,
                        reinterpret_cast<LPARAM>(&monitors));
  return monitors.size();
}

// static
void CefDisplay::GetAllDisplays(std::vector<CefRefPtr<CefDisplay>>& displays) {
  // Cleared first, so the output holds only the monitors enumerated now.
  displays.clear();
  std::vector<HMONITOR> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, &views::AddMonitor,
                        reinterpret_cast<LPARAM>(&monitors));
  for (HMONITOR monitor : monitors)
    displays.push_back(new views::DisplayImpl(monitor));
}
