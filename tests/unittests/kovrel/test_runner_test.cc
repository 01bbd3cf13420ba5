/*
 * Exercises RunCommand against a FakeBrowser that records loaded URLs, scripts, requests, zoom,
 * mute and frame-rate calls, and PromptQueryHandler's OnQuery with a fake callback that collects
 * successes. Each fixture holds a FakeMainMessageLoop for its whole life. The frame-rate test also
 * builds a MainContextImpl from a command line, so the handler has a configured default rate.
 */
#include "tests/kovrel/browser/test_runner.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "include/cef_request.h"
#include "tests/kovrel/browser/main_context_impl.h"
#include "tests/kovrel/browser/prompt_query_handler.h"
#include "tests/unittests/kovrel/client_handler_test_fakes.h"

namespace client {
namespace test_runner {
namespace {

using fakes::FakeBrowser;
using fakes::FakeMainMessageLoop;
using fakes::FakeQueryCallback;

class TestRunnerCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fresh browser for each test starts on a scheme page, with every recording empty.
    browser_ = new FakeBrowser(1, "kovrel://treesize.html");
  }

  FakeMainMessageLoop loop_;
  CefRefPtr<FakeBrowser> browser_;
};

TEST_F(TestRunnerCommandTest, HomeLoadsTheStartPageFromAnyPage) {
  // Starting from a data URL shows that Home does not depend on the current page.
  browser_->main_frame->url = "data:text/html;base64,PGh0bWw%2B";
  RunCommand(browser_.get(), kHome);
  EXPECT_EQ(std::vector<std::string>{"kovrel://index.html"},
            browser_->main_frame->loaded_urls);
}

TEST_F(TestRunnerCommandTest, DirectCommands) {
  // Zoom starts non-zero, so the reset to 0.0 is visible.
  browser_->calls.zoom = 1.5;
  RunCommand(browser_.get(), kZoomReset);
  EXPECT_EQ(0.0, browser_->calls.zoom);
  RunCommand(browser_.get(), kMuteAudio);
  RunCommand(browser_.get(), kUnmuteAudio);
  EXPECT_EQ((std::vector<bool>{true, false}), browser_->calls.muted);

  RunCommand(browser_.get(), kPopupWindow);
  ASSERT_EQ(1u, browser_->main_frame->scripts.size());
  // A find result of 0 means the single script begins with a window.open of an http URL.
  EXPECT_EQ(0u, browser_->main_frame->scripts[0].find("window.open('http"));
}

TEST_F(TestRunnerCommandTest, UnknownIdsAndNoBrowserDoNothing) {
  RunCommand(browser_.get(), 32699);
  RunCommand(browser_.get(), 32718);
  // Unlisted ids and a null browser must return without touching anything.
  RunCommand(nullptr, kHome);
  EXPECT_TRUE(browser_->main_frame->loaded_urls.empty());
  EXPECT_TRUE(browser_->main_frame->scripts.empty());
  EXPECT_TRUE(browser_->calls.muted.empty());
}

TEST_F(TestRunnerCommandTest, RequestCommandPostsToTheDumpPage) {
  // The current page is elsewhere on the test origin; the command still targets the dump page.
  browser_->main_frame->url = "http://tests/other";
  RunCommand(browser_.get(), kRequest);
  ASSERT_EQ(1u, browser_->main_frame->requests.size());
  CefRefPtr<CefRequest> request = browser_->main_frame->requests[0];
  // DescribeRequest renders the request that was built, which fixes its URL, method, header and
  // body.
  EXPECT_EQ(
      "URL: http://tests/request\nMethod: POST\nHeaders:"
      "\n\tX-My-Header: My Header Value\nPost Data:"
      "\n\tBytes: arg1=val1&arg2=val2",
      DescribeRequest(request));
}

class PromptQueryHandlerQueryTest : public testing::Test {
 protected:
  bool Query(const std::string& request,
             CefRefPtr<FakeQueryCallback> callback) {
    return handler_.OnQuery(browser_.get(), browser_->main_frame.get(), 1,
                            request, false, callback.get());
  }

  FakeMainMessageLoop loop_;
  PromptQueryHandler handler_;
  CefRefPtr<FakeBrowser> browser_ = new FakeBrowser(1, "kovrel://index.html");
};

TEST_F(PromptQueryHandlerQueryTest, FrameRateAnswers) {
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromString(
      "Kovrel.exe --off-screen-rendering-enabled --off-screen-frame-rate=45");
  // Must stay alive through the queries; it supplies 45, from --off-screen-frame-rate, as the
  // default rate.
  MainContextImpl context(command_line, true);

  CefRefPtr<FakeQueryCallback> callback = new FakeQueryCallback();
  EXPECT_TRUE(Query("Prompt.FPS:60", callback));
  // Not a positive number: the configured default comes back.
  EXPECT_TRUE(Query("Prompt.FPS:abc", callback));
  EXPECT_TRUE(Query("Prompt.FPS:-3", callback));
  // A cancelled prompt changes nothing.
  EXPECT_TRUE(Query("Prompt.FPS:null", callback));
  // Four successes but only three rates recorded, because the null answer sets no rate.
  EXPECT_EQ((std::vector<int>{60, 45, 45}), browser_->calls.frame_rates);
  EXPECT_EQ(4u, callback->successes.size());
}

TEST_F(PromptQueryHandlerQueryTest, OtherTypesAnswerAndOtherRequestsPass) {
  CefRefPtr<FakeQueryCallback> callback = new FakeQueryCallback();
  // No root window hosts the fake browser, so the scale has nowhere to go.
  EXPECT_TRUE(Query("Prompt.DSF:2.0", callback));
  EXPECT_TRUE(Query("Prompt.Other:1", callback));
  EXPECT_EQ(2u, callback->successes.size());
  // Without a colon, or with another prefix, the request is no prompt answer: OnQuery returns
  // false so other handlers can take it, and no success is sent.
  EXPECT_FALSE(Query("Prompt.FPS", callback));
  EXPECT_FALSE(Query("Kovrel.ParseFiles", callback));
  EXPECT_EQ(2u, callback->successes.size());
  EXPECT_TRUE(browser_->calls.frame_rates.empty());
}

}  // namespace
}  // namespace test_runner
}  // namespace client
