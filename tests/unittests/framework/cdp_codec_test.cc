// The protocol's commands and events as the browser writes and reads them:
// optional fields go out only when set, lenient decoding of what peers
// omit or mistype, and the conversions from the framework's input values
// and error names.

#include <string>
#include <vector>

#include "cdp/browser.h"
#include "cdp/emulation.h"
#include "cdp/fetch.h"
#include "cdp/input.h"
#include "cdp/io.h"
#include "cdp/net_errors.h"
#include "cdp/network.h"
#include "cdp/page.h"
#include "cdp/runtime.h"
#include "cdp/security.h"
#include "cdp/target.h"
#include "cdp/tracing.h"
#include "gtest/gtest.h"

namespace {

using devtools::Json;

// Each framework flag maps to one protocol bit; all four together give 15, and shift alone gives
// 8, as the key event below shows.
TEST(CdpInputTest, EventFlagsBecomeProtocolModifiers) {
  struct Case {
    uint32 flags;
    int modifiers;
  } cases[] = {
      {EVENTFLAG_NONE, 0},
      {EVENTFLAG_ALT_DOWN, cdp::input::kAlt},
      {EVENTFLAG_CONTROL_DOWN, cdp::input::kControl},
      {EVENTFLAG_COMMAND_DOWN, cdp::input::kMeta},
      {EVENTFLAG_SHIFT_DOWN, cdp::input::kShift},
      {EVENTFLAG_SHIFT_DOWN | EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN |
           EVENTFLAG_COMMAND_DOWN,
       15},
      // Lock states and buttons have no modifier bit.
      {EVENTFLAG_CAPS_LOCK_ON | EVENTFLAG_NUM_LOCK_ON |
           EVENTFLAG_LEFT_MOUSE_BUTTON | EVENTFLAG_ALTGR_DOWN,
       0},
  };
  for (const Case& c : cases) {
    // Streaming the flags names the failing case.
    EXPECT_EQ(cdp::input::ModifiersFromEventFlags(c.flags), c.modifiers)
        << "flags " << c.flags;
  }
  EXPECT_STREQ(cdp::input::MouseButtonName(MBT_LEFT), "left");
  EXPECT_STREQ(cdp::input::MouseButtonName(MBT_MIDDLE), "middle");
  EXPECT_STREQ(cdp::input::MouseButtonName(MBT_RIGHT), "right");
}

TEST(CdpInputTest, KeyEventsCarryTextOnlyForCharacters) {
  CefKeyEvent down;
  down.type = KEYEVENT_RAWKEYDOWN;
  // The encoding sends windows_key_code as nativeVirtualKeyCode as well; native_key_code does not
  // appear in the output.
  down.windows_key_code = 0x41;
  down.native_key_code = 0x1e0001;
  down.modifiers = EVENTFLAG_SHIFT_DOWN;
  // A character is set, but the expected JSON has no text fields, since only char events carry
  // text.
  down.character = L'A';
  EXPECT_EQ(ToJson(cdp::input::KeyEventFrom(down)),
            Json({{"type", "rawKeyDown"},
                  {"modifiers", 8},
                  {"windowsVirtualKeyCode", 0x41},
                  {"nativeVirtualKeyCode", 0x41},
                  {"isSystemKey", false}}));

  CefKeyEvent character;
  character.type = KEYEVENT_CHAR;
  character.windows_key_code = 0xe9;
  // 0xe9 goes out as the two bytes "\xc3\xa9".
  character.character = 0xe9;  // é: text goes out as UTF-8
  // A nonzero is_system_key reads as true.
  character.is_system_key = 1;
  Json json = ToJson(cdp::input::KeyEventFrom(character));
  EXPECT_EQ(json["type"], "char");
  EXPECT_EQ(json["text"], "\xc3\xa9");
  EXPECT_EQ(json["unmodifiedText"], "\xc3\xa9");  // falls back to the text
  EXPECT_EQ(json["isSystemKey"], true);
  // Once an unmodified character is set, it is used instead of the text.
  character.unmodified_character = L'e';
  EXPECT_EQ(ToJson(cdp::input::KeyEventFrom(character))["unmodifiedText"], "e");

  struct Case {
    cef_key_event_type_t type;
    const char* name;
  } cases[] = {{KEYEVENT_RAWKEYDOWN, "rawKeyDown"},
               {KEYEVENT_KEYDOWN, "keyDown"},
               {KEYEVENT_KEYUP, "keyUp"},
               {KEYEVENT_CHAR, "char"}};
  // Every key event type has a protocol name.
  for (const Case& c : cases)
    EXPECT_STREQ(cdp::input::KeyEventTypeName(c.type), c.name);
}

TEST(CdpInputTest, MouseAndDragEventsSendOnlyWhatIsSet) {
  cdp::input::DispatchMouseEvent move;
  move.type = "mouseMoved";
  move.x = 3;
  move.y = 4;
  // With nothing optional set, only type, x, y and modifiers go out; modifiers is 0 even when
  // unset.
  EXPECT_EQ(
      ToJson(move),
      Json({{"type", "mouseMoved"}, {"x", 3}, {"y", 4}, {"modifiers", 0}}));
  cdp::input::DispatchMouseEvent wheel = move;
  wheel.type = "mouseWheel";
  // A delta set to 0 still goes out, so optional fields are sent on presence, not on a nonzero
  // value.
  wheel.delta_x = 0;
  wheel.delta_y = -120;
  wheel.button = "none";
  Json json = ToJson(wheel);
  EXPECT_EQ(json["deltaX"], 0);
  EXPECT_EQ(json["deltaY"], -120);
  EXPECT_EQ(json["button"], "none");
  // clickCount was never set, so it is absent.
  EXPECT_FALSE(json.contains("clickCount"));

  cdp::input::DispatchDragEvent drag;
  drag.type = "drop";
  drag.x = 1.5;
  // An empty title that is set goes out as ""; the second item leaves title unset, so it has none.
  drag.data.items.push_back({"text/uri-list", "http://a/", std::string(), {}});
  drag.data.items.push_back({"text/plain", "hi", {}, {}});
  drag.data.drag_operations_mask = 1;
  json = ToJson(drag);
  EXPECT_EQ(json["x"], 1.5);
  EXPECT_EQ(json["data"]["items"][0], Json({{"mimeType", "text/uri-list"},
                                            {"data", "http://a/"},
                                            {"title", ""}}));
  EXPECT_EQ(json["data"]["items"][1],
            Json({{"mimeType", "text/plain"}, {"data", "hi"}}));
  // files is left out until set; set to one path, it becomes a one-element array.
  EXPECT_FALSE(json["data"].contains("files"));
  drag.data.files = std::vector<std::string>{"/tmp/a"};
  EXPECT_EQ(ToJson(drag)["data"]["files"], Json::array({"/tmp/a"}));
}

// Each case pairs an encoding with the exact JSON expected, so any extra key fails the comparison.
TEST(CdpCommandTest, OptionalParametersGoOutOnlyWhenSet) {
  // The actual values are computed when the array is built, before any case is compared.
  struct Case {
    const char* name;
    Json actual;
    Json expected;
  } cases[] = {
      {"navigate main",
       ToJson(cdp::page::Navigate{"http://a/", ""}),
       {{"url", "http://a/"}}},
      {"navigate frame",
       ToJson(cdp::page::Navigate{"http://a/", "F"}),
       {{"url", "http://a/"}, {"frameId", "F"}}},
      {"reload", ToJson(cdp::page::Reload{}), Json::object()},
      {"reload ignoring cache",
       ToJson(cdp::page::Reload{true}),
       {{"ignoreCache", true}}},
      {"dialog",
       ToJson(cdp::page::HandleJavaScriptDialog{true, ""}),
       {{"accept", true}}},
      {"prompt",
       ToJson(cdp::page::HandleJavaScriptDialog{false, "x"}),
       {{"accept", false}, {"promptText", "x"}}},
      {"evaluate",
       ToJson(cdp::runtime::Evaluate{"1", {}, {}, 0}),
       {{"expression", "1"}}},
      {"evaluate in context",
       ToJson(cdp::runtime::Evaluate{"1", true, false, 7}),
       {{"expression", "1"},
        {"returnByValue", true},
        {"silent", false},
        {"contextId", 7}}},
      {"create in default context",
       ToJson(cdp::target::CreateTarget{"about:blank", ""}),
       {{"url", "about:blank"}}},
      {"attach",
       ToJson(cdp::target::AttachToTarget{"T"}),
       {{"targetId", "T"}, {"flatten", true}}},
      {"metrics",
       ToJson(cdp::emulation::SetDeviceMetricsOverride{10, 20, 1.2, false}),
       {{"width", 10},
        {"height", 20},
        {"deviceScaleFactor", 1.2},
        {"mobile", false}}},
      {"fetch",
       ToJson(cdp::fetch::Enable{{{"*x", "Request"}}, true}),
       {{"patterns",
         Json::array({{{"urlPattern", "*x"}, {"requestStage", "Request"}}})},
        {"handleAuthRequests", true}}},
      {"screencast ack",
       ToJson(cdp::page::ScreencastFrameAck{5}),
       {{"sessionId", 5}}},
      {"evaluate awaiting",
       ToJson(cdp::runtime::Evaluate{"p", true, {}, 0, true}),
       {{"expression", "p"}, {"returnByValue", true}, {"awaitPromise", true}}},
      {"print with defaults",
       ToJson(cdp::page::PrintToPdf{false, true, false, "ReturnAsBase64", 8.5,
                                    11}),
       {{"landscape", false},
        {"printBackground", true},
        {"displayHeaderFooter", false},
        {"transferMode", "ReturnAsBase64"},
        {"paperWidth", 8.5},
        {"paperHeight", 11}}},
      {"print with margins and bands",
       ToJson(cdp::page::PrintToPdf{true, false, true, "ReturnAsBase64", 1, 2,
                                    0.5, 0.0, 0.1, 0.2, 0.3, "H", "F"}),
       {{"landscape", true},
        {"printBackground", false},
        {"displayHeaderFooter", true},
        {"transferMode", "ReturnAsBase64"},
        {"paperWidth", 1},
        {"paperHeight", 2},
        {"scale", 0.5},
        {"marginTop", 0.0},
        {"marginRight", 0.1},
        {"marginBottom", 0.2},
        {"marginLeft", 0.3},
        {"headerTemplate", "H"},
        {"footerTemplate", "F"}}},
      {"load resource",
       ToJson(cdp::network::LoadNetworkResource{
           "F", "http://a/i.png", {true, false}}),
       {{"frameId", "F"},
        {"url", "http://a/i.png"},
        {"options", {{"disableCache", true}, {"includeCredentials", false}}}}},
      {"io read",
       ToJson(cdp::io::Read{"S", 1 << 20}),
       {{"handle", "S"}, {"size", 1 << 20}}},
      {"io read default size", ToJson(cdp::io::Read{"S"}), {{"handle", "S"}}},
      {"io close", ToJson(cdp::io::Close{"S"}), {{"handle", "S"}}},
      {"trace default categories",
       ToJson(cdp::tracing::Start{}),
       {{"transferMode", "ReportEvents"}}},
      {"trace categories",
       ToJson(cdp::tracing::Start{"blink,v8"}),
       {{"transferMode", "ReportEvents"}, {"categories", "blink,v8"}}},
      {"trace end", ToJson(cdp::tracing::End{}), Json::object()},
      {"downloads of the browser",
       ToJson(cdp::browser::SetDownloadBehavior{"allowAndName", "/tmp/d", true,
                                                ""}),
       {{"behavior", "allowAndName"},
        {"downloadPath", "/tmp/d"},
        {"eventsEnabled", true}}},
      {"downloads of a context",
       ToJson(cdp::browser::SetDownloadBehavior{"allowAndName", "/tmp/d", true,
                                                "C"}),
       {{"behavior", "allowAndName"},
        {"downloadPath", "/tmp/d"},
        {"eventsEnabled", true},
        {"browserContextId", "C"}}},
      {"downloads denied",
       ToJson(cdp::browser::SetDownloadBehavior{"deny"}),
       {{"behavior", "deny"}, {"eventsEnabled", false}}},
      {"cancel download",
       ToJson(cdp::browser::CancelDownload{"G", ""}),
       {{"guid", "G"}}},
      {"cancel download of a context",
       ToJson(cdp::browser::CancelDownload{"G", "C"}),
       {{"guid", "G"}, {"browserContextId", "C"}}},
      {"create context", ToJson(cdp::target::CreateBrowserContext{}),
       Json::object()},
      {"dispose context",
       ToJson(cdp::target::DisposeBrowserContext{"C"}),
       {{"browserContextId", "C"}}},
  };
  // Across the table, empty strings, a context id of 0 and unset optionals are left out. Values
  // explicitly set to 0 or false, such as marginTop 0.0 or silent false, still go out.
  // AttachToTarget always adds flatten true, tracing Start always sends transferMode, and
  // SetDownloadBehavior always sends eventsEnabled.
  for (const Case& c : cases)
    EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(CdpEventTest, PageEventsDecodeWhatPeersSendAndDefaultTheRest) {
  cdp::page::FrameNavigated navigated;
  // Nested frame fields are copied into snake_case members.
  ASSERT_TRUE(FromJson(Json::parse(R"({"frame":{"id":"F1","parentId":"F0",
      "loaderId":"L","url":"http://a/b","urlFragment":"#c","name":"n",
      "unreachableUrl":"http://x/"},"type":"Navigation"})"),
                       &navigated));
  EXPECT_EQ(navigated.frame.id, "F1");
  EXPECT_EQ(navigated.frame.parent_id, "F0");
  EXPECT_EQ(navigated.frame.url, "http://a/b");
  EXPECT_EQ(navigated.frame.url_fragment, "#c");
  EXPECT_EQ(navigated.frame.unreachable_url, "http://x/");
  EXPECT_EQ(navigated.frame.name, "n");

