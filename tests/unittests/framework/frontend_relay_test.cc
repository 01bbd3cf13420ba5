// The DevTools front end's relay over a fake channel: its commands go to its
// own session with their ids kept, answers and errors come back under those
// ids, events of its session and of the sessions it attached reach it (and
// nothing else does), sessions it does not own are refused, and nothing
// flows once it is closed.

#include <string>
#include <vector>

#include "cdp/frontend_relay.h"
#include "fake_raw_channel.h"
#include "gtest/gtest.h"

namespace {

using devtools::CommandResult;
using devtools::Json;

using FakeChannel = testing_fakes::FakeRawChannel;

CommandResult Ok(const Json& result) {
  CommandResult r;
  r.ok = true;
  r.result = result;
  return r;
}

struct FrontendRelayTest : ::testing::Test {
  FrontendRelayTest()
      : relay(&channel, [this](const std::string& text) {
          received.push_back(Json::parse(text));
        }) {}

  FakeChannel channel;
  std::vector<Json> received;
  cdp::FrontendRelay relay;
};

TEST_F(FrontendRelayTest, CommandsWaitForTheSessionAndKeepTheirOrder) {
  relay.FromFrontend(R"({"id":1,"method":"Runtime.enable"})");
  relay.FromFrontend(
      R"({"id":2,"method":"DOM.getDocument","params":{"depth":-1}})");
  EXPECT_TRUE(channel.sent.empty());

  relay.Start("S");
  relay.FromFrontend(R"({"id":3,"method":"Page.enable"})");
  ASSERT_EQ(3u, channel.sent.size());
  EXPECT_EQ("Runtime.enable", channel.sent[0].method);
  EXPECT_EQ("DOM.getDocument", channel.sent[1].method);
  EXPECT_EQ(Json({{"depth", -1}}), channel.sent[1].params);
  EXPECT_EQ("Page.enable", channel.sent[2].method);
  for (const auto& sent : channel.sent)
    EXPECT_EQ("S", sent.session_id);
  EXPECT_EQ("S", relay.session_id());
}

TEST_F(FrontendRelayTest, AnswersAndErrorsCarryTheFrontEndsIds) {
  relay.Start("S");
  relay.FromFrontend(R"({"id":41,"method":"Runtime.evaluate"})");
  relay.FromFrontend(R"({"id":42,"method":"Nope.nothing"})");
  ASSERT_EQ(2u, channel.sent.size());
  // Answered out of order, as the browser may.
  CommandResult failed;
  failed.error_code = -32601;
  failed.error_message = "'Nope.nothing' wasn't found";
  channel.sent[1].callback(failed);
  channel.sent[0].callback(Ok({{"result", {{"type", "number"}}}}));

  ASSERT_EQ(2u, received.size());
  EXPECT_EQ(Json::parse(R"({"id":42,"error":{"code":-32601,
                "message":"'Nope.nothing' wasn't found"}})"),
            received[0]);
  EXPECT_EQ(Json::parse(R"({"id":41,"result":{"result":{"type":"number"}}})"),
            received[1]);
}

