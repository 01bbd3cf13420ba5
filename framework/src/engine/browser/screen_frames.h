// The pictures of the page a windowed browser shows: screencast frames and
// settled screenshots, decoded away from the UI thread and handed to the
// window there. Only the newest frame matters: a decoder or UI thread that
// falls behind skips the others.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_SCREEN_FRAMES_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_SCREEN_FRAMES_H_

#include <functional>
#include <mutex>
#include <string>

#include "engine/browser/frame_arrivals.h"
#include "engine/browser/page_host.h"
#include "engine/windows/frame_decoder_win.h"

namespace engine {

class BrowserWindow;
class ViewMetrics;

class ScreenFrames : public PageFeature {
 public:
  // |window| gives the browser's window on the UI thread; null without one.
  // |metrics| lays the page out at the window's size; it outlives this.
  ScreenFrames(PageHost* host,
               ViewMetrics* metrics,
               std::function<BrowserWindow*()> window)
      : host_(host), metrics_(metrics), window_(std::move(window)) {}
  ~ScreenFrames() override;

  // Frames start coming for the window.
  void Start();
  // Asks the page for a picture of what it shows now; UI thread.
  void RequestSettled();
  // Whether the page may have drawn something whose frame never came since
  // the last picture asked for.
  bool FrameMayBeMissing();

  // PageFeature:
  void Subscribe(cdp::Session& session) override;

 private:
  // A settled frame is the picture asked for once frames had stopped.
  void DecodeAndShow(std::string bytes, bool settled);
  void Decode();
  void Show();

  PageHost* const host_;
  ViewMetrics* const metrics_;
  const std::function<BrowserWindow*()> window_;
  std::mutex mutex_;  // guards everything below
  // The newest frame: encoded, waiting for the decoder, then decoded,
  // waiting for the UI thread.
  // Only a windowed browser's frames are decoded here; a windowless one
  // has its own path.
  bool started_ = false;
  FrameArrivals arrivals_;
  bool decode_scheduled_ = false;
  std::string pending_frame_;
  bool pending_settled_ = false;
  bool show_scheduled_ = false;
  DecodedFrame decoded_;
  bool decoded_settled_ = false;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_SCREEN_FRAMES_H_
