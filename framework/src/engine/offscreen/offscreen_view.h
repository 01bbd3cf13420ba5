// The pictures of a windowless browser, handed to the client's render
// handler as OnPaint(PET_VIEW) with BGRA buffers, and the view geometry the
// render handler gives.
//
// Where the pixels come from: the headless browser shows a windowless page
// through its screencast, as PNG (JPEG would hand the renderer blurred
// text), decoded on the frame-decoding thread. A screencast frame smaller
// than the view in device pixels (at a device scale factor above 1) only
// says that something changed: the picture itself is then a screenshot,
// which has every device pixel. The screencast says nothing
// about what changed, so each picture is compared with the one before it
// (dirty_rects.h). Paints are paced at the windowless frame rate; pictures
// that come faster are joined, their dirty areas added up.
//
// External begin frames: each SendExternalBeginFrame lets at most one paint
// through, of the newest picture; with nothing new yet, the next picture
// that comes answers it. The page itself still runs on the browser's own
// clock: the browser this engine drives has no begin-frame control (only
// the separate older headless program has, and running a second browser
// for windowless pages would split their storage from everyone else's).
//
// Not available here, and what happens instead:
// - PET_POPUP: the headless browser draws a <select> drop-down (and other
//   popup widgets) into the page's own picture, so OnPopupShow, OnPopupSize
//   and PET_POPUP paints never come; Invalidate(PET_POPUP) does nothing.
// - Shared textures (OnAcceleratedPaint): Wine cannot share a Direct3D 11
//   texture between devices (GetSharedHandle answers E_NOTIMPL), so no
//   handle the application could open exists. A browser that asks for them
//   gets OnPaint instead, with one warning in the log saying why.

#ifndef KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_OFFSCREEN_VIEW_H_
#define KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_OFFSCREEN_VIEW_H_

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/browser/page_host.h"
#include "engine/browser/view_metrics.h"
#include "engine/windows/frame_decoder_win.h"
#include "include/cef_render_handler.h"

namespace engine {

class OffscreenView : public PageFeature {
 public:
  struct Options {
    bool external_begin_frames = false;
    bool shared_textures = false;
    int frame_rate = 30;  // paints a second at most
  };

  OffscreenView(PageHost* host, ViewMetrics* metrics)
      : host_(host), metrics_(metrics) {}

  // The page can be driven and the browser is windowless with a render
  // handler: sizes the page from the handler and starts the pictures. UI
  // thread.
  void Start(const Options& options);

  // The framework's calls; any thread.
  void WasResized();
  void WasHidden(bool hidden);
  // A full paint of what the view shows, soon (PET_VIEW only).
  void Invalidate(cef_paint_element_type_t type);
  void SendExternalBeginFrame();
  // Clamped to 1..60.
  void SetFrameRate(int frame_rate);
  int frame_rate();

  // PageFeature:
  void Subscribe(cdp::Session& session) override;

 private:
  using Clock = std::chrono::steady_clock;

  // Asks the render handler for the view's size, scale and place on the
  // screen and lays the page out for them; UI thread.
  void UpdateGeometry();
  // |screenshot|: the picture is a screenshot, never to be replaced by one.
  void OnEncodedFrame(std::string bytes, bool screenshot);
  // Takes a screenshot of the view; one at a time, and one more when asked
  // again meanwhile.
  void RequestScreenshot();
  // |attempt|: how often the page was found still laid out at another size.
  void TakeScreenshot(int attempt);
  static constexpr int kLayoutAttempts = 40;
  static constexpr int kLayoutRetryMs = 50;
  // A screenshot came (empty when it failed).
  void OnScreenshot(std::string bytes);
  void StartPictures();
  // On the decoding thread: the newest picture and what changed in it.
  void Decode();
  // Runs Deliver on the UI thread after |delay_ms|, unless it is due
  // already.
  void ScheduleDelivery(int delay_ms);
  // Paints what is new when the pace and the begin frames allow; UI thread.
  void Deliver();

  PageHost* const host_;
  ViewMetrics* const metrics_;

  std::mutex mutex_;  // guards everything below
  bool started_ = false;
  bool hidden_ = false;
  bool external_begin_frames_ = false;
  bool begin_frame_requested_ = false;
  int frame_rate_ = 30;
  // The newest encoded picture, waiting for the decoder.
  std::string encoded_;
  bool encoded_screenshot_ = false;
  bool decode_scheduled_ = false;
  // The view in device pixels, as the render handler last gave it.
  int device_width_ = 0;
  int device_height_ = 0;
  bool screenshot_in_flight_ = false;
  bool screenshot_again_ = false;
  // The newest decoded picture, and the areas changed since the last paint.
  std::shared_ptr<const PixelFrame> latest_;
  std::vector<CefRect> dirty_;
  bool full_repaint_ = false;
  bool delivery_scheduled_ = false;
  Clock::time_point last_paint_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_OFFSCREEN_VIEW_H_
