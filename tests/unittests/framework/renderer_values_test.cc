// What crosses between the processes and into pages: process messages on
// the renderer pipe, script values described for the page, and times with
// milliseconds.

#include <cmath>
#include <string>

#include "gtest/gtest.h"
#include "include/cef_process_message.h"
#include "include/cef_v8.h"
#include "include/cef_values.h"
#include "ipc/page_protocol_codec.h"
#include "ipc/value_codec.h"
#include "renderer/page_link.h"
#include "renderer/v8_context_impl.h"
#include "renderer/v8_value_impl.h"

namespace {

using Json = nlohmann::json;

TEST(RendererPipeCodecTest, EveryValueTypeSurvivesTheTrip) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("Kind.Of");
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  args->SetBool(0, true);
  args->SetInt(1, -7);
  args->SetDouble(2, 2.0);  // a whole double must not come back as an int
  args->SetString(3,
                  "Gr\xc3\xb6\xc3\x9f"
                  "e \"q\"");
  const char bytes[] = {'a', '\0', 'b', '\xff'};
  args->SetBinary(4, CefBinaryValue::Create(bytes, sizeof(bytes)));
  CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
  dict->SetInt("n", 1);
  CefRefPtr<CefListValue> inner = CefListValue::Create();
  inner->SetNull(0);
  inner->SetString(1, "x");
  dict->SetList("l", inner);
  args->SetDictionary(5, dict);

  // Through text, as on the pipe.
  const std::string text = ipc::EncodeMessage(message).dump();
  CefRefPtr<CefProcessMessage> back = ipc::DecodeMessage(Json::parse(text));
  ASSERT_TRUE(back);
  EXPECT_EQ("Kind.Of", back->GetName().ToString());
  CefRefPtr<CefListValue> got = back->GetArgumentList();
  ASSERT_EQ(6u, got->GetSize());
  EXPECT_EQ(VTYPE_BOOL, got->GetType(0));
  EXPECT_EQ(VTYPE_INT, got->GetType(1));
  EXPECT_EQ(-7, got->GetInt(1));
  EXPECT_EQ(VTYPE_DOUBLE, got->GetType(2));
  EXPECT_EQ(args->GetString(3), got->GetString(3));
  ASSERT_EQ(VTYPE_BINARY, got->GetType(4));
  char read[4] = {};
  ASSERT_EQ(4u, got->GetBinary(4)->GetData(read, 4, 0));
  EXPECT_EQ(0, memcmp(bytes, read, 4));
  ASSERT_EQ(VTYPE_DICTIONARY, got->GetType(5));
  EXPECT_EQ(1, got->GetDictionary(5)->GetInt("n"));
  CefRefPtr<CefListValue> got_inner = got->GetDictionary(5)->GetList("l");
  EXPECT_EQ(VTYPE_NULL, got_inner->GetType(0));
  EXPECT_EQ("x", got_inner->GetString(1).ToString());
}

TEST(RendererPipeCodecTest, MalformedMessagesAreRefused) {
  const char* cases[] = {
      R"({"args": []})",
      R"({"name": 5, "args": []})",
      R"({"name": "m", "args": [["i", "not a number"]]})",
      R"({"name": "m", "args": [["zz", 1]]})",
      R"({"name": "m", "args": [["x", "***"]]})",
      R"({"name": "m", "args": [["o", [["k"]]]]})",
      R"({"name": "m", "args": {}})",
  };
  for (const char* text : cases)
    EXPECT_FALSE(ipc::DecodeMessage(Json::parse(text))) << text;
  // Nesting deeper than any real message is refused, not recursed into.
  Json deep = Json::array({"n"});
  for (int i = 0; i < 200; ++i)
    deep = Json::array({"a", Json::array({deep})});
  EXPECT_FALSE(ipc::DecodeMessage({{"name", "m"}, {"args", {deep}}}));
}

