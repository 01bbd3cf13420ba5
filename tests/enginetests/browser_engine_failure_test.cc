// The browser process dying under a running framework.

#include <windows.h>

#include "engine/engine.h"
#include "engine_session.h"
#include "gtest/gtest.h"
#include "host_shell.h"

namespace enginetest {
namespace {

TEST(BrowserEngineFailureTest, BrowserDeathIsReportedAndNothingHangs) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/alive.html", "text/html", "<html><body>alive</body></html>");
  CefRefPtr<RecordingClient> client = new RecordingClient();
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client, "kovrel://test.page/alive.html");
  ASSERT_TRUE(browser);
  ASSERT_NE("", client->WaitFor("OnLoadingStateChange done"));

  // The browser process this framework started, found by its private
  // profile and ended by its id.
  const std::string profile = engine::Engine::Get()->process().profile_dir();
  ASSERT_FALSE(profile.empty());
  std::string killed =
      RunOnHost("pid=$(pgrep -o -f -- '--user-data-dir=" + profile +
                "'); [ -n \"$pid\" ] && kill -KILL \"$pid\" && echo killed");
  ASSERT_NE(std::string::npos, killed.find("killed")) << killed;

  EXPECT_NE("", client->WaitFor("OnRenderProcessTerminated"));
  // Calls on the dead browser return at once.
  DWORD start = GetTickCount();
  browser->GetMainFrame()->LoadURL("kovrel://test.page/alive.html");
  browser->GetMainFrame()->ExecuteJavaScript("1", "", 0);
  browser->GetHost()->CloseBrowser(true);
  EXPECT_LT(GetTickCount() - start, 2000u);

  // Shutting down still works and leaves nothing behind.
  start = GetTickCount();
  StopFramework();
  EXPECT_LT(GetTickCount() - start, 20000u);
  EXPECT_FALSE(HostPathExists(profile));
}

}  // namespace
}  // namespace enginetest
