#include "engine/offscreen/page_drag_source.h"

#include "engine/page/drag_into_page.h"

namespace engine {

namespace {

// The page says -1 for "anything"; the framework has its own word for it.
cef_drag_operations_mask_t AllowedOperations(int page_mask) {
  if (page_mask == -1)
    return DRAG_OPERATION_EVERY;
  return static_cast<cef_drag_operations_mask_t>(page_mask);
}

}  // namespace

void PageDragSource::Subscribe(cdp::Session& session) {
  if (!windowless_)
    return;
  session.On<cdp::input::DragIntercepted>(
      [this](const cdp::input::DragIntercepted& e) {
        cdp::input::DragData data = e.data;
        host_->PostUi([this, data] { Start(data); });
      });
}

void PageDragSource::Enable(cdp::Session& session) {
  if (windowless_)
    session.Send(cdp::input::SetInterceptDrags{true});
}

void PageDragSource::Start(const cdp::input::DragData& data) {
  if (host_->closed())
    return;
  int x = 0, y = 0;
  input_->LastMousePosition(&x, &y);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dragging_ = true;
    end_x_ = x;
    end_y_ = y;
  }
  CefRefPtr<CefRenderHandler> handler = host_->handlers().render();
  // StartDragging may run the whole drag before it returns, and ends it
  // through the calls below; a refusal ends it here.
  if (!handler || !handler->StartDragging(
                      host_->browser(), DragDataFromProtocol(data),
                      AllowedOperations(data.drag_operations_mask), x, y)) {
    EndInPage(x, y);
  }
}

void PageDragSource::EndedAt(int x, int y, cef_drag_operations_mask_t) {
  // The page hears no effect: ending a drag the browser handed over can
  // only cancel it there.
  std::lock_guard<std::mutex> lock(mutex_);
  end_x_ = x;
  end_y_ = y;
}

void PageDragSource::SystemDragEnded() {
  int x, y;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    x = end_x_;
    y = end_y_;
  }
  EndInPage(x, y);
}

void PageDragSource::EndInPage(int x, int y) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dragging_)
      return;
    dragging_ = false;
  }
  // A drop back into the page ended the page's drag already; cancelling
  // one that has ended does nothing.
  const double factor = metrics_->zoom_factor();
  cdp::input::DispatchDragEvent cancel;
  cancel.type = "dragCancel";
  cancel.x = x / factor;
  cancel.y = y / factor;
  host_->session().Send(cancel);
  // The system drag swallowed the button's release: the page would still
  // take the button as held.
  input_->CaptureLost();
}

}  // namespace engine
