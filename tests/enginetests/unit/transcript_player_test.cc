/*
 * Tests the transcript player by driving a Replay through a real DevToolsConnection built on its
 * transport. Each test parses an inline transcript, sends commands through the connection and
 * checks the answers, the order in which events reach handlers, and the text of the replay's
 * failures. Sends and their answers run over the connection's own threads, so tests wait on
 * futures, synchronous sends or WaitUntilPlayed rather than on fixed order.
 */
#include "transcript_player.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "devtools/devtools_connection.h"
#include "gtest/gtest.h"

namespace enginetest {
namespace {

using devtools::CommandResult;
using devtools::DevToolsConnection;
using devtools::Json;

// Uses EXPECT rather than ASSERT because it returns a value; callers ASSERT on the result.
std::shared_ptr<Replay> Parsed(const std::string& text) {
  std::string error;
  std::shared_ptr<Replay> replay = Replay::Parse(text, &error);
  EXPECT_TRUE(replay) << error;
  return replay;
}

// Start lets the connection begin reading from the replay.
std::unique_ptr<DevToolsConnection> Connect(std::shared_ptr<Replay> replay) {
  auto connection =
      std::make_unique<DevToolsConnection>(replay->NewTransport());
  connection->Start();
  return connection;
}

// Trace: S1's Runtime.evaluate matches id 7 (n 3), then the two browser-level ones match ids 5 (n
// 1) and 8 (n 2) in recorded order. All recorded answers come after the four commands, so none
// goes out until all four are sent.
TEST(TranscriptPlayerTest, AnswersMatchByMethodAndOrderWhateverTheIds) {
  std::shared_ptr<Replay> replay = Parsed(
      R"({"send":{"id":5,"method":"Runtime.evaluate","params":{"expression":"1"}}}
{"send":{"id":6,"method":"Target.createTarget"}}
{"send":{"id":7,"method":"Runtime.evaluate","sessionId":"S1"}}
{"send":{"id":8,"method":"Runtime.evaluate"}}
{"recv":{"id":6,"result":{"targetId":"T"}}}
{"recv":{"id":8,"result":{"n":2}}}
{"recv":{"id":7,"result":{"n":3},"sessionId":"S1"}}
{"recv":{"id":5,"result":{"n":1}}}
)");
  ASSERT_TRUE(replay);
  std::unique_ptr<DevToolsConnection> connection = Connect(replay);
  // Another order than the recording's, and other ids.
  std::vector<std::future<CommandResult>> answers;
  // The promise is shared so the callback stays copyable and can still set the value.
  auto send = [&](const std::string& method, const std::string& session) {
    auto promise = std::make_shared<std::promise<CommandResult>>();
    answers.push_back(promise->get_future());
    connection->SendCommand(
        method, Json::object(), session,
        [promise](const CommandResult& r) { promise->set_value(r); });
  };
  send("Runtime.evaluate", "S1");
  send("Target.createTarget", "");
  send("Runtime.evaluate", "");
  send("Runtime.evaluate", "");
  for (auto& answer : answers) {
    ASSERT_EQ(std::future_status::ready,
              answer.wait_for(std::chrono::seconds(10)))
        << replay->Describe();
  }
  EXPECT_EQ(3, answers[0].get().result.value("n", 0));  // the session's own
  EXPECT_EQ("T", answers[1].get().result.value("targetId", ""));
  EXPECT_EQ(1, answers[2].get().result.value("n", 0));  // first recorded
  EXPECT_EQ(2, answers[3].get().result.value("n", 0));
  EXPECT_TRUE(replay->WaitUntilPlayed(5000)) << replay->Describe();
  EXPECT_TRUE(replay->Failures().empty());
}

// Target.targetCreated comes before any command and goes out at once; Page.loadEventFired waits
// behind the recorded Page.enable.
TEST(TranscriptPlayerTest, AnEventWaitsForTheCommandsRecordedBeforeIt) {
  std::shared_ptr<Replay> replay = Parsed(
      R"({"recv":{"method":"Target.targetCreated","params":{"n":1}}}
{"send":{"id":1,"method":"Page.enable","sessionId":"S"}}
{"recv":{"method":"Page.loadEventFired","params":{"n":2},"sessionId":"S"}}
{"recv":{"id":1,"result":{},"sessionId":"S"}}
)");
  ASSERT_TRUE(replay);
  std::mutex mutex;
  std::vector<std::string> seen;
  auto connection =
      std::make_unique<DevToolsConnection>(replay->NewTransport());
  connection->AddEventHandler(
      "", "", [&](const std::string& method, const Json&, const std::string&) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(method);
      });
  connection->Start();
  // Only the event recorded before any command can come now.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(std::vector<std::string>{"Target.targetCreated"}, seen);
  }
  // Sending Page.enable frees the event and then its answer, which is recorded after it, so the
  // event reaches the connection first.
  CommandResult answer =
      connection->SendCommandSync("Page.enable", Json::object(), "S", 10000);
  EXPECT_TRUE(answer.ok) << answer.error_message;
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(
      (std::vector<std::string>{"Target.targetCreated", "Page.loadEventFired"}),
      seen);
}

