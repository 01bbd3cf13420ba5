// Windowless browsers against the real browser: every render-handler call
// the off-screen window relies on, and the framework's input calls reaching
// the page.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_render_handler.h"
#include "include/cef_task.h"

namespace enginetest {
namespace {

using Clock = std::chrono::steady_clock;

// One recorded OnPaint call: the picture's size and dirty rectangles, without its pixels.
struct Paint {
  cef_paint_element_type_t type = PET_VIEW;
  std::vector<CefRect> rects;
  int width = 0;
  int height = 0;
};

// Answers the geometry questions with a settable view and records paints
// (keeping the newest picture) and cursor changes.
class PaintClient : public RecordingClient, public CefRenderHandler {
 public:
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }

  // The view size comes from SetView. It is read under the lock because the browser asks on its
  // own thread, and a new size only takes effect once the test calls WasResized.
  void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override {
    std::lock_guard<std::mutex> lock(mutex_);
    rect = CefRect(0, 0, width_, height_);
  }
  // Only the scale factor varies. The screen is fixed at 1280 by 1024 and fully available, and the
  // host reads this again after NotifyScreenInfoChanged.
  bool GetScreenInfo(CefRefPtr<CefBrowser> browser,
                     CefScreenInfo& info) override {
    std::lock_guard<std::mutex> lock(mutex_);
    info.device_scale_factor = scale_;
    info.rect = CefRect(0, 0, 1280, 1024);
    info.available_rect = info.rect;
    return true;
  }
  // Every call is appended to paints_, but only the newest buffer is kept, copied as width *
  // height four-byte BGRA pixels. on_ui_ becomes false for good once any paint arrives off the UI
  // thread. Every WaitForPaint is woken after each paint.
  void OnPaint(CefRefPtr<CefBrowser> browser,
               PaintElementType type,
               const RectList& rects,
               const void* buffer,
               int width,
               int height) override {
    std::lock_guard<std::mutex> lock(mutex_);
    paints_.push_back({type, rects, width, height});
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    pixels_.assign(bytes, bytes + static_cast<size_t>(width) * height * 4);
    on_ui_ = on_ui_ && CefCurrentlyOn(TID_UI);
    changed_.notify_all();
  }
  // Logs the cursor type number and whether a handle came, then keeps the handle. The log line
  // lets a test wait for a type, and the handle tells which system cursor stayed.
  void OnCursorChange(CefRefPtr<CefBrowser> browser,
                      CefCursorHandle cursor,
                      CursorType type,
                      const CefCursorInfo& info) override {
    Record("OnCursorChange " + std::to_string(type) + " " +
           (cursor ? "handle" : "none"));
    std::lock_guard<std::mutex> lock(mutex_);
    last_cursor_ = cursor;
  }

