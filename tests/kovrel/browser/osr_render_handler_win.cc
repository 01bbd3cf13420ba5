/*
 * Paces frames for the off-screen renderer on the UI thread with a delayed task that reposts
 * itself. AttachBrowser and RequestFrame start the chain only when no tick is pending. Each tick
 * then does one of two things: without external begin-frames it renders once and stops; with them
 * it reposts itself and asks the browser for a frame. The factory's weak pointers let the
 * destructor silence ticks still in the queue.
 */
#include "tests/kovrel/browser/osr_render_handler_win.h"

#include <algorithm>

#include "include/base/cef_bind.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"

namespace client {

namespace {

float FrameDelayMicroseconds(int frame_rate) {
  // Settings guarantee a rate of at least 1; a zero would stall the timer.
  const int rate = std::max(frame_rate, 1);
  // For example, a rate of 60 gives about 16666.7 microseconds.
  return static_cast<float>((1.0 / rate) * 1000000.0);
}

}  // namespace

OsrRenderHandlerWin::OsrRenderHandlerWin(const OsrRendererSettings& settings,
                                         HWND hwnd)
    : settings_(settings), hwnd_(hwnd), begin_frame_pending_(false) {}

OsrRenderHandlerWin::~OsrRenderHandlerWin() {
  // Pending timer ticks hold weak pointers and fall silent from here.
  weak_factory_.InvalidateWeakPtrs();
}

void OsrRenderHandlerWin::AttachBrowser(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  browser_ = browser;
  if (browser_ && settings_.external_begin_frame_enabled &&
      !begin_frame_pending_) {
    ScheduleBeginFrame(0, FrameDelayMicroseconds(settings_.begin_frame_rate));
  }
}

void OsrRenderHandlerWin::RequestFrame() {
  CEF_REQUIRE_UI_THREAD();
  if (begin_frame_pending_)
    return;
  ScheduleBeginFrame(0, FrameDelayMicroseconds(settings_.begin_frame_rate));
}

void OsrRenderHandlerWin::ScheduleBeginFrame(uint64_t last_time_us,
                                             float delay_us) {
  // Without external begin-frames, the tick after a request does the single Render and ends the
  // chain. Every request made in between folds into that one Render.
  if (begin_frame_pending_ && !settings_.external_begin_frame_enabled) {
    begin_frame_pending_ = false;
    Render();
    return;
  }

  const uint64_t now = NowMicroseconds();
  const float offset = static_cast<float>(now - last_time_us);
  // The first tick (last_time_us 0) waits a full interval; later ticks wait no longer than the
  // time since the previous tick was planned. The posted delay is in milliseconds, so 16666.7
  // microseconds becomes 16.
  const float wait_us = std::min(delay_us, offset);

  begin_frame_pending_ = true;
  CefPostDelayedTask(TID_UI,
                     base::Bind(&OsrRenderHandlerWin::ScheduleBeginFrame,
                                weak_factory_.GetWeakPtr(), now, delay_us),
                     static_cast<int64>(wait_us / 1000.0f));

  if (settings_.external_begin_frame_enabled && browser_)
    browser_->GetHost()->SendExternalBeginFrame();
}

// static
uint64_t OsrRenderHandlerWin::NowMicroseconds() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  // Split so that a large counter cannot overflow the multiplication.
  const uint64_t ticks = static_cast<uint64_t>(counter.QuadPart);
  const uint64_t per_second = static_cast<uint64_t>(frequency.QuadPart);
  // For example, a frequency of 10,000,000 and a counter of 25,000,005 give 2,000,000 + 0
  // microseconds.
  return (ticks / per_second) * 1000000u +
         (ticks % per_second) * 1000000u / per_second;
}

}  // namespace client
