// The application's off-screen window with a real windowless browser: a
// browser that arrives after its root window (and so its browser window) is
// gone must be closed, not left running with nothing to show or close it.

#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/browser/browser_impl.h"
#include "engine/engine.h"
#include "engine_session.h"
#include "gtest/gtest.h"
#include "tests/kovrel/browser/browser_window_osr_win.h"

namespace enginetest {
namespace {

class NullBrowserWindowDelegate : public client::BrowserWindow::Delegate {
 public:
  void OnBrowserCreated(CefRefPtr<CefBrowser>) override {}
  void OnBrowserWindowDestroyed() override {}
  void OnSetAddress(const std::string&) override {}
  void OnSetTitle(const std::string&) override {}
  void OnSetFullscreen(bool) override {}
  void OnAutoResize(const CefSize&) override {}
  void OnSetLoadingState(bool, bool, bool) override {}
  void OnSetDraggableRegions(const std::vector<CefDraggableRegion>&) override {}
};

std::set<int> BrowserIds() {
  std::set<int> ids;
  for (const auto& browser : engine::Engine::Get()->Browsers())
    ids.insert(browser->GetIdentifier());
  return ids;
}

TEST(OffscreenWindowEngineTest, ABrowserArrivingAfterItsWindowWentIsClosed) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  const std::set<int> before = BrowserIds();
  const HWND parent = CreateParentWindow(400, 300);
  ASSERT_TRUE(parent);
  NullBrowserWindowDelegate delegate;

  // All in one UI task, so the browser can only arrive after the root
  // window and the browser window are gone.
  RunOnUi([&] {
    client::OsrRendererSettings settings;
    settings.background_color = 0xFFFFFFFF;
    settings.begin_frame_rate = 30;
    auto* browser_window =
        new client::BrowserWindowOsrWin(&delegate, "about:blank", settings);
    browser_window->SetDeviceScaleFactor(1.0f);
    browser_window->CreateBrowser(parent, CefRect(0, 0, 300, 200),
                                  CefBrowserSettings(), nullptr, nullptr);
    DestroyWindow(parent);
    delete browser_window;
  });

  std::set<int> started = BrowserIds();
  for (int id : before)
    started.erase(id);
  ASSERT_EQ(1u, started.size()) << "the browser was not asked for";
  const int id = *started.begin();

  // A first browser of a loaded machine takes a while to arrive.
  bool closed = false;
  for (int i = 0; i < 900 && !closed; ++i) {
    closed = !engine::Engine::Get()->FindBrowser(id);
    if (!closed)
      Sleep(100);
  }
  EXPECT_TRUE(closed) << "the orphaned browser is still open";
  // The window's close sequence and its deferred release run on the UI
  // thread; nothing of them may fail after the browser went.
  RunOnUi([] {});
}

}  // namespace
}  // namespace enginetest