  // Changes only what the browser reads next. Tests follow it with WasResized or
  // NotifyScreenInfoChanged.
  void SetView(int width, int height, float scale = 1) {
    std::lock_guard<std::mutex> lock(mutex_);
    width_ = width;
    height_ = height;
    scale_ = scale;
  }
  size_t paint_count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return paints_.size();
  }
  // at() throws on an index past the recorded paints.
  Paint paint(size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    return paints_.at(index);
  }
  // Waits for a paint after the first |after| that |match| accepts.
  bool WaitForPaint(size_t after,
                    const std::function<bool(const Paint&)>& match,
                    int timeout_ms = 20000) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate rescans from |after| each time a paint wakes the wait, so a match already
    // recorded past |after| counts at once. For example, after = 3 ignores paints 0 to 2. false
    // means the timeout ran out first.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
      for (size_t i = after; i < paints_.size(); ++i) {
        if (match(paints_[i]))
          return true;
      }
      return false;
    });
  }
  // Waits until no paint has come for |quiet_ms|.
  void WaitForQuiet(int quiet_ms = 600, int timeout_ms = 10000) {
    // Samples the count every |quiet_ms| and returns at the first sample with no new paint. It
    // also returns silently at the timeout, so a page that never settles just costs the full
    // timeout.
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    size_t seen = paint_count();
    while (Clock::now() < end) {
      Sleep(quiet_ms);
      size_t now = paint_count();
      if (now == seen)
        return;
      seen = now;
    }
  }
  // BGRA of the newest picture at (x, y), as 0xRRGGBB.
  unsigned Pixel(int x, int y) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Paint& last = paints_.back();
    // Rows are width pixels long with no padding, so (x, y) starts at byte (y * width + x) * 4.
    // The bytes run blue, green, red, and the shifts put them in RRGGBB order; pure blue gives
    // 0x0000FF.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * last.width + x) * 4];
    return (p[2] << 16) | (p[1] << 8) | p[0];
  }
  bool paints_on_ui() {
    std::lock_guard<std::mutex> lock(mutex_);
    return on_ui_;
  }
  // Writes the newest picture as a BMP file into the folder named by
  // KOVREL_ENGINETEST_SHOTS, so that a person can look at what was painted.
  void SaveIfAsked(const std::string& name) {
    // Without the environment variable, nothing is written.
    const char* folder = getenv("KOVREL_ENGINETEST_SHOTS");
    if (!folder)
      return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (paints_.empty())
      return;
    const Paint& last = paints_.back();
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = last.width;
    // A negative height marks a top-down bitmap, which matches the buffer having row 0 first.
    info.biHeight = -last.height;  // top row first, as painted
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    // The BMP file-type signature. The pixels follow straight after both headers, as 32-bit BGRA
    // unchanged.
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels_.size());
    const std::string path = std::string(folder) + "\\" + name + ".bmp";
    if (FILE* out = fopen(path.c_str(), "wb")) {
      fwrite(&file, sizeof(file), 1, out);
      fwrite(&info, sizeof(info), 1, out);
      fwrite(pixels_.data(), 1, pixels_.size(), out);
      fclose(out);
    }
  }
  HCURSOR last_cursor() {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_cursor_;
  }

 private:
  // Guards every field below, because paints are recorded on a browser thread while the tests read
  // them.
  std::mutex mutex_;
  std::condition_variable changed_;
  int width_ = 400;
  int height_ = 300;
  float scale_ = 1;
  std::vector<Paint> paints_;
  std::vector<uint8_t> pixels_;
  // Starts true and can only become false.
  bool on_ui_ = true;
  HCURSOR last_cursor_ = nullptr;
};

// Checks only the area's four corner pixels, so the rectangles must reach each corner, but a gap
// inside the area would still pass. For (40, 50, 30, 20) it tests (40,50), (69,50), (40,69) and
// (69,69).
bool Covers(const std::vector<CefRect>& rects, int x, int y, int w, int h) {
  // Every corner of the area lies in some rectangle.
  const int xs[] = {x, x + w - 1};
  const int ys[] = {y, y + h - 1};
  for (int cx : xs) {
    for (int cy : ys) {
      bool in = false;
      for (const CefRect& r : rects)
        in = in || r.Contains(cx, cy);
      if (!in)
        return false;
    }
  }
  return true;
}

// Sums the areas in long long, counting any overlap twice.
long long Area(const std::vector<CefRect>& rects) {
  long long area = 0;
  for (const CefRect& r : rects)
    area += static_cast<long long>(r.width) * r.height;
  return area;
}

const char kStillPage[] =
    "<html><body style='margin:0;background:#fff'>"
    "<div id=box style='position:absolute;left:40px;top:50px;width:30px;"
    "height:20px;background:rgb(0,0,255)'></div></body></html>";

// A square whose colour changes every animation frame.
const char kAnimatedPage[] =
    "<html><body style='margin:0;background:#fff'>"
    "<div id=a style='width:100px;height:100px'></div><script>"
    "let n = 0; (function f() { n++;"
    " a.style.background = 'rgb(' + (n % 256) + ',0,0)';"
    " requestAnimationFrame(f); })();</script></body></html>";

// With external begin frames the browser paints only when SendExternalBeginFrame asks, so the test
// controls the timing.
CefRefPtr<CefBrowser> CreateWindowless(CefRefPtr<PaintClient> client,
                                       const std::string& url,
                                       bool external_begin_frames = false) {
  CefWindowInfo info;
  info.SetAsWindowless(nullptr);
  info.external_begin_frame_enabled = external_begin_frames;
  return CreateTestBrowser(client, url, &info);
}