  // Missing or mistyped fields read as empty, never throw.
  cdp::page::FrameNavigated odd;
  // A numeric id is not turned into text, and a null url reads as empty; FromJson still succeeds.
  ASSERT_TRUE(FromJson(Json::parse(R"({"frame":{"id":5,"url":null}})"), &odd));
  EXPECT_EQ(odd.frame.id, "");
  EXPECT_EQ(odd.frame.url, "");
  cdp::page::ScreencastFrame frame;
  // A sessionId given as a string reads as 0 rather than being parsed.
  ASSERT_TRUE(
      FromJson(Json::parse(R"({"data":"QUJD","sessionId":"7"})"), &frame));
  EXPECT_EQ(frame.data, "QUJD");
  EXPECT_EQ(frame.session_id, 0);

  cdp::page::JavascriptDialogOpening dialog;
  ASSERT_TRUE(FromJson(Json::parse(R"({"url":"http://a/","message":"m",
      "type":"prompt","defaultPrompt":"d","hasBrowserHandler":false})"),
                       &dialog));
  EXPECT_EQ(dialog.type, "prompt");
  EXPECT_EQ(dialog.message, "m");
  EXPECT_EQ(dialog.default_prompt, "d");
  EXPECT_EQ(dialog.url, "http://a/");

  cdp::network::ResponseReceived response;
  ASSERT_TRUE(FromJson(Json::parse(R"({"requestId":"R","frameId":"F",
      "type":"Document","response":{"status":404,"url":"http://a/"}})"),
                       &response));
  // status comes from the nested response object, type from the top level.
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.type, "Document");
  cdp::network::RequestWillBeSent request;
  ASSERT_TRUE(FromJson(Json::parse(R"({"requestId":"R","frameId":"F",
      "type":"Document","request":{"url":"http://a/"}})"),
                       &request));
  // url is lifted from the nested request object.
  EXPECT_EQ(request.url, "http://a/");
}

