// What the renderer and the script at the start of every document say to
// each other: every form the page script writes or reads is decoded and
// written back unchanged, the bytes are those the page script expects, and
// anything malformed is refused (or read as undefined) without an
// exception.

#include <cmath>
#include <string>

#include "gtest/gtest.h"
#include "ipc/page_protocol.h"
#include "ipc/page_protocol_codec.h"

namespace {

using Json = nlohmann::json;
using ipc::PageAnswer;
using ipc::PageOp;
using ipc::PageOps;
using ipc::PageOutcome;
using ipc::PageRequest;
using ipc::PageValue;
using Type = ipc::PageValue::Type;
using Verb = ipc::PageOp::Verb;

// The cases cover each tag the page writes, including an integer past the signed 32-bit range, the
// non-finite names, nested references and a reference with null in place of a description. They
// also cover the forms written to the page. Decoding and encoding again must give back each one
// exactly, trailing fields included.
TEST(PageProtocolTest, EveryValueFormSurvivesTheTrip) {
  const char* cases[] = {
      // From the page.
      R"(["u"])",
      R"(["n"])",
      R"(["b",true])",
      R"(["b",false])",
      R"(["i",-5])",
      R"(["ui",3000000000])",
      R"(["d",1.5])",
      R"(["dn","NaN"])",
      R"(["dn","Infinity"])",
      R"(["dn","-Infinity"])",
      R"(["dt",1500000000000.0])",
      R"(["s","Gr\u00f6\u00dfe \"q\""])",
      R"(["r",-3,"o",[["request",["s","q1"]]],1])",
      R"(["r",-4,"o",[["a",["r",-5,"o",null]]]])",
      R"(["r",-5,"o",null])",
      R"(["r",-6,"a",2,[["i",1],["u"]]])",
      R"(["r",-7,"a",5000,null])",
      R"(["r",-8,"f","named"])",
      R"(["r",-9,"ab",16])",
      // To the page.
      R"(["r",0])",
      R"(["f",3,7,"fn"])",
      R"(["a",4,[["s","a"],["u"]]])",
      R"(["ab",5,"AP8="])",
      R"(["o",6,[["k",["i",1],1]],[["g",["f",7,8,"g"],["f",9,10,"g"],2]]])",
  };
  for (const char* text : cases) {
    const Json json = Json::parse(text);
    // The encoded value is dumped and parsed again, so both sides of the comparison are documents
    // read from text, as the page script receives them.
    const Json back =
        Json::parse(ipc::EncodePageValue(ipc::DecodePageValue(json)).dump());
    EXPECT_EQ(json, back) << text;
  }
}

// A snapshot reference carries an id, a kind letter, its properties and a trailing 1. It decodes
// as from the page, described because properties were given, and complete, matching the trailing
// 1.
TEST(PageProtocolTest, ValuesAreReadAsThePageMeantThem) {
  PageValue snapshot = ipc::DecodePageValue(
      Json::parse(R"(["r",-3,"o",[["request",["s","q1"]],["n",["i",2]]],1])"));
  EXPECT_EQ(Type::kPageObject, snapshot.type);
  EXPECT_EQ(-3, snapshot.id);
  EXPECT_TRUE(snapshot.from_page);
  EXPECT_TRUE(snapshot.described);
  EXPECT_TRUE(snapshot.complete);
  ASSERT_EQ(2u, snapshot.properties.size());
  EXPECT_EQ("request", snapshot.properties[0].name);
  EXPECT_EQ("q1", snapshot.properties[0].value.text);
  EXPECT_EQ(Type::kInt, snapshot.properties[1].value.type);
  EXPECT_EQ(2, snapshot.properties[1].value.number);

  // For an array reference, the number holds the length; with null in place of the items, the
  // array is not described.
  PageValue array = ipc::DecodePageValue(Json::parse(R"(["r",-6,"a",7,null])"));
  EXPECT_EQ(PageValue::ObjectKind::kArray, array.object_kind);
  EXPECT_EQ(7, array.number);
  EXPECT_FALSE(array.described);

  PageValue buffer = ipc::DecodePageValue(Json::parse(R"(["ab",5,"AP8="])"));
  EXPECT_EQ(Type::kNewArrayBuffer, buffer.type);
  // The base64 text is decoded into bytes; the two-byte length keeps the zero byte in the
  // comparison.
  EXPECT_EQ(std::string("\x00\xff", 2), buffer.text);

  EXPECT_TRUE(std::isinf(
      ipc::DecodePageValue(Json::parse(R"(["dn","-Infinity"])")).number));
  // A non-finite form whose payload is not one of the names reads as NaN rather than being
  // refused.
  EXPECT_TRUE(
      std::isnan(ipc::DecodePageValue(Json::parse(R"(["dn",7])")).number));
}

