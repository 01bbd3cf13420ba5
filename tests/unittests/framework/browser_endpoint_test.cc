// The browser's end of a renderer's pipe against a real pipe: what a
// renderer sends arrives typed and in order, what is malformed or not meant
// for the browser is dropped without ending the pipe, and what the browser
// sends is what the renderer's own end reads.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "gtest/gtest.h"
#include "ipc/browser_endpoint_win.h"
#include "ipc/page_protocol_codec.h"
#include "ipc/pipe_channel_win.h"
#include "ipc/renderer_endpoint_win.h"
#include "ipc/renderer_message_codec.h"

namespace {

using Json = nlohmann::json;

// Collects what an endpoint's handler delivers and lets the test block until enough has arrived.
// Add and WaitFor can run on different threads, so both take mutex_, and each Add wakes any waiter
// through changed_.
template <typename Message>
class Inbox {
 public:
  void Add(Message message) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(std::move(message));
    // Waiters recheck the count on every notification, so notify_all is needed even when the count
    // is not yet reached.
    changed_.notify_all();
  }
  // The first |count| messages once they are there; fewer on timeout.
  std::vector<Message> WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers messages that arrived before the wait began; after 10 seconds the
    // wait gives up and returns what is there.
    changed_.wait_for(lock, std::chrono::seconds(10),
                      [&] { return messages_.size() >= count; });
    // A copy of all messages, which can exceed count if more arrived.
    return messages_;
  }
  size_t size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Message> messages_;
};

// The browser's end against a raw pipe, so that anything can be sent to it.
TEST(BrowserEndpointTest, OnlyWellFormedMessagesOfARendererArriveInOrder) {
  // A fresh name for each test, so one test's pipe is never opened by another.
  const std::wstring name = ipc::NewPipeName();
  std::string error;
  ipc::BrowserEndpoint browser;
  ipc::PipeChannel renderer;
  // The order is Create, then Open on the other end, then WaitForClient with a 5000 ms limit, and
  // only then Start.
  ASSERT_TRUE(browser.Create(name, &error)) << error;
  ASSERT_TRUE(renderer.Open(name, &error)) << error;
  ASSERT_TRUE(browser.WaitForClient(5000, &error)) << error;
  Inbox<ipc::FromRenderer> got;
  browser.Start([&](ipc::FromRenderer message) { got.Add(std::move(message)); },
                [](const std::string&) {});
  renderer.Start([](Json) {}, [](const std::string&) {});

  ipc::PageAnswer answer;
  answer.has_value = true;
  answer.value = ipc::PageValue::Of(ipc::PageValue::Type::kNull);
  // Of these seven, only the Hi, the encoded Reply and the encoded Eval are expected to arrive;
  // the rest are dropped without closing the pipe.
  const Json sent[] = {
      ipc::Encode(ipc::Hi{"token"}),
      Json::parse(R"({"t":"reply","id":5})"),  // malformed
      Json::parse(R"({"t":"bye"})"),           // unknown
      ipc::Encode(ipc::Released{3}),           // a browser's message
      Json::parse(R"({"t":"eval","id":"1","frame":2,"key":"k","ops":[]})"),
      ipc::Encode(ipc::Reply{"job-1", answer}),
      ipc::Encode(ipc::Eval{4, 2, "key", {}}),
  };
  for (const Json& message : sent)
    ASSERT_TRUE(renderer.Send(message));

  // Waiting for three and later checking size() is still 3 shows that none of the dropped messages
  // arrived late.
  std::vector<ipc::FromRenderer> arrived = got.WaitFor(3);
  ASSERT_EQ(3u, arrived.size());
  ASSERT_TRUE(std::holds_alternative<ipc::Hi>(arrived[0]));
  EXPECT_EQ("token", std::get<ipc::Hi>(arrived[0]).token);
  ASSERT_TRUE(std::holds_alternative<ipc::Reply>(arrived[1]));
  EXPECT_EQ("job-1", std::get<ipc::Reply>(arrived[1]).request_id);
  EXPECT_EQ(R"({"v":["n"]})",
            ipc::PageAnswerText(std::get<ipc::Reply>(arrived[1]).body));
  ASSERT_TRUE(std::holds_alternative<ipc::Eval>(arrived[2]));
  EXPECT_EQ(4, std::get<ipc::Eval>(arrived[2]).id);
  EXPECT_EQ(3u, got.size());

  // The pipe outlived what it dropped.
  ASSERT_TRUE(renderer.Send(ipc::Encode(ipc::Hi{"again"})));
  // The count includes the earlier three, so the new Hi is fourth.
  EXPECT_EQ(4u, got.WaitFor(4).size());
  renderer.Close();
  browser.Close();
}