// A page that notes the mouse, wheel, key and touch events it gets in
// |seen|, with a text field |t| and a box |d| that takes touches itself.
const char kInputPage[] =
    "<html><body style='margin:0;height:3000px'>"
    "<input id=t style='position:absolute;left:0;top:0;width:200px;"
    "height:30px'>"
    "<div id=d style='position:absolute;left:0;top:100px;width:200px;"
    "height:100px;touch-action:none'></div><script>"
    "var seen = [];"
    "const note = s => seen.push(s);"
    "d.addEventListener('mousedown', e => note('down ' + e.button + ' ' +"
    "    e.detail + (e.shiftKey ? ' shift' : '')));"
    "d.addEventListener('mouseup', e => note('up ' + e.button + ' ' +"
    "    e.detail));"
    "d.addEventListener('mouseleave', e => note('leave'));"
    "window.addEventListener('wheel', e => note('wheel ' + e.deltaY +"
    "    (e.altKey ? ' alt' : '')));"
    "t.addEventListener('keydown', e => note('keydown ' + e.keyCode +"
    "    (e.ctrlKey ? ' ctrl' : '') + (e.shiftKey ? ' shift' : '')));"
    "t.addEventListener('keyup', e => note('keyup ' + e.keyCode));"
    // No mouse events made up from the tap: only what was sent.
    "d.addEventListener('touchstart', e => { e.preventDefault();"
    "    note('touchstart ' + e.touches.length); }, {passive: false});"
    "d.addEventListener('touchend', e => { e.preventDefault();"
    "    note('touchend ' + e.touches.length); }, {passive: false});"
    "</script></body></html>";

// Opens the input page windowless; null unless it loaded.
CefRefPtr<CefBrowser> OpenInputPage(CefRefPtr<PaintClient> client) {
  // Serves the page at /input.html before the browser is created, so its first load finds it.
  SetTestPage("/input.html", "text/html", kInputPage);
  CefRefPtr<CefBrowser> browser =
      CreateWindowless(client, "kovrel://test.page/input.html");
  if (!browser || client->WaitFor("OnLoadingStateChange done").empty())
    return nullptr;
  return browser;
}

// What |expression| says once it says |expected|, or after ten seconds.
std::string PollUntil(CefRefPtr<CefBrowser> browser,
                      const std::string& expression,
                      const std::string& expected) {
  std::string seen;
  // Sleeps before each evaluation, for up to 100 rounds of 100 ms. The last answer is returned
  // even if it never matched.
  for (int i = 0; i < 100 && seen != expected; ++i) {
    Sleep(100);
    seen = Evaluate(browser, expression);
  }
  return seen;
}

TEST(OffscreenRenderTest, PaintsTheViewAndThenOnlyWhatChanged) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/still.html", "text/html", kStillPage);
  CefRefPtr<PaintClient> client = new PaintClient();
  client->SetView(400, 300);
  CefRefPtr<CefBrowser> browser =
      CreateWindowless(client, "kovrel://test.page/still.html");
  ASSERT_TRUE(browser);
  ASSERT_NE("", client->WaitFor("OnLoadingStateChange done"));
  // The whole view at its size, with the box drawn.
  ASSERT_TRUE(client->WaitForPaint(0, [](const Paint& p) {
    // The first full-view paint must have the configured 400 by 300 size.
    return p.type == PET_VIEW && p.width == 400 && p.height == 300;
  }));
  client->WaitForQuiet();
  // (55, 60) lies inside the box, which spans 40 to 69 across and 50 to 69 down. (300, 200) is
  // plain white page.
  EXPECT_EQ(0x0000FFu, client->Pixel(55, 60));
  EXPECT_EQ(0xFFFFFFu, client->Pixel(300, 200));
  // Every paint so far came on the UI thread.
  EXPECT_TRUE(client->paints_on_ui());

  const size_t before = client->paint_count();
  Evaluate(browser, "box.style.background = 'rgb(0,255,0)'");
  // A paint after the colour change must reach all four corners of the box's 30 by 20 area.
  ASSERT_TRUE(client->WaitForPaint(
      before, [](const Paint& p) { return Covers(p.rects, 40, 50, 30, 20); }));
  client->WaitForQuiet();
  for (size_t i = before; i < client->paint_count(); ++i) {
    Paint p = client->paint(i);
    // Each paint after the change stays below a quarter of the 120000-pixel view, which is 30000,
    // so only dirty parts were sent. The box alone is 600 pixels.
    EXPECT_LT(Area(p.rects), 400LL * 300 / 4) << "paint " << i;
  }
  EXPECT_EQ(0x00FF00u, client->Pixel(55, 60));
  client->SaveIfAsked("offscreen_still");

  // Invalidate: the same picture again, all of it.
  const size_t settled = client->paint_count();
  // Invalidate repaints the whole view as one rectangle, even though nothing changed.
  browser->GetHost()->Invalidate(PET_VIEW);
  EXPECT_TRUE(client->WaitForPaint(settled, [](const Paint& p) {
    return p.rects.size() == 1 && p.rects[0] == CefRect(0, 0, 400, 300);
  }));
  CloseTestBrowser(client);
}

