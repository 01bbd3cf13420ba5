// Back and Forward as the client hears them: the loading state it is told
// must end up matching the history, however quickly a page loads.

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"

namespace enginetest {
namespace {

// Keeps the newest Back/Forward state the client was told.
class HistoryClient : public RecordingClient {
 public:
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser,
                            bool is_loading,
                            bool can_go_back,
                            bool can_go_forward) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      heard_ = std::string(can_go_back ? "back" : "-") + " " +
               (can_go_forward ? "forward" : "-");
    }
    RecordingClient::OnLoadingStateChange(browser, is_loading, can_go_back,
                                          can_go_forward);
  }

  std::string heard() {
    std::lock_guard<std::mutex> lock(mutex_);
    return heard_;
  }

  // Waits up to five seconds for the client to have heard |wanted|.
  std::string WaitToHear(const std::string& wanted) {
    std::string now = heard();
    for (int i = 0; i < 50 && now != wanted; ++i) {
      Sleep(100);
      now = heard();
    }
    return now;
  }

 private:
  std::mutex mutex_;
  std::string heard_;
};

std::string Title(CefRefPtr<CefBrowser> browser) {
  return Evaluate(browser, "document.title");
}

TEST(HistoryTest, BackAndForwardStatesFollowQuickLoads) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  // data: pages load from memory, often before their history is read.
  const std::string first = "data:text/html,<title>First</title>";
  const std::string second = "data:text/html,<title>Second</title>";
  CefRefPtr<HistoryClient> client = new HistoryClient();
  CefRefPtr<CefBrowser> browser = CreateTestBrowser(client, first);
  ASSERT_TRUE(browser);
  ASSERT_NE("", client->WaitFor("OnLoadingStateChange done"));
  // The blank page a browser starts on is not in its history; the state
  // must stay so once the history has been read.
  Sleep(1000);
  EXPECT_EQ("- -", client->heard());
  EXPECT_FALSE(browser->CanGoBack());

  struct Step {
    const char* what;
    std::function<void()> act;
    const char* title;
    const char* heard;
  };
  const Step steps[] = {
      {"load the second page",
       [&] { browser->GetMainFrame()->LoadURL(second); }, "Second",
       "back -"},
      {"Back", [&] { browser->GoBack(); }, "First", "- forward"},
      {"Forward", [&] { browser->GoForward(); }, "Second", "back -"},
      {"Back again", [&] { browser->GoBack(); }, "First", "- forward"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    std::string title;
    for (int i = 0; i < 50 && title != step.title; ++i) {
      Sleep(100);
      title = Title(browser);
    }
    ASSERT_EQ(step.title, title);
    EXPECT_EQ(step.heard, client->WaitToHear(step.heard));
    EXPECT_EQ(std::string(step.heard).find("back") == 0, browser->CanGoBack());
    EXPECT_EQ(std::string(step.heard).find("forward") != std::string::npos,
              browser->CanGoForward());
  }
  CloseTestBrowser(client);
}

}  // namespace
}  // namespace enginetest