// None of these gives a known tag the fields it needs, and each decodes to undefined instead of
// throwing.
TEST(PageProtocolTest, UnreadableValuesAreUndefined) {
  const char* cases[] = {
      R"(5)",
      R"([])",
      R"([7])",
      R"(["zz"])",
      R"(["r"])",
      R"(["r","x",1])",
      R"(["r",1,5])",
      R"(["f",1])",
      R"(["f",1,"x"])",
      R"(["a",1])",
      R"(["ab",1,"***"])",
      R"(["o",1,{}])",
      R"({"t":"u"})",
  };
  for (const char* text : cases) {
    EXPECT_EQ(Type::kUndefined, ipc::DecodePageValue(Json::parse(text)).type)
        << text;
  }
  // Nesting deeper than the page ever describes is not followed.
  Json deep = Json::array({"s", "bottom"});
  for (int i = 0; i < 200; ++i)
    deep = Json::array({"a", i, Json::array({deep})});
  PageValue value = ipc::DecodePageValue(deep);
  int depth = 0;
  const PageValue* at = &value;
  // Follows the first item of each decoded array until the decoder stopped. The value where it
  // stopped must be undefined and must lie above the bottom string.
  while (at->type == Type::kNewArray && !at->items.empty()) {
    at = &at->items[0];
    ++depth;
  }
  EXPECT_EQ(Type::kUndefined, at->type);
  EXPECT_LT(depth, 200);
}

