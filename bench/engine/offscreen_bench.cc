// Figures of windowless browsers, measured in one run against a windowed
// browser of the same size showing the same page:
//  1. pictures handed on per second while a page animates: OnPaint of a
//     windowless browser (at the frame rates 30 and 60) against the frames
//     a windowed browser's window paints;
//  2. the time from a change of the page (a script run through
//     ExecuteJavaScript) to its pixels: the OnPaint that shows the change,
//     against the windowed browser's next painted frame.
// Needs an X display (run through tests/enginetests/run_engine_tests.sh).

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "engine/browser/browser_impl.h"
#include "engine/engine.h"
#include "engine_session.h"
#include "include/cef_render_handler.h"
#include "test_renderer_app.h"

using Clock = std::chrono::steady_clock;

namespace {

// The same 800 by 600 size serves as the windowless view rectangle and as the windowed child's
// rectangle, so both browsers paint equal areas.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Each change sets the box's red to i * 10, giving 10 to 200: each value is distinct and none
// equals the starting 0, so every wait can only be met by its own change.
constexpr int kChanges = 20;

// The box spans x 100 to 300 and y 100 to 200, so the pixel (200, 150) that OnPaint samples is its
// centre.
const char kPage[] =
    "<html><body style='margin:0;background:#fff'>"
    "<h1>Kovrel</h1><div id=box style='position:absolute;left:100px;"
    "top:100px;width:200px;height:100px;background:rgb(0,0,0)'></div>"
    "</body></html>";

// Only the body's hue changes, at floor(t / 10) mod 360 (t = 3650 ms gives hue 5), so the box's
// sampled red stays at its last value while frames keep coming.
const char kAnimate[] =
    "window.animating = true; (function step(t) {"
    " if (!window.animating) return;"
    " document.body.style.background ="
    "  'hsl(' + Math.floor(t / 10) % 360 + ',80%,50%)';"
    " requestAnimationFrame(step); })(0)";

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the vector by value so the caller's order is kept; for 20 values it returns the upper
// middle, index 10, and -1 when empty.
double Median(std::vector<double> values) {
  if (values.empty())
    return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Counts paints and keeps the colour of the box's centre in the newest.
class PaintCounter : public enginetest::RecordingClient,
                     public CefRenderHandler {
 public:
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override {
    rect = CefRect(0, 0, kWidth, kHeight);
  }
  // The pixel is read at row 150, column 200, with 4 bytes per pixel: at 800 wide that is byte
  // (150 * 800 + 200) * 4 = 480800, and byte 2 is red in the BGRA buffer.
  void OnPaint(CefRefPtr<CefBrowser> browser,
               PaintElementType type,
               const RectList& rects,
               const void* buffer,
               int width,
               int height) override {
    // Buffers too small to contain the sampled pixel are skipped and are not counted.
    if (width < 200 || height < 150)
      return;
    const uint8_t* p =
        static_cast<const uint8_t*>(buffer) + (150 * width + 200) * 4;
    // The count and the colour change together under the lock, and notify_all wakes WaitForBoxRed
    // to test its predicate.
    std::lock_guard<std::mutex> lock(mutex_);
    ++paints_;
    box_red_ = p[2];
    changed_.notify_all();
  }
  int paints() {
    std::lock_guard<std::mutex> lock(mutex_);
    return paints_;
  }
  // Waits for a paint whose box has |red| as its red value.
  bool WaitForBoxRed(int red, int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked first, so a paint that already shows |red| returns true at once;
    // false means the timeout passed with another colour.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return box_red_ == red; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int paints_ = 0;
  int box_red_ = -1;
};

// Returns 0 when the engine or the browser's implementation is not found, so the polling loops
// below then run to their 5 s limit.
int WindowPaints(CefRefPtr<CefBrowser> browser) {
  engine::Engine* engine = engine::Engine::Get();
  CefRefPtr<engine::BrowserImpl> impl =
      engine ? engine->FindBrowser(browser->GetIdentifier()) : nullptr;
  return impl ? impl->painted_frames() : 0;
}

// Waits 500 ms for the rate to settle, then divides by the measured interval: 180 paints over 3000
// ms gives 60.0.
double PerSecond(const std::function<int()>& count) {
  Sleep(500);
  const int before = count();
  const Clock::time_point start = Clock::now();
  Sleep(3000);
  return (count() - before) / (Ms(Clock::now() - start) / 1000.0);
}

std::string Recolour(int red) {
  return "box.style.background = 'rgb(" + std::to_string(red) + ",0,0)'";
}

}  // namespace

int main() {
  const int child_exit =
      CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)),
                        enginetest::CreateTestRendererApp(), nullptr);
  if (child_exit >= 0)
    return child_exit;
  enginetest::SetTestPage("/page.html", "text/html", kPage);
  if (!enginetest::EnsureFrameworkRunning()) {
    fprintf(stderr, "the framework did not start\n");
    return 1;
  }
  const std::string url = "kovrel://bench/page.html";

  // Windowless.
  CefRefPtr<PaintCounter> offscreen = new PaintCounter();
  CefWindowInfo windowless;
  // With no parent window, pictures reach the application only through PaintCounter's OnPaint.
  windowless.SetAsWindowless(nullptr);
  CefRefPtr<CefBrowser> osr =
      enginetest::CreateTestBrowser(offscreen, url, &windowless);
  if (!osr || offscreen->WaitFor("OnLoadEnd", 30000).empty()) {
    fprintf(stderr, "the windowless browser did not load\n");
    return 1;
  }
  // The pause lets the load's first paints pass before any change is timed.
  Sleep(1000);
  std::vector<double> osr_change_ms;
  for (int i = 1; i <= kChanges; ++i) {
    const Clock::time_point start = Clock::now();
    osr->GetMainFrame()->ExecuteJavaScript(Recolour(i * 10), "", 0);
    // A change not seen within 5 s is left out of the samples, which is why the output reports how
    // many were seen.
    if (offscreen->WaitForBoxRed(i * 10, 5000))
      osr_change_ms.push_back(Ms(Clock::now() - start));
    Sleep(200);
  }
  osr->GetMainFrame()->ExecuteJavaScript(kAnimate, "", 0);
  // The first rate is taken before any frame rate is set and is reported as 30; the second follows
  // SetWindowlessFrameRate(60).
  const double osr_fps_30 = PerSecond([&] { return offscreen->paints(); });
  osr->GetHost()->SetWindowlessFrameRate(60);
  const double osr_fps_60 = PerSecond([&] { return offscreen->paints(); });
  enginetest::CloseTestBrowser(offscreen.get());

  // Windowed, the same size.
  HWND parent = enginetest::CreateParentWindow(kWidth + 20, kHeight + 40);
  CefRefPtr<enginetest::RecordingClient> windowed =
      new enginetest::RecordingClient();
  CefWindowInfo child;
  RECT rect = {0, 0, kWidth, kHeight};
  child.SetAsChild(parent, rect);
  CefRefPtr<CefBrowser> win =
      enginetest::CreateTestBrowser(windowed, url, &child);
  if (!win || windowed->WaitFor("OnLoadEnd", 30000).empty()) {
    fprintf(stderr, "the windowed browser did not load\n");
    return 1;
  }
  Sleep(1000);
  std::vector<double> win_change_ms;
  for (int i = 1; i <= kChanges; ++i) {
    // The windowed side counts any newly painted frame after the script, without checking the
    // box's colour.
    const int before = WindowPaints(win);
    const Clock::time_point start = Clock::now();
    win->GetMainFrame()->ExecuteJavaScript(Recolour(i * 10), "", 0);
    // Polls every millisecond until the frame count moves or 5 s pass.
    while (WindowPaints(win) == before && Ms(Clock::now() - start) < 5000)
      Sleep(1);
    if (WindowPaints(win) != before)
      win_change_ms.push_back(Ms(Clock::now() - start));
    Sleep(200);
  }
  win->GetMainFrame()->ExecuteJavaScript(kAnimate, "", 0);
  const double win_fps = PerSecond([&] { return WindowPaints(win); });
  enginetest::CloseTestBrowser(windowed.get());
  enginetest::OnUi<bool>([parent] { return DestroyWindow(parent) != 0; });
  enginetest::StopFramework();

  printf(
      "paints per second while animating (%dx%d): windowless %.1f at "
      "frame rate 30, %.1f at 60; windowed %.1f; ratio (60 / windowed) "
      "%.2f\n",
      kWidth, kHeight, osr_fps_30, osr_fps_60, win_fps,
      win_fps > 0 ? osr_fps_60 / win_fps : 0.0);
  // Each median is -1 when no change was seen; the ratio guard below then prints 0.
  const double osr_ms = Median(osr_change_ms);
  const double win_ms = Median(win_change_ms);
  // A ratio below 1 means the windowless browser showed the change sooner than the windowed one.
  printf(
      "page change to its pixels, median of %d: windowless OnPaint %.1f ms "
      "(%zu seen), windowed frame %.1f ms (%zu seen), ratio %.2f\n",
      kChanges, osr_ms, osr_change_ms.size(), win_ms, win_change_ms.size(),
      win_ms > 0 ? osr_ms / win_ms : 0.0);
  return 0;
}