TEST(OffscreenRenderTest, ResizePaintsTheNewSize) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/still.html", "text/html", kStillPage);
  CefRefPtr<PaintClient> client = new PaintClient();
  client->SetView(400, 300);
  CefRefPtr<CefBrowser> browser =
      CreateWindowless(client, "kovrel://test.page/still.html");
  ASSERT_TRUE(browser);
  ASSERT_TRUE(client->WaitForPaint(
      0, [](const Paint& p) { return p.width == 400 && p.height == 300; }));

  // The new size only reaches the browser once WasResized makes it ask GetViewRect again.
  client->SetView(320, 240);
  size_t before = client->paint_count();
  browser->GetHost()->WasResized();
  EXPECT_TRUE(client->WaitForPaint(before, [](const Paint& p) {
    return p.width == 320 && p.height == 240 && p.rects.size() == 1 &&
           p.rects[0] == CefRect(0, 0, 320, 240);
  }));
  // The page's viewport follows the new size.
  EXPECT_EQ("320x240", Evaluate(browser, "innerWidth + 'x' + innerHeight"));

  CloseTestBrowser(client);
}

TEST(OffscreenRenderTest, ScaleFactorPaintsDevicePixels) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/still.html", "text/html", kStillPage);
  CefRefPtr<PaintClient> client = new PaintClient();
  client->SetView(320, 240);
  CefRefPtr<CefBrowser> browser =
      CreateWindowless(client, "kovrel://test.page/still.html");
  ASSERT_TRUE(browser);
  ASSERT_TRUE(client->WaitForPaint(
      0, [](const Paint& p) { return p.width == 320 && p.height == 240; }));
  size_t before;
  // Twice the device pixels, the same page size.
  client->SetView(320, 240, 2.0f);
  before = client->paint_count();
  browser->GetHost()->NotifyScreenInfoChanged();
  EXPECT_TRUE(client->WaitForPaint(
      before, [](const Paint& p) { return p.width == 640 && p.height == 480; }))
      << "last paint " << client->paint(client->paint_count() - 1).width << "x"
      << client->paint(client->paint_count() - 1).height;
  EXPECT_EQ("320x240@2", Evaluate(browser,
                                  "innerWidth + 'x' + innerHeight + "
                                  "'@' + devicePixelRatio"));
  // The box, 30 x 20 at (40, 50) in the page, covers twice that in the
  // picture; where the box would be in page pixels lies white page.
  client->WaitForQuiet();
  // The box now spans device pixels 80 to 139 across and 100 to 139 down, so (110, 120) is inside
  // it. Device (60, 80) is page (30, 40), which is outside the box, so it is white.
  EXPECT_EQ(0x0000FFu, client->Pixel(110, 120));
  EXPECT_EQ(0xFFFFFFu, client->Pixel(60, 80));
  client->SaveIfAsked("offscreen_scale_2");
  CloseTestBrowser(client);
}

TEST(OffscreenRenderTest, HiddenViewPaintsNothingUntilShown) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/animated.html", "text/html", kAnimatedPage);
  CefRefPtr<PaintClient> client = new PaintClient();
  CefRefPtr<CefBrowser> browser =
      CreateWindowless(client, "kovrel://test.page/animated.html");
  ASSERT_TRUE(browser);
  ASSERT_TRUE(client->WaitForPaint(0, [](const Paint&) { return true; }));
  // The animated page would otherwise paint on every frame.
  browser->GetHost()->WasHidden(true);
  Sleep(500);  // what was already on its way
  const size_t hidden_at = client->paint_count();
  // While the view is hidden, the count must not move for 1.5 s.
  Sleep(1500);
  EXPECT_EQ(hidden_at, client->paint_count());

  browser->GetHost()->WasHidden(false);
  EXPECT_TRUE(
      client->WaitForPaint(hidden_at, [](const Paint&) { return true; }));
  CloseTestBrowser(client);
}