TEST(CdpResultTest, ResultsDecodeWhatPeersSendAndDefaultTheRest) {
  cdp::page::PrintToPdfResult printed;
  ASSERT_TRUE(
      FromJson(Json::parse(R"({"data":"JVBERg==","stream":"x"})"), &printed));
  EXPECT_EQ(printed.data, "JVBERg==");
  // Reusing printed shows that a mistyped data clears the earlier value instead of keeping it.
  ASSERT_TRUE(FromJson(Json::parse(R"({"data":7})"), &printed));
  EXPECT_EQ(printed.data, "");

  cdp::network::LoadNetworkResourceResult loaded;
  // The fields are read from the nested resource object.
  ASSERT_TRUE(FromJson(Json::parse(R"({"resource":{"success":true,
      "httpStatusCode":200,"stream":"S1","headers":{}}})"),
                       &loaded));
  EXPECT_TRUE(loaded.success);
  EXPECT_EQ(loaded.http_status_code, 200);
  EXPECT_EQ(loaded.stream, "S1");
  cdp::network::LoadNetworkResourceResult failed;
  ASSERT_TRUE(FromJson(Json::parse(R"({"resource":{"success":false,
      "netErrorName":"net::ERR_FAILED"}})"),
                       &failed));
  // With only success and an error name, status reads 0 and stream empty.
  EXPECT_FALSE(failed.success);
  EXPECT_EQ(failed.http_status_code, 0);
  EXPECT_EQ(failed.stream, "");

  cdp::target::CreateBrowserContextResult context;
  ASSERT_TRUE(FromJson(Json::parse(R"({"browserContextId":"C1"})"), &context));
  EXPECT_EQ(context.browser_context_id, "C1");
  // An empty object resets the earlier id to "".
  ASSERT_TRUE(FromJson(Json::object(), &context));
  EXPECT_EQ(context.browser_context_id, "");

  cdp::io::ReadResult chunk;
  ASSERT_TRUE(FromJson(
      Json::parse(R"({"data":"QUJD","base64Encoded":true,"eof":false})"),
      &chunk));
  EXPECT_EQ(chunk.data, "QUJD");
  EXPECT_TRUE(chunk.base64_encoded);
  EXPECT_FALSE(chunk.eof);
  cdp::tracing::DataCollected data;
  ASSERT_TRUE(
      FromJson(Json::parse(R"({"value":[{"name":"a","ts":1},[2]]})"), &data));
  ASSERT_EQ(data.value.size(), 2u);
  // The object is compared after parsing, so its key order in the text does not matter; the array
  // keeps its exact text "[2]".
  EXPECT_EQ(Json::parse(data.value[0]), Json({{"name", "a"}, {"ts", 1}}));
  EXPECT_EQ(data.value[1], "[2]");
  // A batch without a list of events is not one.
  EXPECT_FALSE(FromJson(Json::parse(R"({"value":{"name":"a"}})"), &data));
  EXPECT_TRUE(data.value.empty());
  // A missing value fails as well.
  EXPECT_FALSE(FromJson(Json::object(), &data));

  // A reader must not loop on a chunk that does not say there is more.
  cdp::io::ReadResult bare;
  ASSERT_TRUE(FromJson(Json::parse(R"({"data":"x"})"), &bare));
  EXPECT_FALSE(bare.base64_encoded);
  // Without the flags, base64_encoded reads false and eof true.
  EXPECT_TRUE(bare.eof);
}

