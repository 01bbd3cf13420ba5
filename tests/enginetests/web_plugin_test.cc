// The engine has no plug-ins: a visitor of them sees none and is let go on
// the UI thread, where it would have been called.

#include <windows.h>

#include <atomic>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_task.h"
#include "include/cef_web_plugin.h"

namespace enginetest {
namespace {

std::atomic<int> g_visits{0};
std::atomic<int> g_released_on_ui{-1};

class CountingVisitor : public CefWebPluginInfoVisitor {
 public:
  ~CountingVisitor() override { g_released_on_ui = CefCurrentlyOn(TID_UI); }
  bool Visit(CefRefPtr<CefWebPluginInfo> info, int count, int total) override {
    ++g_visits;
    return true;
  }

 private:
  IMPLEMENT_REFCOUNTING(CountingVisitor);
};

TEST(WebPluginTest, TheVisitorSeesNoPlugInsAndIsReleasedOnTheUiThread) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  CefVisitWebPluginInfo(new CountingVisitor());
  for (int i = 0; i < 100 && g_released_on_ui < 0; ++i)
    Sleep(20);
  EXPECT_EQ(1, g_released_on_ui.load());
  EXPECT_EQ(0, g_visits.load());
  CefVisitWebPluginInfo(nullptr);  // nothing to do, and no crash
}

}  // namespace
}  // namespace enginetest
