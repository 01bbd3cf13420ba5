// Timing shared by the benchmarks of the off-screen window's painting: how
// many frames a second a paint step puts on a window, and the frames they
// paint.

#ifndef KOVREL_BENCH_PAINT_TIMING_WIN_H_
#define KOVREL_BENCH_PAINT_TIMING_WIN_H_

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace paint_bench {

using Clock = std::chrono::steady_clock;

// Frames per second of `paint(1)` to `paint(frames)`. `paint(0)` runs first,
// untimed, so that creating devices, contexts and the first texture is not
// counted; GdiFlush makes the batched GDI work of the last frames count.
inline double FramesPerSecond(int frames,
                              const std::function<void(int)>& paint) {
  paint(0);
  const auto start = Clock::now();
  for (int i = 1; i <= frames; ++i)
    paint(i);
  GdiFlush();
  const std::chrono::duration<double> took = Clock::now() - start;
  return frames / took.count();
}

// Handles the window's pending messages, as its thread's message loop would
// between two frames.
inline void Pump(HWND hwnd) {
  MSG msg;
  while (PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Two BGRA frames of one size that differ at every pixel; painting them in
// turn makes every upload real work.
class AlternatingFrames {
 public:
  AlternatingFrames(int width, int height)
      : even_(static_cast<size_t>(width) * height, 0xFF3366CC),
        odd_(even_.size(), 0xFFCC6633) {}

  const uint32_t* operator()(int i) const {
    return i % 2 ? odd_.data() : even_.data();
  }

 private:
  std::vector<uint32_t> even_;
  std::vector<uint32_t> odd_;
};

}  // namespace paint_bench

#endif  // KOVREL_BENCH_PAINT_TIMING_WIN_H_