TEST(CdpEventTest, RuntimeEventsAndValuesReadAsTheConsoleShowsThem) {
  struct Case {
    const char* remote;
    const char* shown;
  } cases[] = {
      {R"({"type":"string","value":"text"})", "text"},
      {R"({"type":"number","value":42})", "42"},
      {R"({"type":"object","value":{"a":[1,true]}})", R"({"a":[1,true]})"},
      {R"({"type":"number","unserializableValue":"NaN","description":"NaN"})",
       "NaN"},
      {R"({"type":"object","description":"Window"})", "Window"},
      {R"({"type":"undefined"})", ""},
  };
  // Describe shows a string value without quotes, a number as text and an object value as compact
  // JSON. It falls back to the description for NaN and for an object without a value; undefined
  // shows as empty.
  for (const Case& c : cases) {
    cdp::runtime::RemoteObject object;
    ASSERT_TRUE(FromJson(Json::parse(c.remote), &object));
    EXPECT_EQ(cdp::runtime::Describe(object), c.shown) << c.remote;
  }

  cdp::runtime::ConsoleApiCalled console;
  ASSERT_TRUE(FromJson(Json::parse(R"({"type":"warning","args":[
      {"type":"string","value":"a"},{"type":"number","value":1}],
      "stackTrace":{"callFrames":[{"url":"http://a/s.js","lineNumber":9},
      {"url":"http://a/t.js","lineNumber":1}]}})"),
                       &console));
  EXPECT_EQ(console.type, "warning");
  ASSERT_EQ(console.args.size(), 2u);
  EXPECT_EQ(cdp::runtime::Describe(console.args[1]), "1");
  EXPECT_TRUE(console.has_stack);
  EXPECT_EQ(console.url, "http://a/s.js");
  EXPECT_EQ(console.line_number, 9);

  cdp::runtime::ExceptionThrown thrown;
  ASSERT_TRUE(FromJson(Json::parse(R"({"timestamp":1,"exceptionDetails":{
      "text":"Uncaught","lineNumber":3,"url":"http://a/",
      "exception":{"type":"object","description":"Error: x"}}})"),
                       &thrown));
  // has_exception is set by an exception object inside exceptionDetails.
  EXPECT_TRUE(thrown.has_exception);
  EXPECT_EQ(cdp::runtime::Describe(thrown.exception), "Error: x");
  EXPECT_EQ(thrown.line_number, 3);
  cdp::runtime::ExceptionThrown bare;
  ASSERT_TRUE(
      FromJson(Json::parse(R"({"exceptionDetails":{"text":"t"}})"), &bare));
  // Without that object, has_exception is false but the text is still read.
  EXPECT_FALSE(bare.has_exception);
  EXPECT_EQ(bare.text, "t");

  cdp::runtime::ExecutionContextCreated context;
  ASSERT_TRUE(FromJson(Json::parse(R"({"context":{"id":3,"origin":"x",
      "auxData":{"isDefault":true,"frameId":"F"}}})"),
                       &context));
  EXPECT_EQ(context.context_id, 3);
  // isDefault and frameId come from the context's auxData.
  EXPECT_TRUE(context.is_default);
  EXPECT_EQ(context.frame_id, "F");

  cdp::runtime::BindingCalled binding;
  ASSERT_TRUE(FromJson(Json::parse(R"({"name":"b","payload":"p"})"), &binding));
  // A missing context id reads as -1, not 0.
  EXPECT_EQ(binding.execution_context_id, -1);  // no context is "unknown"

  cdp::runtime::EvaluateResult evaluated;
  ASSERT_TRUE(
      FromJson(Json::parse(R"({"result":{"type":"string","value":"1,2"}})"),
               &evaluated));
  // A string result is flagged, and its text is kept unsplit.
  EXPECT_TRUE(evaluated.result.value_is_string);
  EXPECT_EQ(evaluated.result.value, "1,2");
}

