// The renderer's end of its pipe against a real pipe: what the browser
// sends arrives typed and in order, what is malformed or not meant for a
// renderer is dropped without ending the pipe, what the renderer sends is
// what the browser decodes, and the browser going away is told once.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "gtest/gtest.h"
#include "ipc/page_protocol_codec.h"
#include "ipc/pipe_channel_win.h"
#include "ipc/renderer_endpoint_win.h"
#include "ipc/renderer_message_codec.h"

namespace {

using Json = nlohmann::json;

// Collects what one side receives and lets the test wait for it.
template <typename Message>
class Inbox {
 public:
  // Notifying all under the lock wakes whichever of WaitFor and WaitForClose is blocked.
  void Add(Message message) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(std::move(message));
    changed_.notify_all();
  }
  void Close(const std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_.push_back(reason);
    changed_.notify_all();
  }
  // The first |count| messages once they are there; fewer on timeout.
  std::vector<Message> WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10),
                      [&] { return messages_.size() >= count; });
    // The copy holds every message so far: more than count if more came, fewer after the 10-second
    // timeout, so callers assert on its size.
    return messages_;
  }
  std::vector<std::string> WaitForClose() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10),
                      [&] { return !closed_.empty(); });
    return closed_;
  }
  // Lets a test check that nothing arrived beyond what it waited for.
  size_t size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Message> messages_;
  std::vector<std::string> closed_;
};

class RendererEndpointTest : public ::testing::Test {
 protected:
  // Order matters. The browser end creates the named pipe, the renderer opens it, and the browser
  // waits up to 5000 ms for that client before both sides start reading into their own inboxes.
  void SetUp() override {
    const std::wstring name = ipc::NewPipeName();
    std::string error;
    ASSERT_TRUE(browser_.Create(name, &error)) << error;
    ASSERT_TRUE(renderer_.Open(name, &error)) << error;
    ASSERT_TRUE(browser_.WaitForClient(5000, &error)) << error;
    browser_.Start(
        [this](Json message) { to_browser_.Add(std::move(message)); },
        [this](const std::string& reason) { to_browser_.Close(reason); });
    renderer_.Start(
        [this](ipc::ToRenderer message) {
          to_renderer_.Add(std::move(message));
        },
        [this](const std::string& reason) { to_renderer_.Close(reason); });
  }
  void TearDown() override {
    renderer_.Close();
    browser_.Close();
  }

  // The browser side is a plain channel of raw JSON, so tests can send what no encoder would
  // produce. The renderer side delivers decoded ToRenderer values.
  ipc::PipeChannel browser_;
  ipc::RendererEndpoint renderer_;
  Inbox<Json> to_browser_;
  Inbox<ipc::ToRenderer> to_renderer_;
};

TEST_F(RendererEndpointTest, OnlyWellFormedRendererMessagesArriveInOrder) {
  ipc::Hello hello;
  hello.browser_id = 4;
  ipc::Call call;
  call.request_id = "job-1";
  call.frame.id = 9;
  ASSERT_TRUE(ipc::DecodePageRequest(
      Json::parse(R"({"k":"fn","c":"key","f":3,"a":[["s","x"]]})"),
      &call.body));
  // Only three of the eight reach the renderer: the hello, the encoded call and Released{9}.
  // Dropped are a call whose id is a number, an unknown tag, a Hi (which only a renderer sends), a
  // call whose function id is a string, and a released whose frame is a string.
  const Json sent[] = {
      ipc::Encode(hello),
      Json::parse(R"({"t":"call","id":5})"),  // malformed
      Json::parse(R"({"t":"bye"})"),          // unknown
      ipc::Encode(ipc::Hi{"token"}),          // not for it
      Json::parse(R"({"t":"call","id":"j","body":{"f":"1","k":"fn"}})"),
      ipc::Encode(call),
      Json::parse(R"({"t":"released","frame":"9"})"),
      ipc::Encode(ipc::Released{9}),
  };
  for (const Json& message : sent)
    ASSERT_TRUE(browser_.Send(message));

  // Released{9} was sent last. Once three have arrived, every earlier message has been handled, so
  // the size check below shows the other five were dropped.
  std::vector<ipc::ToRenderer> got = to_renderer_.WaitFor(3);
  ASSERT_EQ(3u, got.size());
  ASSERT_TRUE(std::holds_alternative<ipc::Hello>(got[0]));
  EXPECT_EQ(4, std::get<ipc::Hello>(got[0]).browser_id);
  ASSERT_TRUE(std::holds_alternative<ipc::Call>(got[1]));
  const ipc::Call& arrived = std::get<ipc::Call>(got[1]);
  EXPECT_EQ("job-1", arrived.request_id);
  EXPECT_EQ(9, arrived.frame.id);
  EXPECT_EQ(ipc::PageRequest::Kind::kFunction, arrived.body.kind);
  EXPECT_EQ(3, arrived.body.function_id);
  ASSERT_EQ(1u, arrived.body.arguments.size());
  EXPECT_EQ("x", arrived.body.arguments[0].text);
  ASSERT_TRUE(std::holds_alternative<ipc::Released>(got[2]));
  EXPECT_EQ(9, std::get<ipc::Released>(got[2]).frame_id);

  // Nothing else came, and the pipe still works both ways.
  EXPECT_EQ(3u, to_renderer_.size());
  // A Hi reaching the browser shows the dropped messages did not close the pipe.
  EXPECT_TRUE(renderer_.Send(ipc::Hi{"still here"}));
  std::vector<Json> back = to_browser_.WaitFor(1);
  ipc::Hi hi;
  ASSERT_EQ(1u, back.size());
  ASSERT_TRUE(ipc::Decode(back[0], &hi));
  EXPECT_EQ("still here", hi.token);
}

