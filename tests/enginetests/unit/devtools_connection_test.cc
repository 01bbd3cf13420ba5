/*
 * Tests DevToolsConnection against a scripted WebSocket peer on loopback: the fixture connects a
 * WebSocketClient capped at 4096-byte messages, wraps it in the connection, collects error reports
 * and the disconnect reason, then starts it. Each test sends commands, reads them as the peer, and
 * answers with crafted frames to check replies matched by id, events routed by method and session,
 * bad replies, dropped and stopped connections, synchronous timeouts and unencodable parameters.
 * Event handlers run on the connection's reader, so results cross to the test thread through
 * promises or mutexes.
 */
#include "devtools/devtools_connection.h"

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

#include "devtools/websocket_client.h"
#include "devtools/websocket_frame.h"
#include "gtest/gtest.h"
#include "scripted_websocket_peer.h"

namespace {

using devtools::CommandResult;
using devtools::DevToolsConnection;
using devtools::Json;

// A connection to a scripted peer that reads the commands the connection
// sends and answers what the test tells it to.
class DevToolsConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto socket = std::make_unique<devtools::WebSocketClient>();
    // The 4096-byte cap is what makes the 10000-character answer in the malformed-answers test
    // oversized.
    socket->set_max_message_size(4096);
    std::string request;
    // Connect waits for the handshake, so the peer must accept on another thread at the same time
    // or both sides would block.
    auto accepted = std::async(std::launch::async,
                               [&] { return peer_.AcceptClient(&request); });
    std::string error;
    ASSERT_TRUE(socket->Connect("127.0.0.1", peer_.port(), "/", "", &error))
        << error;
    ASSERT_TRUE(accepted.get());
    connection_ = std::make_unique<DevToolsConnection>(std::move(socket));
    // The callback appends from the connection's side while error_count reads from the test
    // thread, hence the mutex.
    connection_->set_error_callback([this](const std::string& what) {
      std::lock_guard<std::mutex> lock(mutex_);
      errors_.push_back(what);
    });
    // Kept in a promise so a test can wait for the reason or check that none came.
    connection_->set_disconnect_callback(
        [this](const std::string& reason) { disconnected_.set_value(reason); });
    connection_->Start();
  }

  void TearDown() override {
    // Without a peer that answers the closing handshake Stop() would wait.
    peer_.Disconnect();
    connection_.reset();
  }

  // Returns a null Json when the peer reads no frame, and a discarded value when the payload is
  // not JSON.
  Json ReadCommand() {
    ScriptedWebSocketPeer::Frame frame;
    if (!peer_.ReadFrame(&frame))
      return Json();
    return Json::parse(frame.payload, nullptr, false);
  }

  // Sends a command and hands its answer to a future.
  std::future<CommandResult> Send(const std::string& method,
                                  const std::string& session = std::string()) {
    // std::promise is move-only while the callback must be copyable, so the promise is shared
    // between the lambda and this call.
    auto promise = std::make_shared<std::promise<CommandResult>>();
    connection_->SendCommand(
        method, Json::object(), session,
        [promise](const CommandResult& r) { promise->set_value(r); });
    return promise->get_future();
  }

  size_t error_count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_.size();
  }

  ScriptedWebSocketPeer peer_;
  std::unique_ptr<DevToolsConnection> connection_;
  std::promise<std::string> disconnected_;
  std::mutex mutex_;
  std::vector<std::string> errors_;
};

// The answers come back in reverse order of the commands; each future must still get its own
// answer, matched by id.
TEST_F(DevToolsConnectionTest, AnswersAreMatchedToTheirCommandsInAnyOrder) {
  auto first = Send("Browser.getVersion");
  auto second = Send("Runtime.evaluate", "SESSION-A");
  Json a = ReadCommand();
  Json b = ReadCommand();
  EXPECT_EQ("Browser.getVersion", a["method"]);
  // An empty session means the command carries no sessionId field at all.
  EXPECT_FALSE(a.contains("sessionId"));
  EXPECT_EQ("Runtime.evaluate", b["method"]);
  EXPECT_EQ("SESSION-A", b["sessionId"]);
  EXPECT_NE(a["id"], b["id"]);

  peer_.SendFrame(devtools::kOpText, Json{{"id", b["id"]},
                                          {"sessionId", "SESSION-A"},
                                          {"result", {{"value", 2}}}}
                                         .dump());
  peer_.SendFrame(
      devtools::kOpText,
      Json{{"id", a["id"]}, {"error", {{"code", -32601}, {"message", "nope"}}}}
          .dump());
  CommandResult r2 = second.get();
  CommandResult r1 = first.get();
  EXPECT_TRUE(r2.ok);
  EXPECT_EQ(2, r2.result["value"]);
  EXPECT_FALSE(r1.ok);
  // A protocol error reply fills error_code and error_message and leaves ok false.
  EXPECT_EQ(-32601, r1.error_code);
  EXPECT_EQ("nope", r1.error_message);
}