TEST(CdpNetErrorsTest, ErrorNamesBecomeFrameworkCodesAndBack) {
  struct Case {
    const char* text;
    cef_errorcode_t code;
  } cases[] = {
      {"net::ERR_NAME_NOT_RESOLVED", ERR_NAME_NOT_RESOLVED},
      {"ERR_NAME_NOT_RESOLVED", ERR_NAME_NOT_RESOLVED},
      {"net::ERR_ABORTED", ERR_ABORTED},
      {"net::ERR_CERT_AUTHORITY_INVALID", ERR_CERT_AUTHORITY_INVALID},
      {"net::ERR_SOMETHING_NEW", ERR_FAILED},
      {"", ERR_FAILED},
  };
  // The "net::" prefix is optional; an unknown name and the empty string both give ERR_FAILED.
  for (const Case& c : cases)
    EXPECT_EQ(cdp::NetErrorFromText(c.text), c.code) << c.text;
  EXPECT_STREQ(cdp::ErrorReasonFor(ERR_NAME_NOT_RESOLVED), "NameNotResolved");
  EXPECT_STREQ(cdp::ErrorReasonFor(ERR_ABORTED), "Aborted");
  // Not every code has its own reason: the certificate error maps to "Failed".
  EXPECT_STREQ(cdp::ErrorReasonFor(ERR_CERT_AUTHORITY_INVALID), "Failed");
}

}  // namespace

