#include "engine/offscreen/offscreen_view.h"

#include <algorithm>
#include <atomic>

#include "cdp/page.h"
#include "devtools/base64.h"
#include "engine/offscreen/dirty_rects.h"
#include "engine/ui_task.h"
#include "include/base/cef_logging.h"

namespace engine {

namespace {

int ClampFrameRate(int frame_rate) {
  return std::min(60, std::max(1, frame_rate));
}

void WarnOfSharedTexturesOnce() {
  static std::atomic<bool> warned{false};
  if (warned.exchange(true))
    return;
  LOG(WARNING) << "Shared textures are not available: Wine cannot share a "
                  "Direct3D 11 texture between devices (GetSharedHandle is "
                  "not implemented), so windowless browsers paint through "
                  "OnPaint with BGRA buffers instead of OnAcceleratedPaint.";
}

}  // namespace

void OffscreenView::Subscribe(cdp::Session& session) {
  session.On<cdp::page::ScreencastFrame>(
      [this](const cdp::page::ScreencastFrame& e) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (!started_)
            return;
        }
        host_->session().Send(cdp::page::ScreencastFrameAck{e.session_id});
        std::string bytes;
        if (devtools::Base64Decode(e.data, &bytes))
          OnEncodedFrame(std::move(bytes));
      });
}

void OffscreenView::Start(const Options& options) {
  if (options.shared_textures)
    WarnOfSharedTexturesOnce();
  bool hidden;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = true;
    external_begin_frames_ = options.external_begin_frames;
    frame_rate_ = ClampFrameRate(options.frame_rate);
    hidden = hidden_;
  }
  UpdateGeometry();
  if (!hidden)
    host_->session().Send(cdp::page::StartScreencast{"png", 100});
}

void OffscreenView::UpdateGeometry() {
  CefRefPtr<CefRenderHandler> handler = host_->handlers().render();
  CefRefPtr<CefBrowser> browser = host_->browser();
  if (!handler)
    return;
  CefRect view;
  handler->GetViewRect(browser, view);
  ViewMetrics::Screen screen;
  CefScreenInfo info;
  if (handler->GetScreenInfo(browser, info)) {
    screen.device_scale = info.device_scale_factor;
    screen.width = info.rect.width;
    screen.height = info.rect.height;
  }
  // The view's place on the screen: the root window's when the handler
  // gives one, else where the view's own origin lands.
  CefRect root;
  int x = 0, y = 0;
  if (handler->GetRootScreenRect(browser, root)) {
    screen.view_x = root.x;
    screen.view_y = root.y;
  } else if (handler->GetScreenPoint(browser, 0, 0, x, y)) {
    screen.view_x = x;
    screen.view_y = y;
  }
  metrics_->SetScreen(screen);
  // A view rect is never empty; one that says so is taken as a pixel.
  metrics_->OnViewResized(std::max(1, view.width), std::max(1, view.height));
}

void OffscreenView::WasResized() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_)
      return;
  }
  CefRefPtr<CefBrowser> keep = host_->browser();
  RunOn(TID_UI, [this, keep] { UpdateGeometry(); });
}

void OffscreenView::WasHidden(bool hidden) {
  bool started;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (hidden_ == hidden)
      return;
    hidden_ = hidden;
    started = started_;
    if (!hidden)
      full_repaint_ = latest_ != nullptr;
  }
  if (!started)
    return;
  // A hidden view costs the browser nothing: no pictures are made at all.
  if (hidden) {
    host_->session().Send(cdp::page::StopScreencast{});
  } else {
    host_->session().Send(cdp::page::StartScreencast{"png", 100});
    ScheduleDelivery(0);
  }
}

void OffscreenView::Invalidate(cef_paint_element_type_t type) {
  if (type != PET_VIEW)
    return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!latest_)
      return;  // the first picture paints all of it anyway
    full_repaint_ = true;
  }
  ScheduleDelivery(0);
}

void OffscreenView::SendExternalBeginFrame() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!external_begin_frames_)
      return;
    begin_frame_requested_ = true;
  }
  ScheduleDelivery(0);
}

void OffscreenView::SetFrameRate(int frame_rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  frame_rate_ = ClampFrameRate(frame_rate);
}

int OffscreenView::frame_rate() {
  std::lock_guard<std::mutex> lock(mutex_);
  return frame_rate_;
}

void OffscreenView::OnEncodedFrame(std::string bytes) {
  bool schedule;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    encoded_ = std::move(bytes);
    schedule = !decode_scheduled_;
    decode_scheduled_ = true;
  }
  if (!schedule)
    return;
  CefRefPtr<CefBrowser> keep = host_->browser();
  FrameDecoder::Get()->Post([this, keep] { Decode(); });
}

void OffscreenView::Decode() {
  std::string encoded;
  std::shared_ptr<const PixelFrame> before;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    encoded.swap(encoded_);
    decode_scheduled_ = false;
    before = latest_;
  }
  auto frame = std::make_shared<PixelFrame>(DecodePixels(encoded));
  if (frame->pixels.empty())
    return;
  const bool same_size = before && before->width == frame->width &&
                         before->height == frame->height;
  std::vector<CefRect> changed =
      ChangedRects(same_size ? before->pixels.data() : nullptr,
                   frame->pixels.data(), frame->width, frame->height);
  if (changed.empty())
    return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    latest_ = frame;
    if (same_size)
      AddDirtyRects(&dirty_, changed);
    else
      full_repaint_ = true;
  }
  ScheduleDelivery(0);
}

void OffscreenView::ScheduleDelivery(int delay_ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (delivery_scheduled_)
      return;
    delivery_scheduled_ = true;
  }
  CefRefPtr<CefBrowser> keep = host_->browser();
  auto deliver = [this, keep] { Deliver(); };
  if (delay_ms > 0)
    CefPostDelayedTask(TID_UI, new FunctionTask(deliver), delay_ms);
  else
    PostTo(TID_UI, deliver);
}

void OffscreenView::Deliver() {
  std::shared_ptr<const PixelFrame> frame;
  std::vector<CefRect> rects;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    delivery_scheduled_ = false;
    if (!started_ || hidden_ || !latest_ || host_->closed())
      return;
    if (dirty_.empty() && !full_repaint_)
      return;
    if (external_begin_frames_) {
      if (!begin_frame_requested_)
        return;  // kept for the next begin frame
      begin_frame_requested_ = false;
    } else {
      const auto interval = std::chrono::microseconds(1000000 / frame_rate_);
      const auto since = Clock::now() - last_paint_;
      if (since < interval) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            interval - since);
        delivery_scheduled_ = true;
        CefRefPtr<CefBrowser> keep = host_->browser();
        CefPostDelayedTask(TID_UI,
                           new FunctionTask([this, keep] { Deliver(); }),
                           std::max<int64>(1, wait.count()));
        return;
      }
    }
    frame = latest_;
    if (full_repaint_)
      rects.emplace_back(0, 0, frame->width, frame->height);
    else
      rects.swap(dirty_);
    dirty_.clear();
    full_repaint_ = false;
    last_paint_ = Clock::now();
  }
  if (CefRefPtr<CefRenderHandler> handler = host_->handlers().render()) {
    handler->OnPaint(host_->browser(), PET_VIEW, rects, frame->pixels.data(),
                     frame->width, frame->height);
  }
}

}  // namespace engine
