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
  // The view is |width| x |height| view pixels (device pixels of a
  // windowed browser); nothing for empty sizes.
  void OnViewResized(int width, int height);
  // A windowless browser's screen: device pixels per view pixel, and the
  // screen's size and the view's place on it as the page sees them (a
  // size of 0: the browser's own). Takes effect with the next resize.
  struct Screen {
    double device_scale = 1;
    int width = 0;
    int height = 0;
    int view_x = 0;
    int view_y = 0;
  };
  void SetScreen(const Screen& screen);

  // Lays the page out for the view's size at the zoom level (a new page
  // starts at its own default).
  void Apply();
  // A screenshot of the page begins or ends. Chromium lays the page out
  // again at the metrics it had when a screenshot began once it ends, so
  // metrics sent meanwhile are sent again then.
  void BeginCapture();
  void EndCapture();

 private:
  PageHost* const host_;
  std::mutex mutex_;  // guards everything below
  double zoom_level_ = 0;
  int view_width_ = 0;  // 0 while unknown
  int view_height_ = 0;
  Screen screen_;
  int captures_ = 0;    // screenshots under way
  bool stale_ = false;  // metrics were sent while one was
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_VIEW_METRICS_H_