// The first Page.enable uses up the recorded one, so the second and the Page.reload to S9 find
// nothing left; both get an error answer, not a timeout, and each is reported once.
TEST(TranscriptPlayerTest,
     AnUnexpectedCommandIsAnsweredWithAnErrorAndReported) {
  std::shared_ptr<Replay> replay = Parsed(
      R"({"send":{"id":1,"method":"Page.enable"}}
{"recv":{"id":1,"result":{}}}
)");
  ASSERT_TRUE(replay);
  std::unique_ptr<DevToolsConnection> connection = Connect(replay);
  EXPECT_TRUE(
      connection->SendCommandSync("Page.enable", Json::object(), "", 5000).ok);
  CommandResult second =
      connection->SendCommandSync("Page.enable", Json::object(), "", 5000);
  CommandResult other = connection->SendCommandSync(
      "Page.reload", {{"ignoreCache", true}}, "S9", 5000);
  EXPECT_FALSE(second.ok);
  EXPECT_FALSE(other.ok);
  EXPECT_NE(CommandResult::kTimeout, other.error_code);
  std::vector<std::string> failures = replay->Failures();
  ASSERT_EQ(2u, failures.size());
  EXPECT_NE(std::string::npos,
            failures[0].find("unexpected command Page.enable to the browser"))
      << failures[0];
  EXPECT_NE(std::string::npos,
            failures[1].find("unexpected command Page.reload to session S9"))
      << failures[1];
  EXPECT_NE(std::string::npos, failures[1].find("ignoreCache")) << failures[1];
}

// job-2 is answered in the recording, so only a command about job-1 is refused without a failure;
// a second job-2 answer and a job-9 one find no recorded command and are reported.
TEST(TranscriptPlayerTest,
     AnAnswerToARequestTheRecordingLeftOpenIsRefusedButNotAFault) {
  std::shared_ptr<Replay> replay = Parsed(
      R"({"recv":{"method":"Fetch.requestPaused","params":{"requestId":"job-1"},"sessionId":"S"}}
{"recv":{"method":"Fetch.requestPaused","params":{"requestId":"job-2"},"sessionId":"S"}}
{"send":{"id":1,"method":"Fetch.continueRequest","params":{"requestId":"job-2"},"sessionId":"S"}}
{"recv":{"id":1,"result":{},"sessionId":"S"}}
)");
  ASSERT_TRUE(replay);
  std::unique_ptr<DevToolsConnection> connection = Connect(replay);
  EXPECT_TRUE(connection
                  ->SendCommandSync("Fetch.continueRequest",
                                    {{"requestId", "job-2"}}, "S", 5000)
                  .ok);
  // job-1: the recording's page went before it was answered.
  CommandResult late = connection->SendCommandSync(
      "Fetch.failRequest", {{"requestId", "job-1"}, {"errorReason", "Aborted"}},
      "S", 5000);
  EXPECT_FALSE(late.ok);
  EXPECT_NE(CommandResult::kTimeout, late.error_code);
  EXPECT_TRUE(replay->Failures().empty());
  // job-2 was answered once; a second answer, and one to a request never
  // paused, are faults.
  EXPECT_FALSE(connection
                   ->SendCommandSync("Fetch.continueRequest",
                                     {{"requestId", "job-2"}}, "S", 5000)
                   .ok);
  EXPECT_FALSE(connection
                   ->SendCommandSync("Fetch.continueRequest",
                                     {{"requestId", "job-9"}}, "S", 5000)
                   .ok);
  std::vector<std::string> failures = replay->Failures();
  ASSERT_EQ(2u, failures.size());
  EXPECT_NE(std::string::npos, failures[0].find("job-2")) << failures[0];
  EXPECT_NE(std::string::npos, failures[1].find("job-9")) << failures[1];
}