TEST(OffscreenRenderTest, FrameRatePacesPaintsOfAnAnimation) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/animated.html", "text/html", kAnimatedPage);
  CefRefPtr<PaintClient> client = new PaintClient();
  CefRefPtr<CefBrowser> browser =
      CreateWindowless(client, "kovrel://test.page/animated.html");
  ASSERT_TRUE(browser);
  // 30 frames per second is the default.
  EXPECT_EQ(30, browser->GetHost()->GetWindowlessFrameRate());
  browser->GetHost()->SetWindowlessFrameRate(5);
  EXPECT_EQ(5, browser->GetHost()->GetWindowlessFrameRate());
  ASSERT_TRUE(client->WaitForPaint(0, [](const Paint&) { return true; }));
  // Lets the paint rate settle to the new pace before counting starts.
  Sleep(500);
  const size_t start = client->paint_count();
  const auto began = Clock::now();
  Sleep(4000);
  const double seconds =
      std::chrono::duration<double>(Clock::now() - began).count();
  // Paints per second over the measured span of about 4 s. At 5 frames per second, that is about
  // 20 paints.
  const double rate = (client->paint_count() - start) / seconds;
  // The page changes far more often; the pace is what limits the paints.
  // A loaded machine makes fewer pictures than that; more never come.
  EXPECT_GE(rate, 2.0);
  EXPECT_LE(rate, 6.0);
  CloseTestBrowser(client);
}

TEST(OffscreenRenderTest, ExternalBeginFramesPaintOncePerRequest) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/animated.html", "text/html", kAnimatedPage);
  CefRefPtr<PaintClient> client = new PaintClient();
  CefRefPtr<CefBrowser> browser = CreateWindowless(
      client, "kovrel://test.page/animated.html", /*external=*/true);
  ASSERT_TRUE(browser);
  ASSERT_NE("", client->WaitFor("OnLoadingStateChange done"));
  // Allows a second for any unrequested paint to show up. With external begin frames there must be
  // none.
  Sleep(1000);
  EXPECT_EQ(0u, client->paint_count()) << "painted without being asked";
  for (size_t i = 0; i < 5; ++i) {
    browser->GetHost()->SendExternalBeginFrame();
    // WaitForPaint(i, ...) waits for a paint beyond the first i, which is the (i + 1)th. After 300
    // ms the count must still be exactly i + 1, so one request gave one paint.
    EXPECT_TRUE(client->WaitForPaint(i, [](const Paint&) { return true; }))
        << "request " << i;
    Sleep(300);
    EXPECT_EQ(i + 1, client->paint_count()) << "request " << i;
  }
  CloseTestBrowser(client);
}

TEST(OffscreenRenderTest, CursorFollowsWhatIsUnderTheMouse) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/cursor.html", "text/html",
              "<html><body style='margin:0'>"
              "<a href='#x' style='position:absolute;left:0;top:0;width:100px;"
              "height:40px;display:block'>link</a>"
              "<input style='position:absolute;left:0;top:60px;width:100px;"
              "height:30px'>"
              "<div style='position:absolute;left:0;top:120px;width:100px;"
              "height:30px;cursor:url(x.cur),move'>move</div>"
              "</body></html>");
  CefRefPtr<PaintClient> client = new PaintClient();
  CefRefPtr<CefBrowser> browser =
      CreateWindowless(client, "kovrel://test.page/cursor.html");
  ASSERT_TRUE(browser);
  ASSERT_NE("", client->WaitFor("OnLoadingStateChange done"));
  // Each point lies over one element: the link, the field, the box whose cursor list ends in move,
  // and empty page. Each expected type is paired with the system cursor that LoadCursorW gives for
  // it.
  struct Case {
    int x, y;
    cef_cursor_type_t type;
    LPCWSTR system;
  } cases[] = {
      {50, 20, CT_HAND, IDC_HAND},
      {50, 75, CT_IBEAM, IDC_IBEAM},
      {50, 135, CT_MOVE, IDC_SIZEALL},
      {300, 250, CT_POINTER, IDC_ARROW},
  };
  for (const Case& c : cases) {
    CefMouseEvent event;
    event.x = c.x;
    event.y = c.y;
    browser->GetHost()->SendMouseMoveEvent(event, false);
    // The line must end in "handle", so a cursor change without a handle does not count.
    EXPECT_TRUE(client->WaitForLine(
        "OnCursorChange " + std::to_string(c.type) + " handle", 10000))
        << c.x << "," << c.y;
    // The page may pass through another cursor on the way; the one that
    // stays is what lies under the mouse.
    const HCURSOR expected = LoadCursorW(nullptr, c.system);
    // Polls for up to 5 s until the kept handle settles on the expected system cursor.
    for (int i = 0; i < 50 && client->last_cursor() != expected; ++i)
      Sleep(100);
    EXPECT_EQ(expected, client->last_cursor()) << c.x << "," << c.y;
  }
  CloseTestBrowser(client);
}