TEST(BrowserEndpointTest, WhatTheBrowserSendsIsWhatTheRendererReads) {
  const std::wstring name = ipc::NewPipeName();
  std::string error;
  ipc::BrowserEndpoint browser;
  // The real renderer end is used here, so what is checked is that end's decoding of the browser's
  // encoding.
  ipc::RendererEndpoint renderer;
  ASSERT_TRUE(browser.Create(name, &error)) << error;
  ASSERT_TRUE(renderer.Open(name, &error)) << error;
  ASSERT_TRUE(browser.WaitForClient(5000, &error)) << error;
  Inbox<ipc::ToRenderer> got;
  browser.Start([](ipc::FromRenderer) {}, [](const std::string&) {});
  renderer.Start([&](ipc::ToRenderer message) { got.Add(std::move(message)); },
                 [](const std::string&) {});

  ipc::Call call;
  call.request_id = "job-7";
  call.frame.id = 12;
  // The short keys map onto the request as the checks below show: "k":"q" is a query, "ch" the
  // channel, "id" the query id, "r" the message and "p" persistent.
  ASSERT_TRUE(ipc::ParsePageRequest(
      R"({"k":"q","c":"key","ch":2,"id":5,"r":"echo:x","p":true})",
      &call.body));
  // Frame id 12 with a framework process message; the renderer reads its name back.
  ipc::ProcessMessage message{12, CefProcessMessage::Create("Ping")};
  // The true in this Hello is read back below as popup.
  ASSERT_TRUE(browser.Send(ipc::Hello{3, true, nullptr}));
  ASSERT_TRUE(browser.Send(ipc::ToRenderer(call)));
  ASSERT_TRUE(browser.Send(message));
  ASSERT_TRUE(browser.Send(ipc::Released{12}));

  // Arrival order matches send order: Hello, Call, ProcessMessage, Released.
  std::vector<ipc::ToRenderer> arrived = got.WaitFor(4);
  ASSERT_EQ(4u, arrived.size());
  ASSERT_TRUE(std::holds_alternative<ipc::Hello>(arrived[0]));
  EXPECT_TRUE(std::get<ipc::Hello>(arrived[0]).popup);
  ASSERT_TRUE(std::holds_alternative<ipc::Call>(arrived[1]));
  const ipc::PageRequest& query = std::get<ipc::Call>(arrived[1]).body;
  EXPECT_EQ(ipc::PageRequest::Kind::kQuery, query.kind);
  EXPECT_EQ(2, query.channel);
  EXPECT_EQ(5, query.query_id);
  EXPECT_EQ("echo:x", query.message);
  EXPECT_TRUE(query.persistent);
  ASSERT_TRUE(std::holds_alternative<ipc::ProcessMessage>(arrived[2]));
  EXPECT_EQ(
      "Ping",
      std::get<ipc::ProcessMessage>(arrived[2]).message->GetName().ToString());
  ASSERT_TRUE(std::holds_alternative<ipc::Released>(arrived[3]));
  EXPECT_EQ(12, std::get<ipc::Released>(arrived[3]).frame_id);
  renderer.Close();
  browser.Close();
}

TEST(BrowserEndpointTest, PageTextsReadBackAsWritten) {
  ipc::PageOp get;
  get.verb = ipc::PageOp::Verb::kGet;
  get.target = 0;
  get.name = "x";
  // The quote in the key is escaped, and target 0 is written as ["r",0] inside a single get op.
  EXPECT_EQ(R"(window.__kovrelNative("k\"ey", [["get",["r",0],"x"]]))",
            ipc::PageOpsExpression("k\"ey", {get}));
  EXPECT_EQ(ipc::PageOutcome::State::kThrew,
            ipc::ParsePageOutcome(R"({"x":{"m":"no","st":""}})").state);
  // What is not JSON at all is a document that is gone.
  EXPECT_EQ(ipc::PageOutcome::State::kGone,
            ipc::ParsePageOutcome("{not json").state);
  ipc::PageRequest request;
  request.key = "kept";
  EXPECT_FALSE(ipc::ParsePageRequest("{not json", &request));
  // A failed parse leaves the request as it was.
  EXPECT_EQ("kept", request.key);
  EXPECT_EQ(R"({"exceptions":true})", ipc::PageScriptSettings(true));
}

}  // namespace