TEST(TranscriptPlayerTest, CheckedMethodsMustCarryTheRecordedParameters) {
  std::shared_ptr<Replay> replay = Parsed(
      R"({"send":{"id":1,"method":"Page.handleJavaScriptDialog","params":{"accept":false}}}
{"recv":{"id":1,"result":{}}}
{"send":{"id":2,"method":"Page.handleJavaScriptDialog","params":{"accept":true}}}
{"recv":{"id":2,"result":{}}}
{"send":{"id":3,"method":"Page.enable","params":{"x":1}}}
{"recv":{"id":3,"result":{}}}
)");
  ASSERT_TRUE(replay);
  replay->set_checked_methods({"Page.handleJavaScriptDialog"});
  std::unique_ptr<DevToolsConnection> connection = Connect(replay);
  EXPECT_TRUE(connection
                  ->SendCommandSync("Page.handleJavaScriptDialog",
                                    {{"accept", false}}, "", 5000)
                  .ok);
  EXPECT_TRUE(connection
                  ->SendCommandSync("Page.handleJavaScriptDialog",
                                    {{"accept", false}}, "", 5000)
                  .ok);
  // Not checked: other parameters pass.
  EXPECT_TRUE(
      connection->SendCommandSync("Page.enable", {{"x", 2}}, "", 5000).ok);
  std::vector<std::string> failures = replay->Failures();
  ASSERT_EQ(1u, failures.size());
  EXPECT_NE(std::string::npos,
            failures[0].find("sent {\"accept\":false} where the transcript "
                             "(line 3) has {\"accept\":true}"))
      << failures[0];
}

// With a 200 ms stall the replay reports Page.enable as never sent, drops its recorded answer and
// still delivers the event after it.
TEST(TranscriptPlayerTest, ACommandNeverSentIsReportedAndThePlayGoesOn) {
  std::shared_ptr<Replay> replay = Parsed(
      R"({"send":{"id":1,"method":"Page.enable"}}
{"recv":{"id":1,"result":{}}}
{"recv":{"method":"Page.frameNavigated","params":{}}}
)");
  ASSERT_TRUE(replay);
  replay->set_stall_timeout_ms(200);
  std::atomic<int> events{0};
  std::unique_ptr<DevToolsConnection> connection = Connect(replay);
  connection->AddEventHandler(
      "Page.frameNavigated", "",
      [&](const std::string&, const Json&, const std::string&) { ++events; });
  EXPECT_TRUE(replay->WaitUntilPlayed(5000)) << replay->Describe();
  // The play ends when the event is handed to the connection; its handler
  // runs on the connection's own thread a moment later.
  for (int i = 0; i < 500 && events.load() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(1, events.load());
  std::vector<std::string> failures = replay->Failures();
  ASSERT_EQ(1u, failures.size());
  EXPECT_NE(std::string::npos,
            failures[0].find("never sent Page.enable to the browser "
                             "(transcript line 1)"))
      << failures[0];
}

// An empty transcript with Finish called answers Browser.close with an empty result; Stop closes
// the transport, which closes the replay.
TEST(TranscriptPlayerTest, AfterTheStoryEveryCommandIsAnsweredEmpty) {
  std::shared_ptr<Replay> replay = Parsed("");
  ASSERT_TRUE(replay);
  replay->Finish();
  std::unique_ptr<DevToolsConnection> connection = Connect(replay);
  CommandResult closed =
      connection->SendCommandSync("Browser.close", Json::object(), "", 5000);
  EXPECT_TRUE(closed.ok) << closed.error_message;
  EXPECT_TRUE(replay->Failures().empty());
  connection->Stop();
  EXPECT_FALSE(replay->is_open());
}

// Each case's error names the line or the rule broken: bad JSON, a wrong key, a command without an
// id, an answer with no sent command, a message with neither id nor method, and a value that is no
// object.
TEST(TranscriptPlayerTest, MalformedTranscriptsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"send\":{\"id\":1,\"method\":\"A.b\"}}\nnot json\n", "line 2"},
      {"{\"sent\":{\"id\":1,\"method\":\"A.b\"}}\n", "line 1 is neither"},
      {"{\"send\":{\"method\":\"A.b\"}}\n", "needs an id"},
      {"{\"recv\":{\"id\":4,\"result\":{}}}\n", "never sent"},
      {"{\"recv\":{\"params\":{}}}\n", "neither an answer nor an event"},
      {"{\"recv\":7}\n", "no message object"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Replay::Parse(c.text, &error)) << c.text;
    EXPECT_NE(std::string::npos, error.find(c.error)) << error;
  }
}

}  // namespace
}  // namespace enginetest