// An empty session matches any session and an empty method matches any method; handlers for one
// event run in the order added, so "any-session" precedes "s1-only" for event 1, and the
// sessionless Target event matches no handler.
TEST_F(DevToolsConnectionTest, EventsReachHandlersByMethodAndSession) {
  std::mutex m;
  std::vector<std::string> seen;
  // Each handler records tag, method, session and params.n, so the final list shows which handler
  // saw which event.
  auto record = [&](const std::string& tag) {
    return [&, tag](const std::string& method, const Json& params,
                    const std::string& session) {
      std::lock_guard<std::mutex> lock(m);
      seen.push_back(tag + ":" + method + "@" + session + "=" +
                     std::to_string(params.value("n", 0)));
    };
  };
  connection_->AddEventHandler("Page.loadEventFired", "",
                               record("any-session"));
  connection_->AddEventHandler("Page.loadEventFired", "S1", record("s1-only"));
  // The returned id is what RemoveEventHandler takes.
  int all = connection_->AddEventHandler("", "S2", record("s2-all"));

  auto event = [&](const char* method, const char* session, int n) {
    Json e = {{"method", method}, {"params", {{"n", n}}}};
    if (session)
      e["sessionId"] = session;
    peer_.SendFrame(devtools::kOpText, e.dump());
  };
  event("Page.loadEventFired", "S1", 1);
  event("Page.loadEventFired", "S2", 2);
  event("Target.targetCreated", nullptr, 3);
  event("Network.requestWillBeSent", "S2", 4);
  // A command round trip proves every event before it has been handled.
  auto sync = Send("X.sync");
  Json command = ReadCommand();
  peer_.SendFrame(
      devtools::kOpText,
      Json{{"id", command["id"]}, {"result", Json::object()}}.dump());
  sync.get();
  connection_->RemoveEventHandler(all);
  // After the removal this event reaches no handler, so it is absent from the expected list.
  event("Network.requestWillBeSent", "S2", 5);
  auto sync2 = Send("X.sync");
  command = ReadCommand();
  peer_.SendFrame(
      devtools::kOpText,
      Json{{"id", command["id"]}, {"result", Json::object()}}.dump());
  sync2.get();

  // Handlers wrote seen under m on the reader; taking it here orders those writes before the
  // check.
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ((std::vector<std::string>{
                "any-session:Page.loadEventFired@S1=1",
                "s1-only:Page.loadEventFired@S1=1",
                "any-session:Page.loadEventFired@S2=2",
                "s2-all:Page.loadEventFired@S2=2",
                "s2-all:Network.requestWillBeSent@S2=4",
            }),
            seen);
}

// Frames sent: truncated JSON with c1's id, an array, a string id, a numeric method, an answer
// larger than the 4096-byte cap for c2, and a good answer for c3; each bad frame is reported once,
// hence five errors.
TEST_F(DevToolsConnectionTest,
       MalformedAndOversizedAnswersFailOnlyTheirCommand) {
  auto broken = Send("A.broken");
  auto oversized = Send("A.oversized");
  auto fine = Send("A.fine");
  Json c1 = ReadCommand(), c2 = ReadCommand(), c3 = ReadCommand();

  peer_.SendFrame(devtools::kOpText,
                  "{\"id\":" + c1["id"].dump() + ",\"result\":{\"x\":");
  peer_.SendFrame(devtools::kOpText, "[1,2,3]");
  peer_.SendFrame(devtools::kOpText, "{\"id\":\"seven\",\"result\":{}}");
  peer_.SendFrame(devtools::kOpText, "{\"method\":42}");
  peer_.SendFrame(devtools::kOpText, "{\"id\":" + c2["id"].dump() +
                                         ",\"result\":{\"data\":\"" +
                                         std::string(10000, 'a') + "\"}}");
  peer_.SendFrame(devtools::kOpText,
                  Json{{"id", c3["id"]}, {"result", {{"ok", true}}}}.dump());

  CommandResult r1 = broken.get();
  CommandResult r2 = oversized.get();
  CommandResult r3 = fine.get();
  EXPECT_FALSE(r1.ok);
  EXPECT_EQ(CommandResult::kMalformed, r1.error_code);
  EXPECT_FALSE(r2.ok);
  EXPECT_EQ(CommandResult::kMalformed, r2.error_code);
  EXPECT_TRUE(r3.ok);
  EXPECT_EQ(true, r3.result["ok"]);
  // One report for each of the five bad frames.
  EXPECT_EQ(5u, error_count());
  // Bad frames fail only the command they name and leave the connection open.
  EXPECT_TRUE(connection_->is_connected());
}