TEST(PageValueTest, PageNumbersKeepTheirKind) {
  CefRefPtr<renderer::V8ContextImpl> context =
      new renderer::V8ContextImpl(std::string(32, 'k'), nullptr, nullptr);
  struct Case {
    const char* description;
    bool is_int, is_uint, is_double;
    double value;
  } cases[] = {
      {R"(["i", -5])", true, false, true, -5},
      {R"(["ui", 3000000000])", false, true, true, 3000000000.0},
      {R"(["d", 1.5])", false, false, true, 1.5},
      {R"(["i", 7])", true, true, true, 7},
  };
  for (const Case& c : cases) {
    CefRefPtr<renderer::V8ValueImpl> value = renderer::V8ValueImpl::FromPage(
        context.get(), ipc::DecodePageValue(Json::parse(c.description)));
    EXPECT_EQ(c.is_int, value->IsInt()) << c.description;
    EXPECT_EQ(c.is_uint, value->IsUInt()) << c.description;
    EXPECT_EQ(c.is_double, value->IsDouble()) << c.description;
    EXPECT_EQ(c.value, value->GetDoubleValue()) << c.description;
  }
  CefRefPtr<renderer::V8ValueImpl> nan = renderer::V8ValueImpl::FromPage(
      context.get(), ipc::DecodePageValue(Json::parse(R"(["dn", "NaN"])")));
  EXPECT_TRUE(std::isnan(nan->GetDoubleValue()));
  // Values the page cannot describe are undefined, never a crash.
  for (const char* junk : {"5", R"([])", R"(["r"])", R"(["r", "x", 1])"}) {
    EXPECT_TRUE(renderer::V8ValueImpl::FromPage(
                    context.get(), ipc::DecodePageValue(Json::parse(junk)))
                    ->IsUndefined())
        << junk;
  }
}

TEST(PageValueTest, ObjectsMoveIntoThePageWithTheirContents) {
  CefRefPtr<renderer::V8ContextImpl> context =
      new renderer::V8ContextImpl(std::string(32, 'k'), nullptr, nullptr);
  class Noop : public CefV8Handler {
   public:
    bool Execute(const CefString&,
                 CefRefPtr<CefV8Value>,
                 const CefV8ValueList&,
                 CefRefPtr<CefV8Value>&,
                 CefString&) override {
      return true;
    }
    IMPLEMENT_REFCOUNTING(Noop);
  };
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
  CefRefPtr<CefV8Value> list = CefV8Value::CreateArray(2);
  list->SetValue(0, CefV8Value::CreateString("a"));
  list->SetValue(1, CefV8Value::CreateUInt(4000000000u));
  object->SetValue("list", list, V8_PROPERTY_ATTRIBUTE_NONE);
  object->SetValue("fn", CefV8Value::CreateFunction("fn", new Noop()),
                   V8_PROPERTY_ATTRIBUTE_READONLY);

  Json description = ipc::EncodePageValue(
      renderer::V8ValueImpl::ToPage(context.get(), object));
  ASSERT_EQ("o", description[0]);
  const Json& properties = description[2];
  ASSERT_EQ(2u, properties.size());
  EXPECT_EQ("list", properties[0][0]);
  EXPECT_EQ("a", properties[0][1][0]);
  EXPECT_EQ(Json::parse(R"([["s", "a"], ["ui", 4000000000]])"),
            properties[0][1][2]);
  EXPECT_EQ("fn", properties[1][0]);
  EXPECT_EQ("f", properties[1][1][0]);
  EXPECT_EQ(V8_PROPERTY_ATTRIBUTE_READONLY, properties[1][2]);
  // The page's stub reaches the function through the context's table.
  const int function_id = properties[1][1][2];
  ASSERT_TRUE(context->FindFunction(function_id));
  EXPECT_EQ("fn",
            context->FindFunction(function_id)->GetFunctionName().ToString());

  // Handed over again, the object is only referred to.
  Json again = ipc::EncodePageValue(
      renderer::V8ValueImpl::ToPage(context.get(), object));
  EXPECT_EQ("r", again[0]);
  EXPECT_EQ(description[1], again[1]);
  context->MarkGone();
  EXPECT_FALSE(object->IsValid());
}