TEST(OffscreenRenderTest, InputReachesThePageWithModifiers) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  CefRefPtr<PaintClient> client = new PaintClient();
  CefRefPtr<CefBrowser> browser = OpenInputPage(client);
  ASSERT_TRUE(browser);
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  // Focus comes first, so that key events reach the page.
  host->SendFocusEvent(true);

  CefMouseEvent at_div;
  at_div.x = 50;
  at_div.y = 150;
  // Shift is on every mouse event sent at the box, so each mousedown notes shift.
  at_div.modifiers = EVENTFLAG_SHIFT_DOWN;
  host->SendMouseMoveEvent(at_div, false);
  host->SendMouseClickEvent(at_div, MBT_LEFT, false, 1);
  host->SendMouseClickEvent(at_div, MBT_LEFT, true, 1);
  // Click count 2 makes this press a double click, which the page sees as detail 2.
  host->SendMouseClickEvent(at_div, MBT_LEFT, false, 2);
  host->SendMouseClickEvent(at_div, MBT_LEFT, true, 2);
  // A middle press whose release never comes: losing the capture ends it.
  host->SendMouseClickEvent(at_div, MBT_MIDDLE, false, 1);
  // With the capture lost, the page hears the middle release as up 1 1.
  host->SendCaptureLostEvent();
  // true marks the mouse leaving the view, which the box notes as leave.
  host->SendMouseMoveEvent(at_div, true);

  CefMouseEvent at_input;
  at_input.x = 50;
  at_input.y = 15;
  // A click in the field focuses it, so the keys go there.
  host->SendMouseClickEvent(at_input, MBT_LEFT, false, 1);
  host->SendMouseClickEvent(at_input, MBT_LEFT, true, 1);
  CefKeyEvent key;
  key.type = KEYEVENT_RAWKEYDOWN;
  // A raw key down with Shift, seen by the page as keyCode 75. The char event then types K into
  // the field, and the key up carries no modifiers, so it notes no shift.
  key.windows_key_code = 'K';
  key.modifiers = EVENTFLAG_SHIFT_DOWN;
  host->SendKeyEvent(key);
  key.type = KEYEVENT_CHAR;
  key.windows_key_code = 'K';
  key.character = 'K';
  host->SendKeyEvent(key);
  key.type = KEYEVENT_KEYUP;
  key.character = 0;
  key.modifiers = 0;
  host->SendKeyEvent(key);

  // The box's notes in order, then the field's value after the last bar.
  const std::string expected_before_touch =
      "down 0 1 shift|up 0 1|down 0 2 shift|up 0 2|down 1 1 shift|up 1 1|"
      "leave|keydown 75 shift|keyup 75|K";
  std::string seen;
  seen = PollUntil(browser, "seen.join('|') + '|' + t.value",
                   expected_before_touch);
  EXPECT_EQ(expected_before_touch, seen);

  client->WaitForQuiet();
  client->SaveIfAsked("offscreen_input");
  CloseTestBrowser(client);
}

TEST(OffscreenRenderTest, WheelReachesThePage) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  CefRefPtr<PaintClient> client = new PaintClient();
  CefRefPtr<CefBrowser> browser = OpenInputPage(client);
  ASSERT_TRUE(browser);
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  std::string seen;
  CefMouseEvent wheel_at;
  wheel_at.x = 200;
  wheel_at.y = 250;
  wheel_at.modifiers = EVENTFLAG_ALT_DOWN;
  // A vertical wheel delta of -120 reaches the page as deltaY 120, with Alt kept.
  host->SendMouseWheelEvent(wheel_at, 0, -120);

  seen = PollUntil(browser, "seen.join('|')", "wheel 120 alt");
  EXPECT_EQ("wheel 120 alt", seen);

  CloseTestBrowser(client);
}

