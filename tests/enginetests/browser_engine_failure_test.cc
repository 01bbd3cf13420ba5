// The browser process dying under a running framework: it is started again
// and every browser gets its page back, in the same window, after its
// client heard of the loss as of a crashed renderer.

#include <windows.h>

#include <algorithm>

#include "engine/browser/browser_impl.h"
#include "engine/engine.h"
#include "engine_session.h"
#include "gtest/gtest.h"
#include "host_shell.h"

namespace enginetest {
namespace {

// Under a loaded machine the new browser process takes a while to start.
const int kBackWithinMs = 60000;

// A client whose crash handling may choose the next page itself, as the
// application's does.
class CrashHandlingClient : public RecordingClient {
 public:
  explicit CrashHandlingClient(const std::string& crash_url)
      : crash_url_(crash_url) {}
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                 TerminationStatus status) override {
    RecordingClient::OnRenderProcessTerminated(browser, status);
    // What the client reads here is the page that was lost.
    Record("lost page " + browser->GetMainFrame()->GetURL().ToString());
    if (!crash_url_.empty())
      browser->GetMainFrame()->LoadURL(crash_url_);
  }

 private:
  const std::string crash_url_;
};

// Ends the browser process this framework started, found by its private
// profile, by its id; returns that profile.
std::string KillBrowserProcess() {
  const std::string profile = engine::Engine::Get()->process().profile_dir();
  EXPECT_FALSE(profile.empty());
  std::string killed =
      RunOnHost("pid=$(pgrep -o -f -- '--user-data-dir=" + profile +
                "'); [ -n \"$pid\" ] && kill -KILL \"$pid\" && echo killed");
  EXPECT_NE(std::string::npos, killed.find("killed")) << killed;
  return profile;
}

size_t IndexOf(const std::vector<std::string>& lines,
               const std::string& prefix) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].compare(0, prefix.size(), prefix) == 0)
      return i;
  }
  return lines.size();
}

int PaintedFrames(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<engine::BrowserImpl> impl =
      engine::Engine::Get()->FindBrowser(browser->GetIdentifier());
  return impl ? impl->painted_frames() : 0;
}

struct LossCase {
  const char* name;
  // Where the client's crash handling goes; empty: nowhere.
  const char* crash_url;
  // The title the page shown again has.
  const char* title_after;
};

class BrowserEngineFailureTest : public ::testing::TestWithParam<LossCase> {};

