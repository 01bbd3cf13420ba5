/*
 * Exposes the renderer's performance tests to page script. When a script context is created, the
 * delegate binds three read-only global functions to one shared handler, and the handler's Execute
 * picks the work by the function name it was called under. Listing and running both go through the
 * test table, so a test added there shows up in the list and can be run by name with no change
 * here. The third function only builds a value of a chosen kind and returns it.
 */
#include "tests/kovrel/renderer/performance_test.h"

#include <string>

#include "include/internal/cef_time.h"
#include "tests/kovrel/renderer/performance_test_table.h"

namespace client {
namespace performance_test {

namespace {

// Each name serves both as the global property and as the function name that Execute compares
// against, so the two stay in step.
const char kGetPerfTests[] = "GetPerfTests";
const char kRunPerfTest[] = "RunPerfTest";
const char kPerfTestReturnValue[] = "PerfTestReturnValue";

class PerformanceTestHandler : public CefV8Handler {
 public:
  PerformanceTestHandler() {}

  bool Execute(const CefString& name,
               CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval,
               CefString& exception) override {
    if (name == kGetPerfTests)
      retval = ListTests();
    else if (name == kRunPerfTest)
      RunTest(arguments, retval, exception);
    else if (name == kPerfTestReturnValue)
      ReturnValue(arguments, retval, exception);
    // Every call counts as handled, so that the page sees the exception set
    // here rather than a generic one.
    return true;
  }

 private:
  // Builds one two-element array per table test, holding its name and iteration count, in table
  // order; with the first two tests the result looks like [["V8NullCreate", 10000],
  // ["V8BoolCreate", 10000]].
  static CefRefPtr<CefV8Value> ListTests() {
    const std::vector<PerfTest>& tests = PerfTests();
    CefRefPtr<CefV8Value> list =
        CefV8Value::CreateArray(static_cast<int>(tests.size()));
    for (size_t i = 0; i < tests.size(); ++i) {
      CefRefPtr<CefV8Value> entry = CefV8Value::CreateArray(2);
      entry->SetValue(0, CefV8Value::CreateString(tests[i].name));
      entry->SetValue(1, CefV8Value::CreateUInt(tests[i].iterations));
      list->SetValue(static_cast<int>(i), entry);
    }
    return list;
  }

  static void RunTest(const CefV8ValueList& arguments,
                      CefRefPtr<CefV8Value>& retval,
                      CefString& exception) {
    // Exactly one string argument is required; anything else sets the exception and leaves retval
    // unset.
    if (arguments.size() != 1 || !arguments[0]->IsString()) {
      exception = "Invalid function parameters";
      return;
    }
    const std::string test_name = arguments[0]->GetStringValue().ToString();
    const PerfTest* test = FindPerfTest(test_name);
    if (!test) {
      exception = "Unknown test: " + test_name;
      return;
    }
    // The test runs for the iteration count stored in its table entry, not a count from the page,
    // and the elapsed milliseconds come back as a script integer.
    const int64 elapsed = test->test(test->iterations);
    retval = CefV8Value::CreateInt(static_cast<int32>(elapsed));
  }

  static void ReturnValue(const CefV8ValueList& arguments,
                          CefRefPtr<CefV8Value>& retval,
                          CefString& exception) {
    // Called with no arguments at all, the function returns the integer 1.
    if (arguments.empty()) {
      retval = CefV8Value::CreateInt(1);
      return;
    }
    // More than one argument, or a single non-integer one, returns with neither a value nor an
    // exception set.
    if (arguments.size() != 1 || !arguments[0]->IsInt())
      return;

    // Codes 0 to 9 each yield one kind of value, while 10 and every other code raise an exception,
    // each with its own message.
    switch (arguments[0]->GetIntValue()) {
      case 0:
        retval = CefV8Value::CreateUndefined();
        break;
      case 1:
        retval = CefV8Value::CreateNull();
        break;
      case 2:
        retval = CefV8Value::CreateBool(true);
        break;
      case 3:
        retval = CefV8Value::CreateInt(1);
        break;
      case 4:
        retval = CefV8Value::CreateUInt(1);
        break;
      case 5:
        retval = CefV8Value::CreateDouble(1.234);
        break;
      case 6:
        retval = CefV8Value::CreateDate(CefTimeNow());
        break;
      case 7:
        retval = CefV8Value::CreateString("Hello, world!");
        break;
      case 8:
        retval = CefV8Value::CreateObject(nullptr, nullptr);
        break;
      case 9:
        retval = CefV8Value::CreateArray(8);
        break;
      case 10:
        exception = "Not implemented";
        break;
      default:
        exception = "Not supported";
        break;
    }
  }

  IMPLEMENT_REFCOUNTING(PerformanceTestHandler);
  DISALLOW_COPY_AND_ASSIGN(PerformanceTestHandler);
};

}  // namespace

PerformanceTestDelegate::PerformanceTestDelegate() {}

void PerformanceTestDelegate::OnContextCreated(
    CefRefPtr<ClientAppRenderer> app,
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefRefPtr<CefV8Context> context) {
  CefRefPtr<CefV8Handler> handler = CreatePerformanceTestHandler();
  CefRefPtr<CefV8Value> global = context->GetGlobal();
  // One handler instance serves all three functions, and the read-only attribute keeps page script
  // from replacing them.
  for (const char* name : {kGetPerfTests, kRunPerfTest, kPerfTestReturnValue}) {
    global->SetValue(name, CefV8Value::CreateFunction(name, handler),
                     V8_PROPERTY_ATTRIBUTE_READONLY);
  }
}

CefRefPtr<CefV8Handler> CreatePerformanceTestHandler() {
  return new PerformanceTestHandler();
}

}  // namespace performance_test
}  // namespace client