namespace {

TEST(CdpFetchTest, AnswersToPausedRequestsSendOnlyWhatIsSet) {
  // Only requestId is set, so only requestId goes out.
  cdp::fetch::ContinueRequest unchanged;
  unchanged.request_id = "R1";
  cdp::fetch::ContinueRequest elsewhere;
  // Setting a url and interceptResponse adds exactly those two keys.
  elsewhere.request_id = "R1";
  elsewhere.url = "http://b/";
  elsewhere.intercept_response = true;
  struct Case {
    const char* name;
    Json actual;
    Json expected;
  } cases[] = {
      {"fail",
       ToJson(cdp::fetch::FailRequest{"R1", "Aborted"}),
       {{"requestId", "R1"}, {"errorReason", "Aborted"}}},
      {"continue unchanged", ToJson(unchanged), {{"requestId", "R1"}}},
      {"continue elsewhere, stopping at the response",
       ToJson(elsewhere),
       {{"requestId", "R1"},
        {"url", "http://b/"},
        {"interceptResponse", true}}},
      {"redirect without a body",
       ToJson(cdp::fetch::FulfillRequest{
           "R1", 302, {{"Location", "http://b/"}}, std::nullopt, ""}),
       {{"requestId", "R1"},
        {"responseCode", 302},
        {"responseHeaders",
         Json::array({{{"name", "Location"}, {"value", "http://b/"}}})}}},
      {"empty body",
       ToJson(cdp::fetch::FulfillRequest{"R1", 503, {}, std::string(), ""}),
       {{"requestId", "R1"},
        {"responseCode", 503},
        {"responseHeaders", Json::array()},
        {"body", ""}}},
      {"body with a phrase",
       ToJson(cdp::fetch::FulfillRequest{
           "R1", 200, {{"A", "1"}, {"A", "2"}}, std::string("hi\0!", 4), "OK"}),
       {{"requestId", "R1"},
        {"responseCode", 200},
        {"responseHeaders", Json::array({{{"name", "A"}, {"value", "1"}},
                                         {{"name", "A"}, {"value", "2"}}})},
        {"body", "aGkAIQ=="},
        {"responsePhrase", "OK"}}},
      {"body",
       ToJson(cdp::fetch::GetResponseBody{"R1"}),
       {{"requestId", "R1"}}},
  };
  // A body of std::nullopt leaves body out, while an empty string sends "body":"". responseHeaders
  // is always an array, even when empty, and duplicate names keep their order. The body is sent as
  // base64 with its NUL byte kept, since the string is built with length 4. responsePhrase goes
  // out only when non-empty.
  for (const Case& c : cases)
    EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(CdpFetchTest, PausedRequestsDecodeBothStages) {
  cdp::fetch::RequestPaused sent;
  // Headers arrive as an object; the non-string X-Odd is expected to be dropped.
  ASSERT_TRUE(FromJson(Json::parse(R"({"requestId":"interception-1",
      "networkId":"N1","frameId":"F1","resourceType":"Document",
      "request":{"url":"http://a/p","urlFragment":"#top","method":"POST",
        "headers":{"Accept":"text/html","X-Odd":5},
        "postData":"a=1",
        "postDataEntries":[{"bytes":"YT0x"},{"bytes":"!!"},{"bytes":"Jg=="}]}})"),
                       &sent));
  EXPECT_EQ(sent.request_id, "interception-1");
  EXPECT_EQ(sent.network_id, "N1");
  EXPECT_EQ(sent.frame_id, "F1");
  EXPECT_EQ(sent.resource_type, "Document");
  EXPECT_EQ(sent.request.url, "http://a/p");
  EXPECT_EQ(sent.request.url_fragment, "#top");
  EXPECT_EQ(sent.request.method, "POST");
  // Only headers with a text value; a part that does not decode is left out.
  EXPECT_EQ(sent.request.headers,
            (std::vector<std::pair<std::string, std::string>>{
                {"Accept", "text/html"}}));
  EXPECT_EQ(sent.request.post_data, "a=1");
  // The entries that decode are joined in order, and the "!!" entry is skipped, giving "a=1&".
  EXPECT_EQ(sent.request.post_data_bytes, "a=1&");
  // No response fields means the request is paused at the request stage.
  EXPECT_FALSE(sent.at_response);
  EXPECT_FALSE(sent.response_failed);

  cdp::fetch::RequestPaused answered;
  ASSERT_TRUE(FromJson(Json::parse(R"({"requestId":"interception-2",
      "request":{"url":"http://a/"},"responseStatusCode":301,
      "responseStatusText":"Moved","responseHeaders":[
        {"name":"Location","value":"/b"},{"name":"Set-Cookie","value":"c=1"}]})"),
                       &answered));
  // A response status marks the response stage, and the header array keeps its order.
  EXPECT_TRUE(answered.at_response);
  EXPECT_FALSE(answered.response_failed);
  EXPECT_EQ(answered.response_status_code, 301);
  EXPECT_EQ(answered.response_status_text, "Moved");
  EXPECT_EQ(answered.response_headers,
            (std::vector<cdp::fetch::HeaderEntry>{{"Location", "/b"},
                                                  {"Set-Cookie", "c=1"}}));