// Stands in for the page: answers every question with the same string and
// remembers what was asked.
class AnsweringLink : public renderer::PageLink {
 public:
  bool Run(renderer::V8ContextImpl*,
           const ipc::PageOps& ops,
           ipc::PageValue* result,
           std::string*) override {
    asked.push_back(ipc::EncodePageOps(ops));
    result->type = ipc::PageValue::Type::kString;
    result->text = "from the page";
    return true;
  }
  int epoch() const override { return 0; }
  CefRefPtr<renderer::V8ContextImpl> CurrentContext() override {
    return nullptr;
  }
  CefRefPtr<renderer::V8ContextImpl> EnteredContext() override {
    return nullptr;
  }
  void Enter(CefRefPtr<renderer::V8ContextImpl>) override {}
  bool Exit(renderer::V8ContextImpl*) override { return true; }
  int NextFunctionId() override { return ++ids; }
  long long NextObjectId() override { return ++ids; }
  std::vector<Json> asked;
  int ids = 0;
};

TEST(PageValueTest, ACompleteSnapshotAnswersAbsentNamesWithoutThePage) {
  AnsweringLink link;
  renderer::PageLink::Set(&link);
  CefRefPtr<renderer::V8ContextImpl> context =
      new renderer::V8ContextImpl(std::string(32, 'k'), nullptr, nullptr);
  const Json complete =
      Json::parse(R"(["r", -3, "o", [["request", ["s", "q1"]]], 1])");
  const Json partial =
      Json::parse(R"(["r", -4, "o", [["request", ["s", "q1"]]]])");
  struct Case {
    const Json* description;
    const char* name;
    bool asks_page;
    const char* value;  // null: undefined
  } cases[] = {
      {&complete, "request", false, "q1"},
      {&complete, "persistent", false, nullptr},
      // Inherited names may have been replaced by the page.
      {&complete, "toString", true, "from the page"},
      // Without the mark a missing name may be non-enumerable or inherited.
      {&partial, "persistent", true, "from the page"},
      {&partial, "request", false, "q1"},
  };
  for (const Case& c : cases) {
    link.asked.clear();
    CefRefPtr<renderer::V8ValueImpl> object = renderer::V8ValueImpl::FromPage(
        context.get(), ipc::DecodePageValue(*c.description));
    CefRefPtr<CefV8Value> value = object->GetValue(c.name);
    ASSERT_TRUE(value) << c.name;
    if (c.value)
      EXPECT_EQ(c.value, value->GetStringValue().ToString()) << c.name;
    else
      EXPECT_TRUE(value->IsUndefined()) << c.name;
    EXPECT_EQ(c.asks_page ? 1u : 0u, link.asked.size()) << c.name;
  }
  link.asked.clear();
  CefRefPtr<renderer::V8ValueImpl> object = renderer::V8ValueImpl::FromPage(
      context.get(), ipc::DecodePageValue(complete));
  EXPECT_FALSE(object->HasValue("persistent"));
  EXPECT_TRUE(object->HasValue("request"));
  EXPECT_TRUE(link.asked.empty());
  context->MarkGone();
  renderer::PageLink::Set(nullptr);
}

TEST(TimeTest, MillisecondsSurviveConversionAndDifferences) {
  CefTime time;
  time.SetDoubleT(1234567890.1236);
  EXPECT_EQ(2009, time.year);
  EXPECT_EQ(124, time.millisecond);  // rounded, not truncated
  EXPECT_DOUBLE_EQ(1234567890.124, time.GetDoubleT());
  CefTime later;
  later.SetDoubleT(1234567891.0);
  EXPECT_EQ(876, CefTime::Delta(time, later));
  EXPECT_EQ(-876, CefTime::Delta(later, time));
  CefTime now = CefTimeNow();
  EXPECT_GE(now.year, 2024);
  CefTime unset;
  long long delta = 5;
  EXPECT_FALSE(cef_time_delta(&unset, &now, &delta));
  EXPECT_EQ(0, delta);
}

}  // namespace
