// Find in page against a real document: counts, the active match moving
// forward and back, case, and text that looks like script.

#include <mutex>
#include <string>
#include <vector>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_find_handler.h"

namespace enginetest {
namespace {

// Logs each find result as "OnFindResult <id> <count> <active>" plus rect or norect and final, so
// a test can wait for the exact finished state of one search.
class FindClient : public RecordingClient, public CefFindHandler {
 public:
  CefRefPtr<CefFindHandler> GetFindHandler() override { return this; }
  void OnFindResult(CefRefPtr<CefBrowser> browser,
                    int identifier,
                    int count,
                    const CefRect& selectionRect,
                    int activeMatchOrdinal,
                    bool finalUpdate) override {
    // The selection rectangle counts as present only when its width is positive.
    Record("OnFindResult " + std::to_string(identifier) + " " +
           std::to_string(count) + " " + std::to_string(activeMatchOrdinal) +
           (selectionRect.width > 0 ? " rect" : " norect") +
           (finalUpdate ? " final" : ""));
  }
};

TEST(FindInPageTest, CountsAndStepsThroughMatches) {
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/find.html", "text/html",
              "<html><body><p>apple banana Apple</p><p>apple \"');x</p>"
              "</body></html>");
  CefRefPtr<FindClient> client = new FindClient();
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client.get(), "kovrel://test.page/find.html");
  ASSERT_TRUE(browser);
  // Waiting for loading to finish makes the searches run on the whole document.
  ASSERT_NE("", client->WaitFor("OnLoadingStateChange done"));
  CefRefPtr<CefBrowserHost> host = browser->GetHost();

  // Case-insensitive "apple" matches apple, Apple and apple, so the count is 3 with the first
  // active.
  host->Find(1, "apple", true, false, false);
  EXPECT_NE("", client->WaitFor("OnFindResult 1 3 1 rect final"));
  // findNext moves forward from match 1 to match 2.
  host->Find(2, "apple", true, false, true);
  EXPECT_NE("", client->WaitFor("OnFindResult 2 3 2 rect final"));
  // Backward from match 2 lands on match 1.
  host->Find(3, "apple", false, false, true);
  EXPECT_NE("", client->WaitFor("OnFindResult 3 3 1 rect final"));
  // With matchCase only the capitalised "Apple" counts.
  host->Find(4, "Apple", true, true, false);
  EXPECT_NE("", client->WaitFor("OnFindResult 4 1 1 rect final"));
  // Quotes and a semicolon are matched as plain page text.
  host->Find(5, "\"');x", true, false, false);
  EXPECT_NE("", client->WaitFor("OnFindResult 5 1 1 rect final"));
  host->Find(6, "cherry", true, false, false);
  EXPECT_NE("", client->WaitFor("OnFindResult 6 0 0 norect final"));
  host->StopFinding(true);
  // StopFinding(true) clears the selection, so the page's selection string is empty.
  EXPECT_EQ("", Evaluate(browser, "String(getSelection())"));
  CloseTestBrowser(client.get());
}

}  // namespace
}  // namespace enginetest
