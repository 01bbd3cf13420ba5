/*
 * Drives the performance-test page functions straight through their V8 handler and table, with no
 * page: listing the tests, running one by name, returning a sample value of each type, and what
 * each of these refuses. The delegate tests give it a fake context built around a plain object and
 * check that the three functions land on that object, cannot be overwritten, and reach the same
 * handler. Call makes a fresh handler for every call, so no state carries over between cases.
 */
#include "tests/kovrel/renderer/performance_test.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "include/internal/cef_time.h"
#include "tests/kovrel/renderer/performance_test_table.h"
#include "tests/unittests/kovrel/renderer_test_fakes.h"

namespace client {
namespace performance_test {
namespace {

// The table's names in table order; the listing test compares them index by index, so any
// reordering or insertion fails there.
const char* const kTestNames[] = {
    "V8NullCreate",
    "V8BoolCreate",
    "V8IntCreate",
    "V8UIntCreate",
    "V8DoubleCreate",
    "V8DateCreate",
    "V8StringCreate",
    "V8ArrayCreate",
    "V8ArraySetValue",
    "V8ArrayGetValue",
    "V8FunctionCreate",
    "V8FunctionExecute",
    "V8FunctionExecuteWithContext",
    "V8ObjectCreate",
    "V8ObjectCreateWithAccessor",
    "V8ObjectCreateWithInterceptor",
    "V8ObjectSetValue",
    "V8ObjectGetValue",
    "V8ObjectSetValueWithAccessor",
    "V8ObjectGetValueWithAccessor",
    "V8ArrayBufferCreate",
    "V8ContextEnterExit",
    "V8ContextEval",
};

// These run in the script context of the calling page; without a page
// there is none.
const std::set<std::string> kNeedAPage = {
    "V8FunctionExecute", "V8FunctionExecuteWithContext", "V8ContextEnterExit",
    "V8ContextEval"};

// One call of a page function, straight into the handler.
struct Result {
  // The value Execute returned.
  bool handled = false;
  CefRefPtr<CefV8Value> retval;
  // Empty when nothing was thrown.
  std::string exception;
};

// Execute is called with a null object; the exception comes back as a CefString and is converted
// to std::string.
Result Call(const std::string& function, const CefV8ValueList& arguments) {
  CefRefPtr<CefV8Handler> handler = CreatePerformanceTestHandler();
  Result result;
  CefString exception;
  result.handled =
      handler->Execute(function, nullptr, arguments, result.retval, exception);
  result.exception = exception.ToString();
  return result;
}

TEST(PerformanceTestHandlerTest, ListsEveryTestInTableOrder) {
  Result result = Call("GetPerfTests", {});

  EXPECT_TRUE(result.handled);
  EXPECT_EQ("", result.exception);
  ASSERT_TRUE(result.retval);
  ASSERT_TRUE(result.retval->IsArray());
  // 23 entries, one for each name in kTestNames, each a pair of name and iteration count.
  ASSERT_EQ(23, result.retval->GetArrayLength());
  for (int i = 0; i < 23; ++i) {
    CefRefPtr<CefV8Value> entry = result.retval->GetValue(i);
    ASSERT_TRUE(entry && entry->IsArray()) << i;
    ASSERT_EQ(2, entry->GetArrayLength()) << i;
    ASSERT_TRUE(entry->GetValue(0)->IsString()) << i;
    EXPECT_EQ(kTestNames[i], entry->GetValue(0)->GetStringValue().ToString());
    ASSERT_TRUE(entry->GetValue(1)->IsUInt()) << i;
    // Every test is listed with 10000 iterations.
    EXPECT_EQ(10000u, entry->GetValue(1)->GetUIntValue()) << kTestNames[i];
  }
}

struct RunCase {
  const char* label;
  CefV8ValueList arguments;
  std::string exception;
};

TEST(PerformanceTestHandlerTest, RunRefusesWhatIsNotOneKnownName) {
  // A non-string argument, an argument count other than one, or a name that does not match
  // exactly, case included, is refused; shape errors and unknown names give different messages,
  // and the unknown name is echoed back.
  const std::vector<RunCase> cases = {
      {"no arguments", {}, "Invalid function parameters"},
      {"unknown name",
       {CefV8Value::CreateString("nope")},
       "Unknown test: nope"},
      {"name differs in case",
       {CefV8Value::CreateString("v8nullcreate")},
       "Unknown test: v8nullcreate"},
      {"empty name", {CefV8Value::CreateString("")}, "Unknown test: "},
      {"a number", {CefV8Value::CreateInt(1)}, "Invalid function parameters"},
      {"two arguments",
       {CefV8Value::CreateString("V8NullCreate"), CefV8Value::CreateInt(1)},
       "Invalid function parameters"},
  };
  for (const RunCase& c : cases) {
    Result result = Call("RunPerfTest", c.arguments);
    EXPECT_TRUE(result.handled) << c.label;
    EXPECT_EQ(c.exception, result.exception) << c.label;
    // A refusal gives no return value.
    EXPECT_FALSE(result.retval) << c.label;
  }
}

TEST(PerformanceTestHandlerTest, RunGivesTheElapsedMilliseconds) {
  Result result =
      Call("RunPerfTest", {CefV8Value::CreateString("V8IntCreate")});

  EXPECT_TRUE(result.handled);
  EXPECT_EQ("", result.exception);
  ASSERT_TRUE(result.retval);
  ASSERT_TRUE(result.retval->IsInt());
  // The elapsed time is whole milliseconds and may be 0 for a fast test.
  EXPECT_GE(result.retval->GetIntValue(), 0);
}

TEST(PerformanceTestHandlerTest, ReturnValueWithoutArgumentsIsOne) {
  // With no argument the value is the int 1, unlike type 1, which gives null.
  Result result = Call("PerfTestReturnValue", {});
  EXPECT_TRUE(result.handled);
  ASSERT_TRUE(result.retval);
  ASSERT_TRUE(result.retval->IsInt());
  EXPECT_EQ(1, result.retval->GetIntValue());
}

TEST(PerformanceTestHandlerTest, ReturnValueOfEachType) {
  // Each call to value makes a new handler and a new value, so repeated value(n) calls each check
  // a fresh result.
  auto value = [](int type) {
    Result result = Call("PerfTestReturnValue", {CefV8Value::CreateInt(type)});
    EXPECT_TRUE(result.handled) << type;
    EXPECT_EQ("", result.exception) << type;
    return result.retval;
  };

  ASSERT_TRUE(value(0));
  EXPECT_TRUE(value(0)->IsUndefined());
  ASSERT_TRUE(value(1));
  EXPECT_TRUE(value(1)->IsNull());
  ASSERT_TRUE(value(2) && value(2)->IsBool());
  EXPECT_TRUE(value(2)->GetBoolValue());
  ASSERT_TRUE(value(3) && value(3)->IsInt());
  EXPECT_EQ(1, value(3)->GetIntValue());
  ASSERT_TRUE(value(4) && value(4)->IsUInt());
  EXPECT_EQ(1u, value(4)->GetUIntValue());
  ASSERT_TRUE(value(5) && value(5)->IsDouble());
  // 1.234 must come back as a double, not as an int.
  EXPECT_FALSE(value(5)->IsInt());
  EXPECT_DOUBLE_EQ(1.234, value(5)->GetDoubleValue());

  // The date is taken between two clock reads, so it must fall between them.
  const double before = CefTimeNow().GetDoubleT();
  CefRefPtr<CefV8Value> date = value(6);
  const double after = CefTimeNow().GetDoubleT();
  ASSERT_TRUE(date && date->IsDate());
  const double when = date->GetDateValue().GetDoubleT();
  // Milliseconds survive the trip; allow for rounding of the last one.
  EXPECT_GE(when, before - 0.001);
  EXPECT_LE(when, after + 0.001);

  ASSERT_TRUE(value(7) && value(7)->IsString());
  EXPECT_EQ("Hello, world!", value(7)->GetStringValue().ToString());

  // Type 8 is an empty plain object: neither an array nor a function, and with no keys.
  CefRefPtr<CefV8Value> object = value(8);
  ASSERT_TRUE(object && object->IsObject());
  EXPECT_FALSE(object->IsArray());
  EXPECT_FALSE(object->IsFunction());
  std::vector<CefString> keys;
  EXPECT_TRUE(object->GetKeys(keys));
  EXPECT_TRUE(keys.empty());

  ASSERT_TRUE(value(9) && value(9)->IsArray());
  // Type 9 is an array of 8 elements.
  EXPECT_EQ(8, value(9)->GetArrayLength());
}

TEST(PerformanceTestHandlerTest, ReturnValueRefusals) {
  struct Case {
    const char* label;
    CefV8ValueList arguments;
    std::string exception;
  };
  // 10 is reported as not implemented, while 11 and negative numbers are reported as not
  // supported.
  const std::vector<Case> cases = {
      {"10", {CefV8Value::CreateInt(10)}, "Not implemented"},
      {"11", {CefV8Value::CreateInt(11)}, "Not supported"},
      {"-1", {CefV8Value::CreateInt(-1)}, "Not supported"},
      // Neither an error nor a value: the page gets undefined.
      {"a string", {CefV8Value::CreateString("3")}, ""},
      {"a fraction", {CefV8Value::CreateDouble(3.5)}, ""},
      {"two ints", {CefV8Value::CreateInt(3), CefV8Value::CreateInt(3)}, ""},
  };
  for (const Case& c : cases) {
    Result result = Call("PerfTestReturnValue", c.arguments);
    EXPECT_TRUE(result.handled) << c.label;
    EXPECT_EQ(c.exception, result.exception) << c.label;
    EXPECT_FALSE(result.retval) << c.label;
  }
}

TEST(PerformanceTestHandlerTest, OtherNamesAreHandledWithNothing) {
  // Unknown function names are still reported as handled, with no value and no exception.
  Result result = Call("SomethingElse", {CefV8Value::CreateInt(1)});
  EXPECT_TRUE(result.handled);
  EXPECT_EQ("", result.exception);
  EXPECT_FALSE(result.retval);
}

TEST(PerformanceTestTableTest, TestsWithoutAPageRunAndTakeNoNegativeTime) {
  std::set<std::string> skipped;
  for (const PerfTest& test : PerfTests()) {
    // Tests that need a page are collected as they are skipped, so the final check proves the
    // skipped set is exactly kNeedAPage.
    if (kNeedAPage.count(test.name)) {
      skipped.insert(test.name);
      continue;
    }
    // 50 iterations keep the run short; each test returns its elapsed time.
    const int64 elapsed = test.test(50);
    EXPECT_GE(elapsed, 0) << test.name;
  }
  // Only the ones that need a page were left out.
  EXPECT_EQ(kNeedAPage, skipped);
}

TEST(PerformanceTestTableTest, FindsByExactName) {
  ASSERT_TRUE(FindPerfTest("V8ContextEval"));
  EXPECT_STREQ("V8ContextEval", FindPerfTest("V8ContextEval")->name);
  // A prefix is not a match, and neither is the empty name.
  EXPECT_FALSE(FindPerfTest("V8ContextEva"));
  EXPECT_FALSE(FindPerfTest(""));
}

TEST(PerformanceTestDelegateTest, AddsThreeReadOnlyFunctionsToTheWindow) {
  CefRefPtr<CefV8Value> global = CefV8Value::CreateObject(nullptr, nullptr);
  // The fake context is built around global, and the checks below look for the functions on
  // global.
  CefRefPtr<CefV8Context> context = new fakes::FakeV8Context(global);
  CefRefPtr<PerformanceTestDelegate> delegate = new PerformanceTestDelegate();

  // Browser and frame are passed as null.
  delegate->OnContextCreated(nullptr, nullptr, nullptr, context);

  for (const char* name :
       {"GetPerfTests", "RunPerfTest", "PerfTestReturnValue"}) {
    CefRefPtr<CefV8Value> function = global->GetValue(name);
    ASSERT_TRUE(function && function->IsFunction()) << name;
    // Each function is named after the property it sits on.
    EXPECT_EQ(name, function->GetFunctionName().ToString());
    // A page cannot replace them.
    global->SetValue(name, CefV8Value::CreateInt(1),
                     V8_PROPERTY_ATTRIBUTE_NONE);
    EXPECT_TRUE(global->GetValue(name)->IsFunction()) << name;
  }
}

TEST(PerformanceTestDelegateTest, FunctionsCallTheHandler) {
  CefRefPtr<CefV8Value> global = CefV8Value::CreateObject(nullptr, nullptr);
  CefRefPtr<PerformanceTestDelegate> delegate = new PerformanceTestDelegate();
  delegate->OnContextCreated(nullptr, nullptr, nullptr,
                             new fakes::FakeV8Context(global));

  CefRefPtr<CefV8Value> greeting =
      global->GetValue("PerfTestReturnValue")
          ->ExecuteFunction(nullptr, {CefV8Value::CreateInt(7)});
  ASSERT_TRUE(greeting && greeting->IsString());
  EXPECT_EQ("Hello, world!", greeting->GetStringValue().ToString());

  CefRefPtr<CefV8Value> run = global->GetValue("RunPerfTest");
  // With no arguments the call returns nothing, and the exception is held on the function value.
  EXPECT_FALSE(run->ExecuteFunction(nullptr, {}));
  ASSERT_TRUE(run->HasException());
  // The message is matched by substring, not by equality.
  EXPECT_NE(std::string::npos,
            run->GetException()->GetMessage().ToString().find(
                "Invalid function parameters"))
      << run->GetException()->GetMessage().ToString();
}

}  // namespace
}  // namespace performance_test
}  // namespace client