  // A failed response has no status, and is still at the response stage.
  cdp::fetch::RequestPaused failed;
  ASSERT_TRUE(FromJson(Json::parse(R"({"requestId":"interception-3",
      "responseErrorReason":"Failed","request":7})"),
                       &failed));
  // An error reason alone sets both flags.
  EXPECT_TRUE(failed.at_response);
  EXPECT_TRUE(failed.response_failed);
  EXPECT_EQ(failed.response_status_code, 0);
  // A request that is not an object reads as an empty url, and decoding still succeeds.
  EXPECT_EQ(failed.request.url, "");
}

TEST(CdpFetchTest, ResponseBodiesDecodeOrFailAsMalformed) {
  struct Case {
    const char* name;
    const char* result;
    bool ok;
    std::string body;
  } cases[] = {
      {"text", R"({"body":"<p>","base64Encoded":false})", true, "<p>"},
      {"encoded", R"({"body":"aGkAIQ==","base64Encoded":true})", true,
       std::string("hi\0!", 4)},
      {"not base64", R"({"body":"%%%","base64Encoded":true})", false, ""},
      {"no flag", R"({"body":"aGk="})", true, "aGk="},
  };
  // An encoded body is decoded, text is kept as is, and a body without the flag is kept undecoded;
  // a body that fails to decode gives kMalformed instead of a result.
  for (const Case& c : cases) {
    devtools::CommandResult raw;
    // raw.ok is set, so only decoding of the result can fail here.
    raw.ok = true;
    raw.result = Json::parse(c.result);
    cdp::Response<cdp::fetch::ResponseBody> r =
        cdp::DecodeResponse<cdp::fetch::ResponseBody>(raw);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    if (c.ok)
      EXPECT_EQ(r.result.body, c.body) << c.name;
    else
      EXPECT_EQ(r.error_code, devtools::CommandResult::kMalformed) << c.name;
  }
}