TEST_P(BrowserEngineFailureTest, TheBrowserComesBackWithAPageInTheSameWindow) {
  const LossCase& c = GetParam();
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/alive.html", "text/html",
              "<html><head><title>before</title></head><body>alive</body>"
              "</html>");
  SetTestPage("/elsewhere.html", "text/html",
              "<html><head><title>elsewhere</title></head><body>elsewhere"
              "</body></html>");
  HWND parent = CreateParentWindow(640, 480);
  CefWindowInfo info;
  info.SetAsChild(parent, {0, 0, 640, 480});
  CefRefPtr<CrashHandlingClient> client = new CrashHandlingClient(c.crash_url);
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client, "kovrel://test.page/alive.html", &info);
  ASSERT_TRUE(browser);
  ASSERT_NE("", client->WaitFor("OnTitleChange before"));
  const int id = browser->GetIdentifier();
  const CefWindowHandle window = browser->GetHost()->GetWindowHandle();
  ASSERT_NE(nullptr, window);

  // The page the browser shows again tells itself apart by its title.
  SetTestPage("/alive.html", "text/html",
              "<html><head><title>again</title></head><body>alive again"
              "</body></html>");
  const std::string lost_profile = KillBrowserProcess();
  const DWORD killed_at = GetTickCount();

  ASSERT_NE("", client->WaitFor("OnRenderProcessTerminated", kBackWithinMs));
  ASSERT_NE("", client->WaitFor(std::string("OnTitleChange ") + c.title_after,
                                kBackWithinMs))
      << testing::PrintToString(client->Lines());
  const DWORD back_ms = GetTickCount() - killed_at;
  printf("[%s] the page was back %lu ms after the browser process died\n",
         c.name, back_ms);

  // The client heard of the loss first, with the lost page's address.
  std::vector<std::string> lines = client->Lines();
  const size_t terminated = IndexOf(lines, "OnRenderProcessTerminated");
  EXPECT_LT(terminated,
            IndexOf(lines, std::string("OnTitleChange ") + c.title_after));
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                   "lost page kovrel://test.page/alive.html"));
  // The same browser, the same window, no second creation.
  EXPECT_EQ(
      1, std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("OnAfterCreated") != std::string::npos;
      }));
  EXPECT_EQ(id, client->browser()->GetIdentifier());
  EXPECT_EQ(window, browser->GetHost()->GetWindowHandle());
  EXPECT_TRUE(IsWindow(window));
  // The page can be driven and its window paints it. The address the
  // client chose is asked for twice (see Reattach), so the first document
  // may still give way to the second.
  std::string title;
  for (int i = 0; i < 50 && title != c.title_after; ++i) {
    title = Evaluate(browser, "document.title");
    if (title != c.title_after)
      Sleep(200);
  }
  EXPECT_EQ(c.title_after, title);
  const int painted = PaintedFrames(browser);
  Evaluate(browser, "document.body.style.background = 'rgb(0, 90, 200)', 'x'");
  for (int i = 0; i < 100 && PaintedFrames(browser) == painted; ++i)
    Sleep(100);
  EXPECT_GT(PaintedFrames(browser), painted);

  // A new browser process with a profile of its own; the lost one's
  // temporary profile is gone.
  ASSERT_TRUE(engine::Engine::Get());
  EXPECT_NE(lost_profile, engine::Engine::Get()->process().profile_dir());
  EXPECT_FALSE(HostPathExists(lost_profile));

  CloseTestBrowser(client);
  OnUi<bool>([parent] { return DestroyWindow(parent) != 0; });
}

INSTANTIATE_TEST_SUITE_P(
    ClientChoice,
    BrowserEngineFailureTest,
    ::testing::Values(LossCase{"last page", "", "again"},
                      LossCase{"client's page",
                               "kovrel://test.page/elsewhere.html",
                               "elsewhere"}),
    [](const ::testing::TestParamInfo<LossCase>& info) {
      return std::string(info.param.crash_url[0] ? "ClientsPage" : "LastPage");
    });

TEST(BrowserEngineStopTest, StoppingRightAfterTheLossNeitherHangsNorLeaks) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/alive.html", "text/html", "<html><body>alive</body></html>");
  CefRefPtr<RecordingClient> client = new RecordingClient();
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client, "kovrel://test.page/alive.html");
  ASSERT_TRUE(browser);
  ASSERT_NE("", client->WaitFor("OnLoadingStateChange done"));

  const std::string profile = KillBrowserProcess();
  EXPECT_NE("", client->WaitFor("OnRenderProcessTerminated"));
  // Calls on the browser while its page is gone return at once.
  DWORD start = GetTickCount();
  browser->GetMainFrame()->ExecuteJavaScript("1", "", 0);
  browser->GetHost()->CloseBrowser(true);
  EXPECT_LT(GetTickCount() - start, 2000u);

  // Shutting down while the browser process is being started again still
  // works and leaves nothing behind.
  start = GetTickCount();
  StopFramework();
  EXPECT_LT(GetTickCount() - start, 45000u);
  EXPECT_FALSE(HostPathExists(profile));
  // Nor does a browser process that the restart may have started.
  const std::string last = engine::Engine::Instance()->process().profile_dir();
  EXPECT_EQ("", ProcessesMentioning("--user-data-dir=" + last));
  EXPECT_FALSE(HostPathExists(last));
}

}  // namespace
}  // namespace enginetest
