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

class WaitTask : public CefTask {
 public:
  explicit WaitTask(HANDLE event) : event_(event) {}
  void Execute() override { WaitForSingleObject(event_, 10000); }

 private:
  HANDLE event_;
  IMPLEMENT_REFCOUNTING(WaitTask);
};

TEST(WebPluginTest, TheVisitorSeesNoPlugInsAndIsReleasedOnTheUiThread) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  // The UI thread waits until our own reference is gone, so that the
  // framework's is the last.
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CefPostTask(TID_UI, new WaitTask(go));
  {
    CefRefPtr<CefWebPluginInfoVisitor> visitor = new CountingVisitor();
    CefVisitWebPluginInfo(visitor);
  }
  SetEvent(go);
  for (int i = 0; i < 100 && g_released_on_ui < 0; ++i)
    Sleep(20);
  EXPECT_EQ(1, g_released_on_ui.load());
  EXPECT_EQ(0, g_visits.load());
  CefVisitWebPluginInfo(nullptr);  // nothing to do, and no crash
  CloseHandle(go);
}

}  // namespace
}  // namespace enginetest