TEST(CdpBrowserWideTest, CommandsAndEventsOfTheBrowserTarget) {
  EXPECT_EQ(ToJson(cdp::security::SetOverrideCertificateErrors{true}),
            Json({{"override", true}}));
  EXPECT_EQ(ToJson(cdp::security::HandleCertificateError{4, "cancel"}),
            Json({{"eventId", 4}, {"action", "cancel"}}));
  EXPECT_EQ(ToJson(cdp::security::Enable{}), Json::object());
  EXPECT_EQ(ToJson(cdp::target::SetDiscoverTargets{true}),
            Json({{"discover", true}}));
  // The window state is nested under bounds.
  EXPECT_EQ(
      ToJson(cdp::browser::SetWindowBounds{3, "fullscreen"}),
      Json({{"windowId", 3}, {"bounds", {{"windowState", "fullscreen"}}}}));
  EXPECT_EQ(ToJson(cdp::page::RemoveScriptToEvaluateOnNewDocument{"7"}),
            Json({{"identifier", "7"}}));

  // A window is only known when the browser names one.
  cdp::browser::WindowForTarget window;
  ASSERT_TRUE(FromJson(Json::parse(R"({"windowId":12,"bounds":{}})"), &window));
  EXPECT_EQ(window.window_id, 12);
  // Without a windowId, decoding fails.
  EXPECT_FALSE(FromJson(Json::parse(R"({"bounds":{}})"), &window));

  cdp::security::CertificateError certificate;
  ASSERT_TRUE(FromJson(Json::parse(R"({"eventId":5,
      "errorType":"net::ERR_CERT_DATE_INVALID","requestURL":"https://a/"})"),
                       &certificate));
  EXPECT_EQ(certificate.event_id, 5);
  EXPECT_EQ(certificate.error_type, "net::ERR_CERT_DATE_INVALID");
  EXPECT_EQ(certificate.request_url, "https://a/");

  cdp::page::WindowOpen open;
  ASSERT_TRUE(FromJson(Json::parse(R"({"url":"http://a/","windowName":"w",
      "windowFeatures":["width=300",4,"popup"],"userGesture":true})"),
                       &open));
  EXPECT_EQ(open.url, "http://a/");
  EXPECT_EQ(open.window_name, "w");
  // The non-string entry 4 is dropped, and the others keep their order.
  EXPECT_EQ(open.window_features,
            (std::vector<std::string>{"width=300", "popup"}));
  EXPECT_TRUE(open.user_gesture);

  cdp::target::TargetCreated created;
  ASSERT_TRUE(FromJson(Json::parse(R"({"targetInfo":{"targetId":"T2",
      "type":"page","url":"http://a/","openerId":"T1","attached":false}})"),
                       &created));
  EXPECT_EQ(created.target_info.target_id, "T2");
  EXPECT_EQ(created.target_info.type, "page");
  EXPECT_EQ(created.target_info.url, "http://a/");
  EXPECT_EQ(created.target_info.opener_id, "T1");

  cdp::browser::DownloadProgress progress;
  ASSERT_TRUE(FromJson(Json::parse(R"({"guid":"G","totalBytes":10,
      "receivedBytes":4.0,"state":"inProgress"})"),
                       &progress));
  EXPECT_EQ(progress.guid, "G");
  EXPECT_DOUBLE_EQ(progress.total_bytes, 10);
  // Both byte counts read as doubles, whether sent as integers or as decimals.
  EXPECT_DOUBLE_EQ(progress.received_bytes, 4);
  EXPECT_EQ(progress.state, "inProgress");
  cdp::browser::DownloadWillBegin begin;
  ASSERT_TRUE(FromJson(Json::parse(R"({"frameId":"F","guid":"G",
      "url":"http://a/f.zip","suggestedFilename":"f.zip"})"),
                       &begin));
  EXPECT_EQ(begin.frame_id, "F");
  EXPECT_EQ(begin.suggested_filename, "f.zip");
}

}  // namespace
