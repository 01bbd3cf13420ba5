// Turns the page's frames (JPEG from the browser) into bitmaps on a thread
// of its own. Under Wine a maximized page's frame takes tens of
// milliseconds to decode: on the UI thread that time was missing from input,
// painting and every message another thread sends to a window.

#ifndef KOVREL_FRAMEWORK_ENGINE_FRAME_DECODER_WIN_H_
#define KOVREL_FRAMEWORK_ENGINE_FRAME_DECODER_WIN_H_

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct DecodedFrame {
  HBITMAP bitmap = nullptr;  // top-down 32-bit DIB section; null on failure
  int width = 0;
  int height = 0;
};

// Decodes encoded image bytes (any format WIC reads). Any thread.
DecodedFrame DecodeFrame(const std::string& bytes);

// The same picture as BGRA bytes, top row first, rows of width * 4 bytes;
// empty on failure.
struct PixelFrame {
  std::vector<uint8_t> pixels;
  int width = 0;
  int height = 0;
};
PixelFrame DecodePixels(const std::string& bytes);

class FrameDecoder {
 public:
  // The process's decoding thread, started on first use.
  static FrameDecoder* Get();

  // Runs |task| on the decoding thread, after those posted before it.
  void Post(std::function<void()> task);
  // Drops what is queued and ends the thread (the running task finishes
  // first); a later Post starts it again.
  void Stop();

 private:
  FrameDecoder() = default;
  void Run(int generation);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  int generation_ = 0;  // a thread runs while this is its own number
  std::thread thread_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_FRAME_DECODER_WIN_H_
