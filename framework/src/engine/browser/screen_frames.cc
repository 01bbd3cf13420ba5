/*
 * Turns screencast frames and on-demand settled screenshots of a windowed page into bitmaps on the
 * decoder thread, then hands them to the window on the UI thread. Each stage keeps one slot under
 * the mutex: a newer frame overwrites the waiting one, and flags keep at most one decode task and
 * one show task queued. Frames are ignored until Start. The arrival record tells whether a repaint
 * may have gone unseen since the last settled picture.
 */
#include "engine/browser/screen_frames.h"

#include "cdp/page.h"
#include "devtools/base64.h"
#include "engine/browser/view_metrics.h"
#include "engine/windows/browser_window_win.h"

namespace engine {

ScreenFrames::~ScreenFrames() {
  if (decoded_.bitmap)
    DeleteObject(decoded_.bitmap);
}

void ScreenFrames::Start() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = true;
  }
  // The flag is set before the request is sent, so the first frame is not dropped.
  host_->session().Send(cdp::page::StartScreencast{"jpeg", 90});
}

void ScreenFrames::Subscribe(cdp::Session& session) {
  session.On<cdp::page::ScreencastFrame>(
      [this](const cdp::page::ScreencastFrame& e) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (!started_)
            return;
          arrivals_.Note(FrameArrivals::Clock::now());
        }
        // Each frame is acknowledged before it is decoded, so slow decoding does not hold back the
        // next frame.
        host_->session().Send(cdp::page::ScreencastFrameAck{e.session_id});
        std::string bytes;
        if (!devtools::Base64Decode(e.data, &bytes))
          return;
        DecodeAndShow(std::move(bytes), /*settled=*/false);
      });
}

bool ScreenFrames::FrameMayBeMissing() {
  std::lock_guard<std::mutex> lock(mutex_);
  return arrivals_.MayBeMissing();
}

void ScreenFrames::RequestSettled() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    arrivals_.Clear();
  }
  // keep holds the browser alive until the reply and the decode task, which both use this, have
  // run.
  CefRefPtr<CefBrowser> keep = host_->browser();
  metrics_->BeginCapture();
  host_->session().Send(
      cdp::page::CaptureScreenshot{"jpeg", 90},
      [this, keep](const cdp::Response<cdp::page::CaptureScreenshotResult>& r) {
        metrics_->EndCapture();
        std::string bytes;
        if (!r.ok || !devtools::Base64Decode(r.result.data, &bytes))
          return;
        DecodeAndShow(std::move(bytes), /*settled=*/true);
      });
}

void ScreenFrames::DecodeAndShow(std::string bytes, bool settled) {
  bool schedule;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // When a decode is already queued, new bytes just replace its input, so of two quick frames
    // only the second is decoded.
    schedule = !decode_scheduled_;
    decode_scheduled_ = true;
    pending_frame_ = std::move(bytes);
    pending_settled_ = settled;
  }
  if (!schedule)
    return;
  CefRefPtr<CefBrowser> keep = host_->browser();
  FrameDecoder::Get()->Post([this, keep] { Decode(); });
}

void ScreenFrames::Decode() {
  std::string encoded;
  bool settled;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    encoded.swap(pending_frame_);
    settled = pending_settled_;
    decode_scheduled_ = false;
  }
  DecodedFrame frame = DecodeFrame(encoded);
  if (!frame.bitmap)
    return;
  bool post;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (decoded_.bitmap)
      DeleteObject(decoded_.bitmap);
    // An earlier bitmap that was never shown is deleted before the new one takes its place.
    decoded_ = frame;
    decoded_settled_ = settled;
    post = !show_scheduled_;
    show_scheduled_ = true;
  }
  if (post)
    host_->PostUi([this] { Show(); });
}

void ScreenFrames::Show() {
  DecodedFrame shown;
  bool shown_settled;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shown = decoded_;
    shown_settled = decoded_settled_;
    decoded_ = DecodedFrame();
    show_scheduled_ = false;
  }
  if (!shown.bitmap)
    return;
  // Without a window the bitmap is deleted; otherwise it is passed to the window.
  BrowserWindow* window = window_ ? window_() : nullptr;
  if (!window)
    DeleteObject(shown.bitmap);
  else if (shown_settled)
    window->OnSettledFrame(shown);
  else
    window->OnFrame(shown);
}

}  // namespace engine
