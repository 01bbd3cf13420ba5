// The messages of the renderer pipe: what each end writes is what the other
// reads, the bytes stay those both ends have always spoken, and anything
// malformed is refused without an exception.

#include <string>

#include "gtest/gtest.h"
#include "include/cef_process_message.h"
#include "include/cef_values.h"
#include "ipc/page_protocol_codec.h"
#include "ipc/renderer_message_codec.h"

namespace {

using ipc::Json;
using ipc::MessageKind;

// As on the pipe: through text.
Json Trip(const Json& message) {
  return Json::parse(message.dump());
}

// Each message is encoded, sent through text, classified by KindOf, decoded and compared field by
// field. Bodies, answers, ops and outcomes are compared through their page encodings.
TEST(RendererMessagesTest, EveryMessageSurvivesTheTrip) {
  ipc::Hi hi{"0123456789abcdef0123456789abcdef"};
  ipc::Hi hi_back;
  ASSERT_EQ(MessageKind::kHi, ipc::KindOf(Trip(ipc::Encode(hi))));
  ASSERT_TRUE(ipc::Decode(Trip(ipc::Encode(hi)), &hi_back));
  EXPECT_EQ(hi.token, hi_back.token);

  ipc::Hello hello;
  hello.browser_id = 7;
  hello.popup = true;
  // The extra dictionary must come back as a dictionary with its string entry.
  hello.extra = CefDictionaryValue::Create();
  hello.extra->SetString("who", "popup");
  ipc::Hello hello_back;
  ASSERT_EQ(MessageKind::kHello, ipc::KindOf(Trip(ipc::Encode(hello))));
  ASSERT_TRUE(ipc::Decode(Trip(ipc::Encode(hello)), &hello_back));
  EXPECT_EQ(7, hello_back.browser_id);
  EXPECT_TRUE(hello_back.popup);
  ASSERT_TRUE(hello_back.extra);
  EXPECT_EQ("popup", hello_back.extra->GetString("who").ToString());

  ipc::Call call;
  call.request_id = "interception-job-12.0";
  // 0x7fffffff12345678 is above 2^53, so the same id would not come back through a double or any
  // 32-bit field.
  call.frame.id = 0x7fffffff12345678LL;  // frame ids use all 64 bits
  call.frame.main = true;
  call.frame.url = "kovrel://index.html";
  call.frame.name = "top";
  ASSERT_TRUE(ipc::DecodePageRequest(
      Json::parse(R"({"k":"fn","c":"key","f":2,"t":["r",0,"o",null],)"
                  R"("a":[["i",1],["s","two"]]})"),
      &call.body));
  ipc::Call call_back;
  ASSERT_EQ(MessageKind::kCall, ipc::KindOf(Trip(ipc::Encode(call))));
  ASSERT_TRUE(ipc::Decode(Trip(ipc::Encode(call)), &call_back));
  EXPECT_EQ(call.request_id, call_back.request_id);
  EXPECT_EQ(call.frame.id, call_back.frame.id);
  EXPECT_TRUE(call_back.frame.main);
  EXPECT_EQ(call.frame.url, call_back.frame.url);
  EXPECT_EQ(call.frame.name, call_back.frame.name);
  EXPECT_EQ(ipc::EncodePageRequest(call.body),
            ipc::EncodePageRequest(call_back.body));

  // The reply body is a plain value answer built from the page-encoded pair ["s","done"].
  ipc::Reply reply{"interception-job-12.0",
                   ipc::PageAnswer::Value(ipc::DecodePageValue({"s", "done"}))};
  ipc::Reply reply_back;
  ASSERT_EQ(MessageKind::kReply, ipc::KindOf(Trip(ipc::Encode(reply))));
  ASSERT_TRUE(ipc::Decode(Trip(ipc::Encode(reply)), &reply_back));
  EXPECT_EQ(reply.request_id, reply_back.request_id);
  EXPECT_EQ(ipc::EncodePageAnswer(reply.body),
            ipc::EncodePageAnswer(reply_back.body));

  // Frame -2 checks that a negative frame id survives. The ops are filled from page encoding
  // afterwards.
  ipc::Eval eval{3, -2, "0123456789abcdef0123456789abcdef"};
  ASSERT_TRUE(
      ipc::DecodePageOps(Json::array({{"get", {"r", 1}, "x"}}), &eval.ops));
  ipc::Eval eval_back;
  ASSERT_EQ(MessageKind::kEval, ipc::KindOf(Trip(ipc::Encode(eval))));
  ASSERT_TRUE(ipc::Decode(Trip(ipc::Encode(eval)), &eval_back));
  EXPECT_EQ(3, eval_back.id);
  EXPECT_EQ(-2, eval_back.frame_id);
  EXPECT_EQ(eval.key, eval_back.key);
  EXPECT_EQ(ipc::EncodePageOps(eval.ops), ipc::EncodePageOps(eval_back.ops));

  ipc::EvalResult result{3, ipc::DecodePageOutcome({{"v", {"i", 42}}})};
  ipc::EvalResult result_back;
  ASSERT_EQ(MessageKind::kEvalResult, ipc::KindOf(Trip(ipc::Encode(result))));
  ASSERT_TRUE(ipc::Decode(Trip(ipc::Encode(result)), &result_back));
  EXPECT_EQ(3, result_back.id);
  EXPECT_EQ(ipc::EncodePageOutcome(result.result),
            ipc::EncodePageOutcome(result_back.result));

  // Arguments travel with the process message, so the int 9 set at index 0 must read back as an
  // int.
  ipc::ProcessMessage message{5, CefProcessMessage::Create("Ping")};
  message.message->GetArgumentList()->SetInt(0, 9);
  ipc::ProcessMessage message_back;
  ASSERT_EQ(MessageKind::kProcessMessage,
            ipc::KindOf(Trip(ipc::Encode(message))));
  ASSERT_TRUE(ipc::Decode(Trip(ipc::Encode(message)), &message_back));
  EXPECT_EQ(5, message_back.frame_id);
  ASSERT_TRUE(message_back.message);
  EXPECT_EQ("Ping", message_back.message->GetName().ToString());
  EXPECT_EQ(9, message_back.message->GetArgumentList()->GetInt(0));

  ipc::Released released{11};
  ipc::Released released_back;
  ASSERT_EQ(MessageKind::kReleased, ipc::KindOf(Trip(ipc::Encode(released))));
  ASSERT_TRUE(ipc::Decode(Trip(ipc::Encode(released)), &released_back));
  EXPECT_EQ(11, released_back.frame_id);
}

// The bytes on the pipe are those both ends spoke before the messages had
// a definition of their own.
TEST(RendererMessagesTest, WireFormatIsUnchanged) {
  // Keys come out in alphabetical order because nlohmann::json keeps object keys sorted, which
  // fixes the expected texts.
  ipc::Call call;
  call.request_id = "r1";
  call.frame = {4, false, "u", "n"};
  call.body.kind = ipc::PageRequest::Kind::kContext;
  call.body.key = "k1";
  ipc::ProcessMessage message{4, CefProcessMessage::Create("M")};
  message.message->GetArgumentList()->SetBool(0, true);
  ipc::Hello hello;
  hello.browser_id = 2;
  // Defaults are written too: popup false, ops [] for an eval, and {"gone":true} for a bare
  // EvalResult and a Gone reply. Hello's null extra is left out, and process arguments go as [tag,
  // value] pairs.
  struct Case {
    Json encoded;
    const char* text;
  } cases[] = {
      {ipc::Encode(ipc::Hi{"tok"}), R"({"t":"hi","token":"tok"})"},
      {ipc::Encode(hello), R"({"browser":2,"popup":false,"t":"hello"})"},
      {ipc::Encode(call),
       R"({"body":{"c":"k1","k":"ctx"},"frame":{"id":4,"main":false,"name":"n","url":"u"},"id":"r1","t":"call"})"},
      {ipc::Encode(ipc::Reply{"r1", ipc::PageAnswer::Gone()}),
       R"({"body":{"gone":true},"id":"r1","t":"reply"})"},
      {ipc::Encode(ipc::Eval{0, 4, "k"}),
       R"({"frame":4,"id":0,"key":"k","ops":[],"t":"eval"})"},
      {ipc::Encode(ipc::EvalResult{1}),
       R"({"id":1,"result":{"gone":true},"t":"evalr"})"},
      {ipc::Encode(message),
       R"({"frame":4,"message":{"args":[["b",true]],"name":"M"},"t":"msg"})"},
      {ipc::Encode(ipc::Released{4}), R"({"frame":4,"t":"released"})"},
  };
  // Any change to a field name, tag or nesting shows up as a text mismatch.
  for (const Case& c : cases)
    EXPECT_EQ(c.text, c.encoded.dump());
}

// Missing optional fields decode to zero, false, null, empty or kUnknown rather than being
// refused; a call needs only its string id.
TEST(RendererMessagesTest, OptionalFieldsTakeTheirDefaults) {
  ipc::Hello hello;
  ASSERT_TRUE(ipc::Decode(Json::parse(R"({"t":"hello","browser":1})"), &hello));
  EXPECT_FALSE(hello.popup);
  EXPECT_FALSE(hello.extra);

  ipc::Call call;
  ASSERT_TRUE(ipc::Decode(Json::parse(R"({"t":"call","id":"r"})"), &call));
  EXPECT_EQ(0, call.frame.id);
  EXPECT_EQ(ipc::PageRequest::Kind::kUnknown, call.body.kind);
  EXPECT_TRUE(call.body.key.empty());

  // A renderer's fire-and-forget work carries id 0.
  ipc::Eval eval;
  ASSERT_TRUE(ipc::Decode(Json::parse(R"({"t":"eval","key":"k"})"), &eval));
  EXPECT_EQ(0, eval.id);
  EXPECT_TRUE(eval.ops.empty());

  ipc::ProcessMessage message;
  ASSERT_TRUE(ipc::Decode(
      Json::parse(R"({"t":"msg","message":{"name":"m","args":[]}})"),
      &message));
  // A message without a frame gets frame id 0.
  EXPECT_EQ(0, message.frame_id);
}

// Each text, whatever kind its tag names, must be refused by all eight decoders. It is not an
// object, has a missing, unknown or non-string tag, lacks a required field, or has a field of the
// wrong type or range.
TEST(RendererMessagesTest, MalformedMessagesAreRefused) {
  // Each must be refused for the kind it claims, and by every other decoder.
  const char* cases[] = {
      R"([])",
      R"("hi")",
      R"(null)",
      R"({})",
      R"({"t":5,"token":"x"})",
      R"({"t":"bye"})",
      R"({"t":"hi"})",
      R"({"t":"hi","token":7})",
      R"({"t":"hello"})",
      R"({"t":"hello","browser":"1"})",
      R"({"t":"hello","browser":1.5})",
      R"({"t":"hello","browser":4294967296})",
      R"({"t":"hello","browser":1,"popup":"yes"})",
      R"({"t":"hello","browser":1,"extra":[["i"]]})",
      R"({"t":"call"})",
      R"({"t":"call","id":3})",
      R"({"t":"call","id":"r","frame":[]})",
      R"({"t":"call","id":"r","frame":{"id":"4"}})",
      R"({"t":"call","id":"r","frame":{"id":18446744073709551615}})",
      R"({"t":"call","id":"r","frame":{"url":false}})",
      R"({"t":"call","id":"r","body":"text"})",
      R"({"t":"reply"})",
      R"({"t":"reply","id":null})",
      R"({"t":"eval","id":"1"})",
      R"({"t":"eval","frame":{}})",
      R"({"t":"eval","key":1})",
      R"({"t":"eval","ops":{}})",
      R"({"t":"evalr","id":[1]})",
      R"({"t":"msg","frame":1})",
      R"({"t":"msg","frame":1,"message":null})",
      R"({"t":"msg","frame":1,"message":{"name":"m","args":[["zz"]]}})",
      R"({"t":"msg","frame":"1","message":{"name":"m","args":[]}})",
      R"({"t":"released"})",
      R"({"t":"released","frame":true})",
  };
  for (const char* text : cases) {
    // Range examples: a browser of 4294967296 is 2^32, outside any 32-bit range. A frame id of
    // 18446744073709551615 is 2^64 - 1, above the largest signed 64-bit value. A browser of 1.5 is
    // refused as no integer.
    const Json json = Json::parse(text);
    // A refused decode leaves what it was given alone.
    ipc::Hi hi{"kept"};
    ipc::Hello hello;
    hello.browser_id = -1;
    ipc::Call call;
    call.request_id = "kept";
    ipc::Reply reply{"kept"};
    ipc::Eval eval{-1};
    ipc::EvalResult result{-1};
    ipc::ProcessMessage message{-1};
    ipc::Released released{-1};
    EXPECT_FALSE(ipc::Decode(json, &hi)) << text;
    EXPECT_FALSE(ipc::Decode(json, &hello)) << text;
    EXPECT_FALSE(ipc::Decode(json, &call)) << text;
    EXPECT_FALSE(ipc::Decode(json, &reply)) << text;
    EXPECT_FALSE(ipc::Decode(json, &eval)) << text;
    EXPECT_FALSE(ipc::Decode(json, &result)) << text;
    EXPECT_FALSE(ipc::Decode(json, &message)) << text;
    EXPECT_FALSE(ipc::Decode(json, &released)) << text;
    EXPECT_EQ("kept", hi.token) << text;
    EXPECT_EQ(-1, hello.browser_id) << text;
    EXPECT_EQ("kept", call.request_id) << text;
    EXPECT_EQ("kept", reply.request_id) << text;
    EXPECT_EQ(-1, eval.id) << text;
    EXPECT_EQ(-1, result.id) << text;
    EXPECT_EQ(-1, message.frame_id) << text;
    EXPECT_EQ(-1, released.frame_id) << text;
  }
}

// TagOf returns the tag text even where KindOf does not know it, as "HI" shows, so tags are
// case-sensitive. A non-string tag, a missing "t" or a non-object gives kUnknown and an empty tag.
TEST(RendererMessagesTest, KindIsReadFromTheTagAlone) {
  struct Case {
    const char* text;
    MessageKind kind;
    const char* tag;
  } cases[] = {
      {R"({"t":"hi"})", MessageKind::kHi, "hi"},
      {R"({"t":"hello"})", MessageKind::kHello, "hello"},
      {R"({"t":"call"})", MessageKind::kCall, "call"},
      {R"({"t":"reply"})", MessageKind::kReply, "reply"},
      {R"({"t":"eval"})", MessageKind::kEval, "eval"},
      {R"({"t":"evalr"})", MessageKind::kEvalResult, "evalr"},
      {R"({"t":"msg"})", MessageKind::kProcessMessage, "msg"},
      {R"({"t":"released"})", MessageKind::kReleased, "released"},
      {R"({"t":"HI"})", MessageKind::kUnknown, "HI"},
      {R"({"t":["hi"]})", MessageKind::kUnknown, ""},
      {R"({"type":"hi"})", MessageKind::kUnknown, ""},
      {R"(["t","hi"])", MessageKind::kUnknown, ""},
  };
  for (const Case& c : cases) {
    const Json json = Json::parse(c.text);
    EXPECT_EQ(c.kind, ipc::KindOf(json)) << c.text;
    EXPECT_EQ(c.tag, ipc::TagOf(json)) << c.text;
  }
}

}  // namespace
