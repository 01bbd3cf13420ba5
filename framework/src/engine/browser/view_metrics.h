// The size the page is laid out at: the view's size and the zoom level.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_VIEW_METRICS_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_VIEW_METRICS_H_

#include <mutex>

#include "engine/browser/page_host.h"

namespace engine {

class ViewMetrics {
 public:
  explicit ViewMetrics(PageHost* host) : host_(host) {}

  double zoom_level();
  // Device pixels per page pixel at the zoom level.
  double zoom_factor();
  void SetZoomLevel(double zoom_level);
  // The view is |width| x |height| device pixels; nothing for empty sizes.
  void OnViewResized(int width, int height);
  // Lays the page out for the view's size at the zoom level (a new page
  // starts at its own default).
  void Apply();

 private:
  PageHost* const host_;
  std::mutex mutex_;  // guards everything below
  double zoom_level_ = 0;
  int view_width_ = 0;  // 0 while unknown
  int view_height_ = 0;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_VIEW_METRICS_H_
