// Drags that start in a windowless browser's page. The browser cannot run
// a system drag for a page it shows off screen, so it hands the drag over:
// the render handler's StartDragging gets the dragged data and the
// operations the page allows, runs the drag itself, and reports the end
// through DragSourceEndedAt and DragSourceSystemDragEnded, which end the
// drag in the page (its dragend). A drag the render handler declines ends
// at once.

#ifndef KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_PAGE_DRAG_SOURCE_H_
#define KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_PAGE_DRAG_SOURCE_H_

#include <mutex>

#include "cdp/input.h"
#include "engine/browser/input_dispatcher.h"
#include "engine/browser/page_host.h"
#include "engine/browser/view_metrics.h"
#include "include/cef_render_handler.h"

namespace engine {

class PageDragSource : public PageFeature {
 public:
  // |windowless|: the browser paints for a render handler; only then are
  // drags taken from the page.
  PageDragSource(PageHost* host,
                 InputDispatcher* input,
                 ViewMetrics* metrics,
                 bool windowless)
      : host_(host),
        input_(input),
        metrics_(metrics),
        windowless_(windowless) {}

  // PageFeature:
  void Subscribe(cdp::Session& session) override;
  void Enable(cdp::Session& session) override;

  // The framework's calls; any thread. |x|, |y| in view coordinates.
  void EndedAt(int x, int y, cef_drag_operations_mask_t operation);
  void SystemDragEnded();

 private:
  // On the UI thread: hands the drag to the render handler.
  void Start(const cdp::input::DragData& data);
  // Ends the page's drag at |x|, |y| when it is still running.
  void EndInPage(int x, int y);

  PageHost* const host_;
  InputDispatcher* const input_;
  ViewMetrics* const metrics_;
  const bool windowless_;
  std::mutex mutex_;       // guards everything below
  bool dragging_ = false;  // the page's drag waits for its end
  int end_x_ = 0;
  int end_y_ = 0;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_PAGE_DRAG_SOURCE_H_
