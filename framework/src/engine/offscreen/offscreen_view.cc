/*
 * Produces the pictures of a windowless browser and hands them to the render handler's OnPaint.
 * Frames come from a PNG screencast, each acknowledged, or from a clipped screenshot taken after a
 * resize. OnEncodedFrame keeps only the latest encoded frame and posts one Decode to the frame
 * decoder. Decode diffs that frame against the last picture into dirty rectangles. Deliver paints
 * them on the UI thread, paced by the frame rate or by external begin frames. State shared by
 * these threads is read and written under |mutex_|, and each posted task captures |keep|, a
 * reference to the browser.
 */
#include "engine/offscreen/offscreen_view.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "cdp/page.h"
#include "cdp/runtime.h"
#include "cdp/screenshot.h"
#include "devtools/base64.h"
#include "engine/offscreen/dirty_rects.h"
#include "engine/ui_task.h"
#include "include/base/cef_logging.h"

namespace engine {

namespace {

// Keeps the rate within 1..60: 0 becomes 1 and 120 becomes 60; Deliver divides by it, so it must
// never be 0.
int ClampFrameRate(int frame_rate) {
  return std::min(60, std::max(1, frame_rate));
}

void WarnOfSharedTexturesOnce() {
  // exchange returns the old value, so only the first caller in the process logs.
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
          // Frames arriving before Start are neither acknowledged nor used.
          if (!started_)
            return;
        }
        // Acknowledged before decoding, so the screencast can send its next frame while this one
        // is decoded.
        host_->session().Send(cdp::page::ScreencastFrameAck{e.session_id});
        std::string bytes;
        if (devtools::Base64Decode(e.data, &bytes))
          OnEncodedFrame(std::move(bytes), /*screenshot=*/false);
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
  // Sets the device size and the screen metrics before the first picture. With |started_| already
  // set, a changed size also asks for a screenshot.
  UpdateGeometry();
  if (!hidden)
    StartPictures();
}

void OffscreenView::StartPictures() {
  // Started once: a screencast started again while it runs sends nothing
  // until the page changes, so a resize of a still page would never paint.
  host_->session().Send(cdp::page::StartScreencast{"png", 100});
}

void OffscreenView::RequestScreenshot() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // One screenshot at a time: a request made while one is pending is remembered, and
    // OnScreenshot runs it once the first ends.
    if (screenshot_in_flight_) {
      screenshot_again_ = true;
      return;
    }
    screenshot_in_flight_ = true;
  }
  TakeScreenshot(0);
}

void OffscreenView::TakeScreenshot(int attempt) {
  // The clip is in document pixels, so the scroll offset comes first.
  cdp::runtime::Evaluate where;
  where.expression =
      "visualViewport.pageLeft + ',' + visualViewport.pageTop + ',' + "
      "innerWidth + ',' + innerHeight + ',' + devicePixelRatio";
  where.return_by_value = true;
  CefRefPtr<CefBrowser> keep = host_->browser();
  host_->session().Send(
      where,
      [this, keep,
       attempt](const cdp::Response<cdp::runtime::EvaluateResult>& r) {
        double x = 0, y = 0, width = 0, height = 0, ratio = 0;
        const std::string text = r.ok && r.result.result.value_is_string
                                     ? r.result.result.value
                                     : std::string();
        int device_width, device_height;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          device_width = device_width_;
          device_height = device_height_;
        }
        // The answer is five comma-joined numbers, e.g. "0,120,800,600,1.25". Anything else, or a
        // size or ratio not above 0, ends the attempt with no picture, which still clears the
        // pending flag.
        if (sscanf(text.c_str(), "%lf,%lf,%lf,%lf,%lf", &x, &y, &width, &height,
                   &ratio) != 5 ||
            width <= 0 || height <= 0 || ratio <= 0) {
          OnScreenshot(std::string());
          return;
        }
        // Right after a resize the page may still be laid out at its old
        // size; a screenshot then would show the old layout stretched. Ask
        // again shortly until the page has taken the new size, for a while.
        // The page's size is a whole number of its own pixels, each
        // |ratio| device pixels wide, so it may miss by half of one.
        const double slack = 1 + ratio / 2;
        // Example: at ratio 2 the slack is 2, so a page 400 CSS pixels wide counts as laid out for
        // device widths 798 to 802.
        const bool laid_out =
            std::fabs(width * ratio - device_width) <= slack &&
            std::fabs(height * ratio - device_height) <= slack;
        // After kLayoutAttempts retries the page is shot as it stands.
        if (!laid_out && attempt < kLayoutAttempts) {
          CefPostDelayedTask(
              TID_UI, new FunctionTask([this, keep, attempt] {
                TakeScreenshot(attempt + 1);
              }),
              kLayoutRetryMs);
          return;
        }
        cdp::page::CaptureScreenshotClip shot;
        shot.x = x;
        shot.y = y;
        shot.width = width;
        shot.height = height;
        // The page's own pixel ratio applies on top of the clip's scale.
        shot.scale = device_width / (width * ratio);
        // Paired with the EndCapture in the response, which runs whether or not the capture
        // succeeded.
        metrics_->BeginCapture();
        host_->session().Send(
            shot,
            [this,
             keep](const cdp::Response<cdp::page::CaptureScreenshotResult>& r) {
              metrics_->EndCapture();
              std::string bytes;
              // A failed capture gives empty bytes, so nothing is painted, but OnScreenshot still
              // ends the pending screenshot.
              if (!r.ok || !devtools::Base64Decode(r.result.data, &bytes))
                bytes.clear();
              OnScreenshot(std::move(bytes));
            });
      });
}

