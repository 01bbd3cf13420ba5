// The off-screen renderer's frame timer, on the framework's UI thread (the
// test's own thread: the framework is started without a browser and its
// loop is pumped here).

#include <windows.h>

#include <memory>

#include "core/context.h"
#include "gtest/gtest.h"
#include "include/cef_app.h"
#include "osr_input_test_fakes.h"

namespace client {
namespace {

using fakes::FakeBrowser;
using fakes::FakeRenderer;
using fakes::RecordingHost;

class OsrFrameTimingTest : public testing::Test {
 protected:
  void SetUp() override {
    cef_core::SetEngineHooksForTesting(nullptr);
    ASSERT_TRUE(CefInitialize(CefMainArgs(::GetModuleHandleW(nullptr)),
                              CefSettings(), nullptr, nullptr));
    ASSERT_TRUE(CefCurrentlyOn(TID_UI));
  }
  void TearDown() override { CefShutdown(); }

  // Runs the UI thread's tasks for |ms| milliseconds.
  static void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
      CefDoMessageLoopWork();
      Sleep(1);
    }
  }

  static OsrRendererSettings Rate(int frames_per_second, bool external) {
    OsrRendererSettings settings;
    settings.begin_frame_rate = frames_per_second;
    settings.external_begin_frame_enabled = external;
    return settings;
  }
};

TEST_F(OsrFrameTimingTest, FrameRequestsWithinOneIntervalRenderOnce) {
  // One frame every 200 ms.
  FakeRenderer renderer(Rate(5, false));
  for (int i = 0; i < 10; ++i)
    renderer.RequestFrame();
  EXPECT_EQ(0, renderer.renders);
  Pump(700);
  EXPECT_EQ(1, renderer.renders);

  // The timer stops once idle; the next request starts it again.
  renderer.RequestFrame();
  Pump(700);
  EXPECT_EQ(2, renderer.renders);
}

TEST_F(OsrFrameTimingTest, ExternalBeginFramesArePacedByTheFrameRate) {
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "about:blank");
  CefRefPtr<RecordingHost> host = new RecordingHost;
  browser->host = host;
  auto renderer = std::make_unique<FakeRenderer>(Rate(20, true));

  renderer->AttachBrowser(browser.get());
  // The first one goes out at once.
  EXPECT_EQ(1, host->external_begin_frames);
  Pump(1000);
  // About 20 in a second; a busy machine delays ticks, never adds them.
  EXPECT_GE(host->external_begin_frames, 8);
  EXPECT_LE(host->external_begin_frames, 22);
  // Frame requests neither render nor add begin-frames of their own.
  const int before = host->external_begin_frames;
  renderer->RequestFrame();
  EXPECT_EQ(before, host->external_begin_frames);
  EXPECT_EQ(0, renderer->renders);

  // Gone: the pending tick falls silent.
  renderer.reset();
  const int at_end = host->external_begin_frames;
  Pump(300);
  EXPECT_EQ(at_end, host->external_begin_frames);
}

TEST_F(OsrFrameTimingTest, NoBeginFramesWithoutABrowser) {
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "about:blank");
  CefRefPtr<RecordingHost> host = new RecordingHost;
  browser->host = host;
  FakeRenderer renderer(Rate(20, true));
  renderer.AttachBrowser(nullptr);
  Pump(200);
  EXPECT_EQ(0, host->external_begin_frames);
}

}  // namespace
}  // namespace client