TEST_F(DevToolsConnectionTest, DroppedConnectionAnswersEveryPendingCommand) {
  std::vector<std::future<CommandResult>> pending;
  for (int i = 0; i < 5; ++i)
    pending.push_back(Send("Slow.command"));
  // Reading all five ensures they were sent before the peer drops.
  for (int i = 0; i < 5; ++i)
    ReadCommand();
  peer_.Disconnect();
  for (auto& f : pending) {
    CommandResult r = f.get();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(CommandResult::kConnectionLost, r.error_code);
  }
  // The disconnect callback runs with a non-empty reason when the peer goes away.
  EXPECT_FALSE(disconnected_.get_future().get().empty());
  EXPECT_FALSE(connection_->is_connected());

  // Later commands are answered at once rather than left waiting.
  CommandResult late = Send("After.drop").get();
  EXPECT_EQ(CommandResult::kConnectionLost, late.error_code);
}

TEST_F(DevToolsConnectionTest,
       StopAnswersPendingCommandsWithoutTheDisconnectCallback) {
  auto pending = Send("Never.answered");
  ReadCommand();
  // Echoing the close frame completes the closing handshake, which Stop waits for.
  auto closer = std::async(std::launch::async, [&] {
    ScriptedWebSocketPeer::Frame frame;
    if (peer_.ReadFrame(&frame) && frame.opcode == devtools::kOpClose)
      peer_.SendFrame(devtools::kOpClose, frame.payload);
  });
  connection_->Stop();
  closer.get();
  EXPECT_EQ(CommandResult::kConnectionLost, pending.get().error_code);
  // A zero wait timing out shows Stop does not call the disconnect callback.
  EXPECT_EQ(std::future_status::timeout,
            disconnected_.get_future().wait_for(std::chrono::milliseconds(0)));
}

TEST_F(DevToolsConnectionTest,
       SynchronousCommandsTimeOutAndAreRefusedOnTheReader) {
  // With no answer, the 200 ms limit ends the call as kTimeout.
  CommandResult r =
      connection_->SendCommandSync("Never.answered", Json::object(), "", 200);
  EXPECT_EQ(CommandResult::kTimeout, r.error_code);

  std::promise<CommandResult> from_reader;
  // The handler runs on the reader, which could not read its own answer; the call is refused as
  // kSendFailed at once, as the two-second wait against its 5000 ms limit shows.
  connection_->AddEventHandler(
      "Test.event", "",
      [&](const std::string&, const Json&, const std::string&) {
        from_reader.set_value(
            connection_->SendCommandSync("Any", Json::object(), "", 5000));
      });
  peer_.SendFrame(devtools::kOpText, "{\"method\":\"Test.event\"}");
  auto future = from_reader.get_future();
  ASSERT_EQ(std::future_status::ready,
            future.wait_for(std::chrono::seconds(2)));
  EXPECT_EQ(CommandResult::kSendFailed, future.get().error_code);
}

TEST_F(DevToolsConnectionTest, UnencodableParametersAreRefused) {
  auto promise = std::make_shared<std::promise<CommandResult>>();
  // These two bytes are not valid UTF-8, so encoding the parameters fails; the callback gets
  // kMalformed and the connection stays open.
  connection_->SendCommand(
      "Runtime.evaluate", Json{{"expression", std::string("\xFF\xFE", 2)}}, "",
      [promise](const CommandResult& r) { promise->set_value(r); });
  CommandResult r = promise->get_future().get();
  EXPECT_EQ(CommandResult::kMalformed, r.error_code);
  EXPECT_TRUE(connection_->is_connected());
}

}  // namespace