TEST_F(RendererEndpointTest, WhatTheRendererSendsIsWhatTheBrowserReads) {
  ipc::PageOp get;
  get.verb = ipc::PageOp::Verb::kGet;
  // A target of -2 is written in page encoding as ["r",-2], as the expected texts below show.
  get.target = -2;
  get.name = "x";
  ipc::PageAnswer answer;
  answer.has_need = true;
  answer.need = {get};
  answer.token = 7;
  ipc::ProcessMessage message{3, CefProcessMessage::Create("Ping")};
  message.message->GetArgumentList()->SetInt(0, 11);

  ASSERT_TRUE(renderer_.Send(ipc::Hi{"0123"}));
  ASSERT_TRUE(renderer_.Send(ipc::Reply{"job-2", answer}));
  ASSERT_TRUE(renderer_.Send(ipc::Eval{5, 3, "key", {get}}));
  ASSERT_TRUE(renderer_.Send(message));

  std::vector<Json> got = to_browser_.WaitFor(4);
  ASSERT_EQ(4u, got.size());
  ipc::Hi hi;
  ASSERT_TRUE(ipc::Decode(got[0], &hi));
  EXPECT_EQ("0123", hi.token);
  ipc::Reply reply;
  ASSERT_TRUE(ipc::Decode(got[1], &reply));
  EXPECT_EQ("job-2", reply.request_id);
  // The page reads the answer as the browser passes it on.
  EXPECT_EQ(R"({"need":[["get",["r",-2],"x"]],"token":7})",
            ipc::EncodePageAnswer(reply.body).dump());
  ipc::Eval eval;
  ASSERT_TRUE(ipc::Decode(got[2], &eval));
  EXPECT_EQ(5, eval.id);
  EXPECT_EQ(3, eval.frame_id);
  // Ops travel inside the eval and come back in the same page encoding.
  EXPECT_EQ(R"([["get",["r",-2],"x"]])", ipc::EncodePageOps(eval.ops).dump());
  ipc::ProcessMessage process_message;
  ASSERT_TRUE(ipc::Decode(got[3], &process_message));
  EXPECT_EQ("Ping", process_message.message->GetName().ToString());
  EXPECT_EQ(11, process_message.message->GetArgumentList()->GetInt(0));
}

// What cannot be read as a message at all leaves the stream itself in doubt.
TEST_F(RendererEndpointTest, AMessageThatIsNoObjectEndsThePipe) {
  // An array instead of an object closes the renderer end once and delivers nothing.
  ASSERT_TRUE(browser_.Send(Json::array({1, 2})));
  EXPECT_EQ(1u, to_renderer_.WaitForClose().size());
  EXPECT_EQ(0u, to_renderer_.size());
}

TEST_F(RendererEndpointTest, TheBrowserGoingAwayIsToldOnce) {
  // After the one close notice, Send fails and no second notice follows.
  browser_.Close();
  EXPECT_EQ(1u, to_renderer_.WaitForClose().size());
  EXPECT_FALSE(renderer_.Send(ipc::Hi{"gone"}));
  EXPECT_EQ(1u, to_renderer_.WaitForClose().size());
}

}  // namespace
