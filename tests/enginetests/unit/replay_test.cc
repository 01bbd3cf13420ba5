// The engine driven by recorded conversations with the browser: the
// callbacks a client sees, their order and their thread, without a browser.
// The transcripts come from recording/record_transcripts.cc, which runs the
// same scenarios against the real browser.

#include <algorithm>

#include "engine/engine.h"
#include "engine_session.h"
#include "gtest/gtest.h"
#include "replay_scenarios.h"
#include "transcript_player.h"
#include "transcripts.h"

namespace enginetest {
namespace {

// |ran| is whether the scenario reached its end; |off_ui_thread| lists callbacks recorded off the
// UI thread; |failures| come from the replay.
struct ReplayRun {
  bool ran = false;
  std::vector<std::string> lines;
  std::vector<std::string> off_ui_thread;
  std::vector<std::string> failures;
};

// Puts each line on its own indented row, for failure messages.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += "\n  " + line;
  return text;
}

// Plays transcripts/|name|.jsonl under the scenario of that name, from the
// framework's start to the closing of its last browser.
ReplayRun Play(const std::string& name) {
  ReplayRun run;
  auto transcript = Transcripts().find(name);
  const Scenario* scenario = FindScenario(name);
  // A transcript and a scenario must both exist under the same name.
  if (transcript == Transcripts().end() || !scenario) {
    ADD_FAILURE() << "no transcript or scenario named " << name;
    return run;
  }
  std::string error;
  std::shared_ptr<Replay> replay = Replay::Parse(transcript->second, &error);
  if (!replay) {
    ADD_FAILURE() << name << ".jsonl: " << error;
    return run;
  }
  // Only the commands listed here are the ones the replay is told to check.
  replay->set_checked_methods({"Page.navigate", "Page.handleJavaScriptDialog",
                               "Target.attachToTarget"});
  // The engine gets its transport from the replay before the framework starts. The factory is
  // reset on every exit path so later code does not keep the replay.
  engine::Engine::SetTransportFactoryForTesting(
      [replay] { return replay->NewTransport(); });
  if (!EnsureFrameworkRunning()) {
    engine::Engine::SetTransportFactoryForTesting(nullptr);
    ADD_FAILURE() << "the framework did not start over the transcript: "
                  << replay->Describe() << Joined(replay->Failures());
    return run;
  }
  ServeScenarioPages();
  CefRefPtr<ScenarioClient> client = new ScenarioClient();
  run.ran = scenario->run(client, &error);
  EXPECT_TRUE(run.ran) << name << ": " << error << "; " << replay->Describe()
                       << Joined(client->Lines());
  // After the scenario, waits up to 20 s for the whole transcript to be played before finishing it
  // and stopping the framework.
  EXPECT_TRUE(replay->WaitUntilPlayed(20000)) << replay->Describe();
  replay->Finish();
  StopFramework();
  engine::Engine::SetTransportFactoryForTesting(nullptr);
  // Results are taken after the framework stops, so callbacks fired during shutdown are included.
  run.lines = client->Lines();
  run.off_ui_thread = client->OffUiThread();
  run.failures = replay->Failures();
  EXPECT_TRUE(run.failures.empty()) << Joined(run.failures);
  EXPECT_TRUE(run.off_ui_thread.empty())
      << "callbacks off the UI thread:" << Joined(run.off_ui_thread);
  return run;
}

// True when |expected| appear in |lines| in this order (others may come
// between them).
::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                   const std::vector<std::string>& expected) {
  // |at| is just past the previous match, so each search starts there and repeated expectations
  // need separate occurrences. For example, lines {A, B, A} match {A, A} at 0 and then at 2.
  size_t at = 0;
  for (const std::string& want : expected) {
    auto it = std::find(lines.begin() + at, lines.end(), want);
    if (it == lines.end()) {
      return ::testing::AssertionFailure()
             << "\"" << want
             << "\" missing or out of order in:" << Joined(lines);
    }
    at = static_cast<size_t>(it - lines.begin()) + 1;
  }
  return ::testing::AssertionSuccess();
}

// Counts lines starting with |prefix|; "1 OnAfterCreated" would also count "1 OnAfterCreated
// popup".
int Count(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.compare(0, prefix.size(), prefix) == 0;
      }));
}