// An op is written as an array holding its verb's wire name, then its target as a bare reference
// or null, then the verb's own fields. kDefine is written as set, and an op addressed by index
// writes the index where a name would go.
TEST(PageProtocolTest, OpsAreWrittenAsThePageScriptReadsThem) {
  PageOp define;
  define.verb = Verb::kDefine;
  define.target = -3;
  define.name = "k";
  define.value.type = Type::kString;
  define.value.text = "v";
  define.attributes = 1;
  // put is given no value here, so the default undefined is written in the value slot.
  PageOp put;
  put.verb = Verb::kPut;
  put.target = 4;
  put.by_index = true;
  put.index = 2;
  PageOp get_name;
  get_name.verb = Verb::kGet;
  get_name.target = 0;
  get_name.name = "document";
  PageOp has_index;
  has_index.verb = Verb::kHas;
  has_index.target = -1;
  has_index.by_index = true;
  has_index.index = 0;
  PageOp del;
  del.verb = Verb::kDelete;
  del.target = -1;
  del.name = "x";
  PageOp keys;
  keys.verb = Verb::kKeys;
  keys.target = -2;
  PageOp length;
  length.verb = Verb::kLength;
  length.target = -2;
  // Without a self, the call writes null in the self position.
  PageOp call_window;
  call_window.verb = Verb::kCall;
  call_window.target = -8;
  call_window.arguments.push_back(PageValue::Of(Type::kNull));
  // Copies the call and gives it a self, which is then written as a reference in place of null.
  PageOp call_self = call_window;
  call_self.has_self = true;
  call_self.self = PageValue::Reference(-2);
  PageOp eval;
  eval.verb = Verb::kEval;
  eval.code = "1 + 1\n//# sourceURL=x.js";
  PageOp release;
  release.verb = Verb::kRelease;
  release.released = {-4, -5};
  PageOp query_functions;
  query_functions.verb = Verb::kQueryFunctions;
  query_functions.channel = 2;
  query_functions.name = "appAsk";
  query_functions.cancel_name = "appAskCancel";
  query_functions.attributes = 7;
  PageOp answer;
  answer.verb = Verb::kQueryAnswer;
  answer.channel = 2;
  answer.query_id = 9;
  answer.success = true;
  answer.keep = true;
  answer.text = "done";
  // Copies the success answer; a failure writes its error code in the slot where a success writes
  // 0.
  PageOp failure = answer;
  failure.success = false;
  failure.keep = false;
  failure.error_code = -1;
  failure.text = "Unhandled request";

  struct Case {
    const PageOp* op;
    const char* text;
  } cases[] = {
      {&define, R"(["set",["r",-3],"k",["s","v"],1])"},
      {&put, R"(["put",["r",4],2,["u"]])"},
      {&get_name, R"(["get",["r",0],"document"])"},
      {&has_index, R"(["has",["r",-1],0])"},
      {&del, R"(["del",["r",-1],"x"])"},
      {&keys, R"(["keys",["r",-2]])"},
      {&length, R"(["len",["r",-2]])"},
      {&call_window, R"(["call",["r",-8],null,[["n"]]])"},
      {&call_self, R"(["call",["r",-8],["r",-2],[["n"]]])"},
      {&eval, R"(["eval",null,"1 + 1\n//# sourceURL=x.js"])"},
      {&release, R"(["rel",null,[-4,-5]])"},
      {&query_functions, R"(["qfn",null,2,"appAsk","appAskCancel",7])"},
      {&answer, R"(["qa",null,2,9,true,true,0,"done"])"},
      {&failure, R"(["qa",null,2,9,false,false,-1,"Unhandled request"])"},
  };
  PageOps all;
  for (const Case& c : cases) {
    // Encoding a list of one op gives a one-element array.
    const Json encoded = ipc::EncodePageOps({*c.op});
    ASSERT_EQ(1u, encoded.size());
    EXPECT_EQ(c.text, encoded[0].dump());
    // And read back as the same op.
    PageOps back;
    // Decoding the text and encoding again must give the same JSON, so the decoder loses nothing
    // the encoder writes.
    ASSERT_TRUE(ipc::DecodePageOps(Json::parse(encoded.dump()), &back))
        << c.text;
    EXPECT_EQ(encoded, ipc::EncodePageOps(back)) << c.text;
    all.push_back(*c.op);
  }
  // Order is kept: the page runs them one after the other.
  PageOps back;
  // The whole list is encoded and decoded at once, and the verbs must come back in the same order.
  ASSERT_TRUE(ipc::DecodePageOps(ipc::EncodePageOps(all), &back));
  ASSERT_EQ(all.size(), back.size());
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(all[i].verb, back[i].verb) << i;
}

TEST(PageProtocolTest, MalformedOpsAreRefused) {
  // Refused: a wrong outer shape, an unknown verb, and a missing or mistyped target, name, index,
  // attributes, argument list, code or release list. Also refused are a target on a verb that
  // takes null, and query ops with fields missing or of the wrong type.
  const char* cases[] = {
      R"({})",
      R"([5])",
      R"([[]])",
      R"([["fly",["r",1]]])",
      R"([["get"]])",
      R"([["get",["r","1"],"x"]])",
      R"([["get",["o",1],"x"]])",
      R"([["get",["r",1],true]])",
      R"([["get",["r",1]]])",
      R"([["set",["r",1],"k",["u"]]])",
      R"([["set",["r",1],"k",["u"],"1"]])",
      R"([["put",["r",1],"0",["u"]]])",
      R"([["call",["r",1],null,{}]])",
      R"([["eval",null,5]])",
      R"([["eval",["r",1],"code"]])",
      R"([["rel",null,["x"]]])",
      R"([["qfn",null,1,"q"]])",
      R"([["qfn",null,"1","q","c",0]])",
      R"([["qfn",["r",0],1,"q","c",0]])",
      R"([["qa",null,1,2,"yes",false,0,"t"]])",
      R"([["qa",null,1,2,true,false,0,5]])",
      R"([["qa",null,1,2,true,false,0]])",
      // One bad op refuses the lot: a partial run would be worse.
      R"([["keys",["r",1]],["len"]])",
  };
  for (const char* text : cases) {
    // The output starts with one eval op so the test can see that a refused decode leaves it
    // unchanged.
    PageOps ops(1);
    ops[0].verb = Verb::kEval;
    EXPECT_FALSE(ipc::DecodePageOps(Json::parse(text), &ops)) << text;
    ASSERT_EQ(1u, ops.size()) << text;  // left alone
    EXPECT_EQ(Verb::kEval, ops[0].verb) << text;
  }
}

// An outcome is an object: v holds the value, x an exception, and gone marks a document that is no
// longer there.
TEST(PageProtocolTest, OutcomesTellValuesExceptionsAndGoneDocuments) {
  using State = PageOutcome::State;
  struct Case {
    const char* text;
    State state;
    const char* exception;
    Type type;
  } cases[] = {
      {R"({"v":["i",3]})", State::kValue, "", Type::kInt},
      {R"({"gone":false,"v":["s","a"]})", State::kValue, "", Type::kString},
      // Ops whose last one gave nothing.
      {R"({})", State::kValue, "", Type::kUndefined},
      {R"({"x":{"m":"Uncaught TypeError: no","st":"at f"}})", State::kThrew,
       "Uncaught TypeError: no", Type::kUndefined},
      {R"({"x":"malformed operation"})", State::kThrew, "malformed operation",
       Type::kUndefined},
      {R"({"x":3})", State::kThrew, "exception", Type::kUndefined},
      {R"({"gone":true})", State::kGone, "", Type::kUndefined},
      {R"({"gone":1,"v":["i",3]})", State::kGone, "", Type::kUndefined},
      {R"(null)", State::kGone, "", Type::kUndefined},
      {R"([["i",3]])", State::kGone, "", Type::kUndefined},
  };
  for (const Case& c : cases) {
    // An x object gives its m text as the exception, an x string is used as it is, and any other x
    // reads as the generic text exception. gone as true or 1, a null, or an array reads as gone
    // and drops any value. An empty object is a value of undefined.
    const PageOutcome outcome = ipc::DecodePageOutcome(Json::parse(c.text));
    EXPECT_EQ(c.state, outcome.state) << c.text;
    EXPECT_EQ(c.exception, outcome.exception) << c.text;
    EXPECT_EQ(c.type, outcome.value.type) << c.text;
    // What is passed on means the same to the renderer.
    const PageOutcome again =
        ipc::DecodePageOutcome(ipc::EncodePageOutcome(outcome));
    EXPECT_EQ(outcome.state, again.state) << c.text;
    EXPECT_EQ(outcome.exception, again.exception) << c.text;
    EXPECT_EQ(ipc::EncodePageValue(outcome.value),
              ipc::EncodePageValue(again.value))
        << c.text;
  }
  // The stack comes from the st member of an exception object.
  EXPECT_EQ("at f", ipc::DecodePageOutcome(
                        Json::parse(R"({"x":{"m":"a","st":"at f"}})"))
                        .stack);
}

// Requests are objects with kind k and key c, plus the fields of each kind; these cases cover ctx,
// cont, fn, focus, error, q and qc.
TEST(PageProtocolTest, RequestsOfEveryKindSurviveTheTrip) {
  const char* cases[] = {
      R"({"k":"ctx","c":"0123456789abcdef0123456789abcdef"})",
      R"({"k":"cont","c":"k","of":4,"r":{"v":["r",-2,"o",null]}})",
      R"({"k":"cont","c":"k","of":4,"r":{"x":{"m":"Uncaught Error: e","st":""}}})",
      R"({"k":"fn","c":"k","f":12,"t":["r",0,"o",null],"a":[["i",1],["r",-3,"a",0,[]]]})",
      R"({"k":"focus","c":"k","n":{"tag":"INPUT","name":"INPUT","editable":true,"form":true,"type":"text","value":"v","attributes":[["id","q"],["type","text"]]}})",
      R"({"k":"focus","c":"k","n":null})",
      R"({"k":"error","c":"k","m":"Uncaught Error: x","u":"kovrel://index.html","l":3,"col":9,"st":"Error: x\n  at f"})",
      R"({"k":"q","c":"k","ch":1,"id":7,"r":"echo:x","p":true})",
      R"({"k":"qc","c":"k","ch":1,"id":7})",
  };
  for (const char* text : cases) {
    const Json json = Json::parse(text);
    PageRequest request;
    ASSERT_TRUE(ipc::DecodePageRequest(json, &request)) << text;
    // The encoded request must equal the input, so no field is lost or added.
    EXPECT_EQ(json, ipc::EncodePageRequest(request)) << text;
  }

  // A function request without a t member still decodes, and its arguments keep their decoded
  // values.
  PageRequest call;
  ASSERT_TRUE(ipc::DecodePageRequest(
      Json::parse(R"({"k":"fn","c":"key","f":12,"a":[["s","x"],["b",true]]})"),
      &call));
  EXPECT_EQ(PageRequest::Kind::kFunction, call.kind);
  EXPECT_EQ("key", call.key);
  EXPECT_EQ(12, call.function_id);
  ASSERT_EQ(2u, call.arguments.size());
  EXPECT_EQ("x", call.arguments[0].text);
  EXPECT_TRUE(call.arguments[1].boolean);

  // An error request without u and st is accepted.
  PageRequest error;
  ASSERT_TRUE(ipc::DecodePageRequest(
      Json::parse(R"({"k":"error","c":"k","m":"boom","l":3,"col":9})"),
      &error));
  EXPECT_EQ("boom", error.message);
  EXPECT_EQ(3, error.line);
  EXPECT_EQ(9, error.column);

  // A kind this renderer does not serve still reaches it, as unknown.
  PageRequest unknown;
  ASSERT_TRUE(ipc::DecodePageRequest(Json::parse(R"({"k":"later","c":"k"})"),
                                     &unknown));
  EXPECT_EQ(PageRequest::Kind::kUnknown, unknown.kind);
}

TEST(PageProtocolTest, MalformedRequestsAreRefused) {
  // Each case has a member of the wrong type, a fractional number, or a query lacking its channel,
  // id or request. It may also have an of value of 4294967296, which is one more than the largest
  // unsigned 32-bit value.
  const char* cases[] = {
      R"([])",
      R"("fn")",
      R"({"k":5,"c":"k"})",
      R"({"k":"fn","c":["k"]})",
      R"({"k":"fn","c":"k","f":"1"})",
      R"({"k":"fn","c":"k","f":1.5})",
      R"({"k":"fn","c":"k","a":{"0":["i",1]}})",
      // A wrong type here used to end the renderer with an exception.
      R"({"k":"cont","c":"k","of":"4"})",
      R"({"k":"cont","c":"k","of":4294967296})",
      R"({"k":"error","c":"k","l":"3"})",
      R"({"k":"error","c":"k","col":null})",
      R"({"k":"error","c":"k","m":{}})",
      // A query names its channel, its number and its request.
      R"({"k":"q","c":"k","ch":1,"id":7,"p":false})",
      R"({"k":"q","c":"k","ch":1,"r":"x","p":false})",
      R"({"k":"q","c":"k","id":7,"r":"x","p":false})",
      R"({"k":"q","c":"k","ch":1,"id":"7","r":"x","p":false})",
      R"({"k":"q","c":"k","ch":1,"id":7,"r":5,"p":false})",
      R"({"k":"q","c":"k","ch":1,"id":7,"r":"x","p":1})",
      R"({"k":"qc","c":"k","ch":1})",
      R"({"k":"qc","c":"k","ch":1,"id":1.5})",
  };
  for (const char* text : cases) {
    PageRequest request;
    // The key starts as kept, so the test sees that a refused request is left untouched.
    request.key = "kept";
    EXPECT_FALSE(ipc::DecodePageRequest(Json::parse(text), &request)) << text;
    EXPECT_EQ("kept", request.key) << text;
  }
}

TEST(PageProtocolTest, AFocusedNodeKeepsWhatIsReadable) {
  // Node members of the wrong type fall back instead of refusing the request. editable given as
  // yes reads false, and a numeric value reads as empty. Attributes that are not two strings are
  // dropped, leaving id and rows.
  PageRequest focus;
  ASSERT_TRUE(ipc::DecodePageRequest(
      Json::parse(
          R"({"k":"focus","c":"k","n":{"tag":"TEXTAREA",)"
          R"("editable":"yes","form":true,"value":7,)"
          R"("attributes":[["id","t"],["bad"],[1,"x"],["rows","3"]]}})"),
      &focus));
  ASSERT_TRUE(focus.has_node);
  EXPECT_EQ("TEXTAREA", focus.node.tag);
  EXPECT_FALSE(focus.node.editable);
  EXPECT_TRUE(focus.node.form_control);
  EXPECT_EQ("", focus.node.value);
  ASSERT_EQ(2u, focus.node.attributes.size());
  EXPECT_EQ("id", focus.node.attributes[0].first);
  EXPECT_EQ("3", focus.node.attributes[1].second);

  // No element focused.
  for (const char* text :
       {R"({"k":"focus","c":"k","n":null})", R"({"k":"focus","c":"k"})",
        R"({"k":"focus","c":"k","n":"BODY"})"}) {
    // A null, absent or non-object node is accepted and means no element is focused.
    PageRequest none;
    ASSERT_TRUE(ipc::DecodePageRequest(Json::parse(text), &none)) << text;
    EXPECT_FALSE(none.has_node) << text;
  }
}

// The expected texts list keys in sorted order, because nlohmann::json keeps object members in a
// sorted map. need, ops and token appear only when set, and a default answer is an empty object.
TEST(PageProtocolTest, AnswersAreWrittenAsThePageScriptReadsThem) {
  PageOp get;
  get.verb = Verb::kGet;
  get.target = -2;
  get.name = "x";
  PageOp release;
  release.verb = Verb::kRelease;
  release.released = {-4};
  PageAnswer need;
  need.has_need = true;
  need.need = {get};
  need.token = 3;
  need.ops = {release};
  PageAnswer value_with_ops = PageAnswer::Value(PageValue::Of(Type::kNull));
  value_with_ops.ops = {release};

  struct Case {
    PageAnswer answer;
    const char* text;
  } cases[] = {
      {PageAnswer(), R"({})"},
      {PageAnswer::Gone(), R"({"gone":true})"},
      {PageAnswer::Threw("Unhandled function"),
       R"({"x":"Unhandled function"})"},
      {PageAnswer::Value(PageValue::Undefined()), R"({"v":["u"]})"},
      {value_with_ops, R"({"ops":[["rel",null,[-4]]],"v":["n"]})"},
      {need,
       R"({"need":[["get",["r",-2],"x"]],"ops":[["rel",null,[-4]]],"token":3})"},
  };
  for (const Case& c : cases) {
    const Json encoded = ipc::EncodePageAnswer(c.answer);
    EXPECT_EQ(c.text, encoded.dump());
    PageAnswer back;
    // Each text is decoded and encoded again to the same JSON.
    ASSERT_TRUE(ipc::DecodePageAnswer(Json::parse(c.text), &back)) << c.text;
    EXPECT_EQ(encoded, ipc::EncodePageAnswer(back)) << c.text;
  }
}

TEST(PageProtocolTest, MalformedAnswersAreRefused) {
  // Refused: a non-object, a gone that is not a boolean, and an exception object where an answer
  // takes only text. Also refused are a token that is not a number, a need that is not an array,
  // and a need or ops list holding a malformed op.
  const char* cases[] = {
      R"([])",
      R"({"gone":"yes"})",
      R"({"x":{"m":"no"}})",
      R"({"token":"3","need":[]})",
      R"({"need":{}})",
      R"({"need":[["get"]]})",
      R"({"ops":[["fly",["r",1]]]})",
  };
  for (const char* text : cases) {
    // The answer starts with a known exception so the test sees that a refusal leaves it alone.
    PageAnswer answer = PageAnswer::Threw("kept");
    EXPECT_FALSE(ipc::DecodePageAnswer(Json::parse(text), &answer)) << text;
    EXPECT_EQ("kept", answer.exception) << text;
  }
}

}  // namespace