void OffscreenView::OnScreenshot(std::string bytes) {
  if (!bytes.empty())
    OnEncodedFrame(std::move(bytes), /*screenshot=*/true);
  bool again;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    screenshot_in_flight_ = false;
    // A queued request is dropped if the view stopped or was hidden in the meantime.
    again = screenshot_again_ && started_ && !hidden_;
    screenshot_again_ = false;
  }
  if (again)
    RequestScreenshot();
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
  // A view rect is never empty; one that says so is taken as a pixel.
  const int width = std::max(1, view.width);
  const int height = std::max(1, view.height);
  // A scale of 0 or less from the handler is taken as 1.
  const double scale = screen.device_scale > 0 ? screen.device_scale : 1;
  bool shoot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Rounds down: 801 view pixels at scale 1.25 is 1001.25, so 1001.
    const int device_width = static_cast<int>(std::floor(width * scale));
    const int device_height = static_cast<int>(std::floor(height * scale));
    // The screencast may send nothing new for a still page drawn at a new
    // size or scale; a screenshot taken once the page has taken the new
    // metrics shows it.
    shoot = started_ && !hidden_ &&
            (device_width != device_width_ || device_height != device_height_);
    device_width_ = device_width;
    device_height_ = device_height;
  }
  metrics_->SetScreen(screen);
  metrics_->OnViewResized(width, height);
  if (shoot)
    RequestScreenshot();
}

void OffscreenView::WasResized() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_)
      return;
  }
  CefRefPtr<CefBrowser> keep = host_->browser();
  // The handler's geometry is read on the UI thread.
  RunOn(TID_UI, [this, keep] { UpdateGeometry(); });
}

void OffscreenView::WasHidden(bool hidden) {
  bool started;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A call with an unchanged state does nothing, so the screencast is stopped or started only on
    // a change.
    if (hidden_ == hidden)
      return;
    hidden_ = hidden;
    started = started_;
    // On showing, a view that already has a picture repaints it in full, since Deliver paints
    // nothing while the view is hidden.
    if (!hidden)
      full_repaint_ = latest_ != nullptr;
  }
  if (!started)
    return;
  // A hidden view costs the browser nothing: no pictures are made at all.
  if (hidden) {
    host_->session().Send(cdp::page::StopScreencast{});
  } else {
    StartPictures();
    // Paints the kept picture at once instead of waiting for a new screencast frame.
    ScheduleDelivery(0);
  }
}

void OffscreenView::Invalidate(cef_paint_element_type_t type) {
  // Only the view is painted here; other element types are ignored.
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
    // One paint is delivered per requested begin frame. A request that finds nothing dirty stays
    // set until something is.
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

void OffscreenView::OnEncodedFrame(std::string bytes, bool screenshot) {
  bool schedule;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the latest encoded frame is kept: a newer one replaces it before decoding, and only one
    // Decode is posted at a time.
    encoded_ = std::move(bytes);
    encoded_screenshot_ = screenshot;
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
  bool screenshot;
  int device_width, device_height;
  std::shared_ptr<const PixelFrame> before;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    encoded.swap(encoded_);
    screenshot = encoded_screenshot_;
    // Cleared while the bytes are taken, so a frame arriving during decoding posts the next
    // Decode.
    decode_scheduled_ = false;
    before = latest_;
    device_width = device_width_;
    device_height = device_height_;
  }
  auto frame = std::make_shared<PixelFrame>(DecodePixels(encoded));
  if (frame->pixels.empty())
    return;
  // A screencast frame smaller than the device size, as right after a growing resize, is replaced
  // by a full-size screenshot.
  if (!screenshot &&
      (frame->width < device_width || frame->height < device_height)) {
    RequestScreenshot();
    return;
  }
  // Pictures of different sizes cannot be diffed, so a null |before| makes the whole picture dirty
  // and a full repaint follows.
  const bool same_size = before && before->width == frame->width &&
                         before->height == frame->height;
  std::vector<CefRect> changed =
      ChangedRects(same_size ? before->pixels.data() : nullptr,
                   frame->pixels.data(), frame->width, frame->height);
  // An identical picture leaves |latest_| as it was and schedules no paint.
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
    // At most one delivery is queued; later requests fold into it, since Deliver reads the state
    // as it is when it runs.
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
      // Example: at 60 frames per second the interval is 16666 µs. A paint 10 ms after the last
      // waits 6 ms and is posted again, with |delivery_scheduled_| kept set so nothing else is
      // queued.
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
    // A full repaint takes the place of the dirty list, which is cleared either way.
    if (full_repaint_)
      rects.emplace_back(0, 0, frame->width, frame->height);
    else
      rects.swap(dirty_);
    dirty_.clear();
    full_repaint_ = false;
    last_paint_ = Clock::now();
  }
  // Called outside the lock; |frame| keeps these pixels alive even if a newer picture replaces
  // |latest_| meanwhile.
  if (CefRefPtr<CefRenderHandler> handler = host_->handlers().render()) {
    handler->OnPaint(host_->browser(), PET_VIEW, rects, frame->pixels.data(),
                     frame->width, frame->height);
  }
}

}  // namespace engine