TEST(OffscreenRenderTest, TouchReachesThePage) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  CefRefPtr<PaintClient> client = new PaintClient();
  CefRefPtr<CefBrowser> browser = OpenInputPage(client);
  ASSERT_TRUE(browser);
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  std::string seen;
  CefTouchEvent touch;
  // One touch point, id 7, pressed and released over the box: touches holds that point on
  // touchstart and is empty on touchend.
  touch.id = 7;
  touch.x = 60;
  touch.y = 160;
  touch.type = CEF_TET_PRESSED;
  host->SendTouchEvent(touch);
  touch.type = CEF_TET_RELEASED;
  host->SendTouchEvent(touch);

  seen = PollUntil(browser, "seen.join('|')", "touchstart 1|touchend 0");
  EXPECT_EQ("touchstart 1|touchend 0", seen);
  CloseTestBrowser(client);
}

// A zoomed page is drawn larger than it lays out: the mouse and touches
// land where the view shows the page, not where the page's own pixels
// would put them.
TEST(OffscreenRenderTest, ZoomedPageGetsInputWhereItIsDrawn) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage(
      "/zoom.html", "text/html",
      "<html><body style='margin:0'>"
      "<div id=d style='position:absolute;left:0;top:100px;width:200px;"
      "height:100px;touch-action:none'></div><script>"
      "var seen = [];"
      "const note = s => seen.push(s);"
      "d.addEventListener('mousedown', e => note('down ' + e.clientX + ','"
      "    + e.clientY));"
      "d.addEventListener('touchstart', e => { e.preventDefault();"
      "    note('touch ' + Math.round(e.touches[0].clientX) + ',' +"
      "    Math.round(e.touches[0].clientY)); }, {passive: false});"
      "</script></body></html>");
  CefRefPtr<PaintClient> client = new PaintClient();
  client->SetView(400, 300);
  CefRefPtr<CefBrowser> browser =
      CreateWindowless(client, "kovrel://test.page/zoom.html");
  ASSERT_TRUE(browser);
  ASSERT_NE("", client->WaitFor("OnLoadingStateChange done"));
  std::string ready;
  // Waits until the page script has run and defined seen.
  ready = PollUntil(browser, "typeof seen", "object");
  ASSERT_EQ("object", ready);
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  // Twice the size: the page lays out in 200 x 150 and its box, 200 x 100
  // at (0, 100), fills the view's lower part from x 0 to 400.
  host->SetZoomLevel(std::log(2.0) / std::log(1.2));
  std::string size;
  size = PollUntil(browser, "innerWidth + 'x' + innerHeight", "200x150");
  ASSERT_EQ("200x150", size);
  // Touches are first hit-tested against the touch listeners' regions of
  // the last picture made: input comes once the zoomed page has been drawn.
  client->WaitForQuiet();

  // Right of the page's own 200 pixels, inside the box as drawn.
  CefMouseEvent at;
  at.x = 300;
  at.y = 250;
  // View point (300, 250) halves to page point (150, 125), inside the box that spans 0 to 199
  // across and 100 to 199 down.
  host->SendMouseMoveEvent(at, false);
  host->SendMouseClickEvent(at, MBT_LEFT, false, 1);
  host->SendMouseClickEvent(at, MBT_LEFT, true, 1);
  std::string seen;
  seen = PollUntil(browser, "seen.join('|')", "down 150,125");
  EXPECT_EQ("down 150,125", seen);

  CefTouchEvent touch;
  touch.id = 1;
  touch.x = 300;
  touch.y = 250;
  touch.type = CEF_TET_PRESSED;
  host->SendTouchEvent(touch);
  touch.type = CEF_TET_RELEASED;
  host->SendTouchEvent(touch);
  // The touch at the same view point lands at the same page point, after rounding.
  const std::string expected = "down 150,125|touch 150,125";
  seen = PollUntil(browser, "seen.join('|')", expected);
  EXPECT_EQ(expected, seen);
  CloseTestBrowser(client);
}

TEST(OffscreenRenderTest, SharedTexturesFallBackToOnPaint) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/still.html", "text/html", kStillPage);
  CefRefPtr<PaintClient> client = new PaintClient();
  CefWindowInfo info;
  info.SetAsWindowless(nullptr);
  // Shared textures are asked for, yet the test expects the picture through OnPaint at the default
  // 400 pixel width.
  info.shared_texture_enabled = true;
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client, "kovrel://test.page/still.html", &info);
  ASSERT_TRUE(browser);
  EXPECT_TRUE(client->WaitForPaint(
      0, [](const Paint& p) { return p.type == PET_VIEW && p.width == 400; }));
  CloseTestBrowser(client);
}

}  // namespace
}  // namespace enginetest