TEST_F(FrontendRelayTest, EventsOfItsSessionsReachItAndNoOthers) {
  relay.Start("S");
  channel.Emit("Runtime.consoleAPICalled", {{"type", "log"}}, "S");
  channel.Emit("Runtime.consoleAPICalled", {{"type", "other page"}}, "T");
  channel.Emit("Target.targetCreated", Json::object(), "");
  // A worker it attached: its events come with its session named, and the
  // front end may address it.
  channel.Emit("Target.attachedToTarget",
               {{"sessionId", "W"}, {"targetInfo", {{"type", "worker"}}}}, "S");
  channel.Emit("Runtime.executionContextCreated", Json::object(), "W");

  ASSERT_EQ(3u, received.size());
  EXPECT_EQ(Json::parse(R"({"method":"Runtime.consoleAPICalled",
                "params":{"type":"log"}})"),
            received[0]);
  EXPECT_EQ("Target.attachedToTarget", received[1]["method"]);
  EXPECT_FALSE(received[1].contains("sessionId"));
  EXPECT_EQ(Json::parse(R"({"method":"Runtime.executionContextCreated",
                "params":{},"sessionId":"W"})"),
            received[2]);

  relay.FromFrontend(R"({"id":7,"method":"Runtime.enable","sessionId":"W"})");
  ASSERT_EQ(1u, channel.sent.size());
  EXPECT_EQ("W", channel.sent[0].session_id);
  channel.sent[0].callback(Ok(Json::object()));
  EXPECT_EQ(Json::parse(R"({"id":7,"result":{},"sessionId":"W"})"),
            received.back());

  // Once detached, the worker's session is out of reach again.
  channel.Emit("Target.detachedFromTarget", {{"sessionId", "W"}}, "S");
  const size_t before = received.size();
  channel.Emit("Runtime.consoleAPICalled", Json::object(), "W");
  EXPECT_EQ(before, received.size());
}

TEST_F(FrontendRelayTest, RefusesWhatItCannotOrMayNotSend) {
  relay.Start("S");
  struct Case {
    const char* message;
    const char* answer;  // null: dropped without an answer
  } cases[] = {
      // Sessions it did not attach: other pages', or its own by name.
      {R"({"id":1,"method":"Page.reload","sessionId":"T"})",
       R"({"id":1,"error":{"code":-32001,"message":"Session with given id not found."},"sessionId":"T"})"},
      {R"({"id":2,"method":"Page.reload","sessionId":"S"})",
       R"({"id":2,"error":{"code":-32001,"message":"Session with given id not found."},"sessionId":"S"})"},
      {R"({"id":3})",
       R"({"id":3,"error":{"code":-32600,"message":"Message must have string 'method' property"}})"},
      {R"({"id":4,"method":""})",
       R"({"id":4,"error":{"code":-32600,"message":"Message must have string 'method' property"}})"},
      {R"({"method":"Page.reload"})", nullptr},
      {R"({"id":"5","method":"Page.reload"})", nullptr},
      {R"(not json)", nullptr},
      {R"([1,2])", nullptr},
  };
  for (const Case& c : cases) {
    received.clear();
    relay.FromFrontend(c.message);
    if (c.answer) {
      ASSERT_EQ(1u, received.size()) << c.message;
      EXPECT_EQ(Json::parse(c.answer), received[0]) << c.message;
    } else {
      EXPECT_TRUE(received.empty()) << c.message;
    }
  }
  EXPECT_TRUE(channel.sent.empty());
}

TEST_F(FrontendRelayTest, NothingFlowsOnceClosed) {
  relay.Start("S");
  relay.FromFrontend(R"({"id":1,"method":"Runtime.enable"})");
  channel.Emit("Target.attachedToTarget", {{"sessionId", "W"}}, "S");
  received.clear();
  EXPECT_EQ(2, channel.live_subscriptions());

  relay.Close();
  EXPECT_EQ(0, channel.live_subscriptions());
  channel.sent[0].callback(Ok(Json::object()));  // an answer still on its way
  relay.FromFrontend(R"({"id":2,"method":"Page.enable"})");
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(1u, channel.sent.size());
}

TEST(FrontendRelayLifetimeTest, AnswerAfterTheRelayIsGoneIsDropped) {
  FakeChannel channel;
  int received = 0;
  {
    cdp::FrontendRelay relay(&channel,
                             [&received](const std::string&) { ++received; });
    relay.Start("S");
    relay.FromFrontend(R"({"id":1,"method":"Runtime.enable"})");
  }
  ASSERT_EQ(1u, channel.sent.size());
  channel.sent[0].callback(Ok(Json::object()));
  EXPECT_EQ(0, received);
}

}  // namespace
