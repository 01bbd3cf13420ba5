#include "engine/browser/view_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cdp/emulation.h"
#include "cdp/runtime.h"

namespace engine {

namespace {

// The zoom factors a desktop browser offers at most.
constexpr double kMinZoomFactor = 0.25;
constexpr double kMaxZoomFactor = 5.0;

}  // namespace

double ViewMetrics::zoom_level() {
  std::lock_guard<std::mutex> lock(mutex_);
  return zoom_level_;
}

double ViewMetrics::zoom_factor() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::pow(1.2, zoom_level_);
}

void ViewMetrics::SetZoomLevel(double zoom_level) {
  // Browser zoom: the page lays out in a viewport that much smaller and
  // is drawn that much larger, so text and boxes grow and reflow and
  // media queries see the narrower width, as with the zoom of a desktop
  // browser.
  double factor = std::pow(1.2, zoom_level);
  factor = std::min(kMaxZoomFactor, std::max(kMinZoomFactor, factor));
  int width, height;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    zoom_level_ = std::log(factor) / std::log(1.2);
    if (std::fabs(zoom_level_ - std::round(zoom_level_)) < 1e-9)
      zoom_level_ = std::round(zoom_level_);
    width = view_width_;
    height = view_height_;
  }
  if (width > 0 && height > 0) {
    Apply();
    return;
  }
  // The size of a view nobody told us about yet is the page's own.
  cdp::runtime::Evaluate evaluate;
  evaluate.expression = "[innerWidth, innerHeight].join(',')";
  evaluate.return_by_value = true;
  CefRefPtr<CefBrowser> keep = host_->browser();
  host_->session().Send(
      evaluate,
      [this, keep](const cdp::Response<cdp::runtime::EvaluateResult>& r) {
        int w = 0, h = 0;
        std::string size = r.ok && r.result.result.value_is_string
                               ? r.result.result.value
                               : std::string();
        if (sscanf(size.c_str(), "%d,%d", &w, &h) != 2 || w <= 0 || h <= 0)
          return;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (view_width_ <= 0) {
            view_width_ = w;
            view_height_ = h;
          }
        }
        Apply();
      });
}

void ViewMetrics::OnViewResized(int width, int height) {
  if (width <= 0 || height <= 0)
    return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    view_width_ = width;
    view_height_ = height;
  }
  Apply();
}

void ViewMetrics::SetScreen(const Screen& screen) {
  std::lock_guard<std::mutex> lock(mutex_);
  screen_ = screen;
  if (!(screen_.device_scale > 0))
    screen_.device_scale = 1;
}

void ViewMetrics::Apply() {
  int width, height;
  double factor;
  Screen screen;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    width = view_width_;
    height = view_height_;
    factor = std::pow(1.2, zoom_level_);
    screen = screen_;
    if (captures_ > 0)
      stale_ = true;
  }
  if (width <= 0 || height <= 0)
    return;
  cdp::emulation::SetDeviceMetricsOverride metrics;
  metrics.width = std::max(1, static_cast<int>(std::lround(width / factor)));
  metrics.height = std::max(1, static_cast<int>(std::lround(height / factor)));
  // The picture is drawn at the screen's scale on top of the zoom.
  metrics.device_scale_factor = factor * screen.device_scale;
  metrics.mobile = false;
  metrics.screen_width = screen.width;
  metrics.screen_height = screen.height;
  metrics.position_x = screen.view_x;
  metrics.position_y = screen.view_y;
  host_->session().Send(metrics);
}

void ViewMetrics::BeginCapture() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++captures_;
}

void ViewMetrics::EndCapture() {
  bool again;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (captures_ > 0)
      --captures_;
    again = captures_ == 0 && stale_;
    if (again)
      stale_ = false;
  }
  if (again)
    Apply();
}

}  // namespace engine