TEST(ReplayTest, ANewPageIsCreatedLoadedAndClosedWithCallbacksInOrder) {
  ReplayRun run = Play("load");
  ASSERT_TRUE(run.ran);
  const std::string url = "kovrel://replay.test/load.html";
  EXPECT_TRUE(InOrder(
      run.lines, {"1 OnAfterCreated", "1 OnLoadingStateChange loading",
                  "1 OnLoadStart main " + url, "1 OnLoadEnd main 200 " + url,
                  "1 OnLoadingStateChange done", "1 OnBeforeClose"}));
  EXPECT_TRUE(InOrder(run.lines, {"1 OnAddressChange main " + url,
                                  "1 OnLoadEnd main 200 " + url}));
  EXPECT_TRUE(InOrder(
      run.lines, {"1 OnLoadStart main " + url, "1 OnTitleChange Replay load",
                  "1 OnLoadingStateChange done"}));
  EXPECT_EQ(1, Count(run.lines, "1 OnAfterCreated"));
  // A single main-frame load completes, with no load error.
  EXPECT_EQ(1, Count(run.lines, "1 OnLoadEnd"));
  EXPECT_EQ(0, Count(run.lines, "1 OnLoadError"));
  // The mapped origin never reaches the application.
  for (const std::string& line : run.lines)
    EXPECT_EQ(std::string::npos, line.find(".invalid")) << line;
}

TEST(ReplayTest, TitleChangesOfThePageAreReportedOnceEach) {
  ReplayRun run = Play("title");
  ASSERT_TRUE(run.ran);
  EXPECT_TRUE(
      InOrder(run.lines, {"1 OnTitleChange First title",
                          "1 OnTitleChange Second title", "1 OnBeforeClose"}));
  // Each title is reported exactly once, not repeated.
  EXPECT_EQ(1, Count(run.lines, "1 OnTitleChange First title"));
  EXPECT_EQ(1, Count(run.lines, "1 OnTitleChange Second title"));
}

TEST(ReplayTest, ConsoleMessagesKeepTheirLevelTextSourceAndOrder) {
  ReplayRun run = Play("console");
  ASSERT_TRUE(run.ran);
  const std::string at = " @kovrel://replay.test/console.html:";
  EXPECT_TRUE(InOrder(run.lines,
                      {"1 OnConsoleMessage 2 hello from the page 42" + at + "3",
                       "1 OnConsoleMessage 2 for your information" + at + "4",
                       "1 OnConsoleMessage 3 careful" + at + "5",
                       "1 OnConsoleMessage 1 details" + at + "6",
                       "1 OnConsoleMessage 4 broken" + at + "7"}));
  // Exactly five, one per console call on the page.
  EXPECT_EQ(5, Count(run.lines, "1 OnConsoleMessage"));
}

TEST(ReplayTest, DialogsReachTheHandlerAndItsAnswersReachThePage) {
  ReplayRun run = Play("dialog");
  ASSERT_TRUE(run.ran);
  const std::string origin = "kovrel://replay.test/dialog.html";
  EXPECT_TRUE(
      InOrder(run.lines,
              {"1 OnJSDialog alert Hello there from " + origin,
               "1 OnJSDialog confirm Go on? from " + origin,
               "1 OnConsoleMessage 2 confirm said false @" + origin + ":5"}));
  // One for the alert and one for the confirm.
  EXPECT_EQ(2, Count(run.lines, "1 OnJSDialog"));
}

TEST(ReplayTest, AWindowOpenedByThePageBecomesAPopupBrowser) {
  ReplayRun run = Play("popup");
  ASSERT_TRUE(run.ran);
  EXPECT_TRUE(InOrder(
      run.lines,
      {"1 OnLoadingStateChange done",
       "1 OnBeforePopup kovrel://replay.test/child.html child",
       "2 OnAfterCreated popup", "2 OnBeforeClose", "1 OnBeforeClose"}));
  EXPECT_EQ(1, Count(run.lines, "1 OnBeforePopup"));
  // The popup browser itself never opens one.
  EXPECT_EQ(0, Count(run.lines, "2 OnBeforePopup"));
}

}  // namespace
}  // namespace enginetest
