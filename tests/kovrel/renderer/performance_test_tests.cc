/*
 * Defines the timed operations behind the performance test table, and the table itself. Each test
 * builds whatever values it needs outside the timed region, then passes a lambda to Time, which
 * runs it the requested number of times between two clock readings and returns the difference. The
 * small handler, accessor, interceptor and release-callback classes give the function, object and
 * array buffer tests native objects that do as little as possible, so the timing reflects the
 * script-value interface. PerfTests holds the list in a function-local static, and FindPerfTest
 * searches it by name.
 */
#include <cstdlib>

#include "include/cef_v8.h"
#include "include/internal/cef_time.h"
#include "tests/kovrel/renderer/performance_test_table.h"

namespace client {
namespace performance_test {

namespace {

// Every table entry uses this count, and RunPerfTest passes it to the test, so changing it changes
// every measurement.
const uint32 kDefaultIterations = 10000;

// Times |iterations| runs of |body|. Values created in |body| are released
// when it returns, so each iteration pays for its own clean-up.
template <typename Body>
int64 Time(uint32 iterations, Body body) {
  // Only the loop lies between the two readings, so setup a test does before calling Time is not
  // counted.
  const CefTime start = CefTimeNow();
  for (uint32 i = 0; i < iterations; ++i)
    body();
  const CefTime end = CefTimeNow();
  long long delta = 0;
  // cef_time_delta writes the difference between the two times in milliseconds into delta.
  cef_time_delta(&start, &end, &delta);
  return delta;
}

// Does nothing; the function tests measure the call, not the work.
class NullHandler : public CefV8Handler {
 public:
  NullHandler() {}

  bool Execute(const CefString& name,
               CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval,
               CefString& exception) override {
    // Returning true with retval unset marks the call as handled with no result.
    return true;
  }

 private:
  IMPLEMENT_REFCOUNTING(NullHandler);
  DISALLOW_COPY_AND_ASSIGN(NullHandler);
};

// Serves one property from a value of its own.
class ValueAccessor : public CefV8Accessor {
 public:
  // The property reads as true until a Set replaces it.
  ValueAccessor() : value_(CefV8Value::CreateBool(true)) {}

  bool Get(const CefString& name,
           const CefRefPtr<CefV8Value> object,
           CefRefPtr<CefV8Value>& retval,
           CefString& exception) override {
    retval = value_;
    return true;
  }
  bool Set(const CefString& name,
           const CefRefPtr<CefV8Value> object,
           const CefRefPtr<CefV8Value> value,
           CefString& exception) override {
    // Set keeps the new value, so a later Get returns whatever was last written.
    value_ = value;
    return true;
  }

 private:
  CefRefPtr<CefV8Value> value_;

  IMPLEMENT_REFCOUNTING(ValueAccessor);
  DISALLOW_COPY_AND_ASSIGN(ValueAccessor);
};

// Leaves every access to the object's own properties.
class NullInterceptor : public CefV8Interceptor {
 public:
  NullInterceptor() {}

  bool Get(const CefString& name,
           const CefRefPtr<CefV8Value> object,
           CefRefPtr<CefV8Value>& retval,
           CefString& exception) override {
    // Returning false from every Get and Set hands each access back to the default behaviour.
    return false;
  }
  bool Get(int index,
           const CefRefPtr<CefV8Value> object,
           CefRefPtr<CefV8Value>& retval,
           CefString& exception) override {
    return false;
  }
  bool Set(const CefString& name,
           const CefRefPtr<CefV8Value> object,
           const CefRefPtr<CefV8Value> value,
           CefString& exception) override {
    return false;
  }
  bool Set(int index,
           const CefRefPtr<CefV8Value> object,
           const CefRefPtr<CefV8Value> value,
           CefString& exception) override {
    return false;
  }

 private:
  IMPLEMENT_REFCOUNTING(NullInterceptor);
  DISALLOW_COPY_AND_ASSIGN(NullInterceptor);
};

// Frees the bytes the array buffer test allocates.
class FreeOnRelease : public CefV8ArrayBufferReleaseCallback {
 public:
  FreeOnRelease() {}

  // Receives the pointer given to CreateArrayBuffer, which the array buffer test gets from
  // std::malloc, so std::free matches it.
  void ReleaseBuffer(void* buffer) override { std::free(buffer); }

 private:
  IMPLEMENT_REFCOUNTING(FreeOnRelease);
  DISALLOW_COPY_AND_ASSIGN(FreeOnRelease);
};

// One fixed date for the whole process, so that every run converts the same
// value.
const CefTime& FixedDate() {
  static const CefTime date(static_cast<time_t>(1577836800));  // 2020-01-01
  return date;
}

// The value lives only inside the lambda, so each iteration both creates and releases one value.
int64 V8NullCreate(uint32 iterations) {
  return Time(iterations,
              [] { CefRefPtr<CefV8Value> value = CefV8Value::CreateNull(); });
}

int64 V8BoolCreate(uint32 iterations) {
  return Time(iterations, [] {
    CefRefPtr<CefV8Value> value = CefV8Value::CreateBool(true);
  });
}

int64 V8IntCreate(uint32 iterations) {
  return Time(iterations,
              [] { CefRefPtr<CefV8Value> value = CefV8Value::CreateInt(-5); });
}

int64 V8UIntCreate(uint32 iterations) {
  return Time(iterations,
              [] { CefRefPtr<CefV8Value> value = CefV8Value::CreateUInt(10); });
}

int64 V8DoubleCreate(uint32 iterations) {
  return Time(iterations, [] {
    CefRefPtr<CefV8Value> value = CefV8Value::CreateDouble(12.432);
  });
}

int64 V8DateCreate(uint32 iterations) {
  // Fetching the date once keeps its construction out of the timed loop.
  const CefTime& date = FixedDate();
  return Time(iterations, [&date] {
    CefRefPtr<CefV8Value> value = CefV8Value::CreateDate(date);
  });
}

int64 V8StringCreate(uint32 iterations) {
  // The text becomes a CefString once, so the loop measures only value creation.
  CefString text = "test string";
  return Time(iterations, [&text] {
    CefRefPtr<CefV8Value> value = CefV8Value::CreateString(text);
  });
}

int64 V8ArrayCreate(uint32 iterations) {
  return Time(iterations,
              [] { CefRefPtr<CefV8Value> value = CefV8Value::CreateArray(1); });
}

// The array and its element are created once; the loop times only repeated writes that overwrite
// the same slot 0.
int64 V8ArraySetValue(uint32 iterations) {
  CefRefPtr<CefV8Value> value = CefV8Value::CreateBool(true);
  CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(1);
  return Time(iterations, [&] { array->SetValue(0, value); });
}

int64 V8ArrayGetValue(uint32 iterations) {
  CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(1);
  // Index 0 is filled before timing so that each read returns an existing element.
  array->SetValue(0, CefV8Value::CreateBool(true));
  return Time(iterations,
              [&] { CefRefPtr<CefV8Value> value = array->GetValue(0); });
}

int64 V8FunctionCreate(uint32 iterations) {
  CefString name = "name";
  // One handler is shared by every function the loop creates.
  CefRefPtr<CefV8Handler> handler = new NullHandler();
  return Time(iterations, [&] {
    CefRefPtr<CefV8Value> value = CefV8Value::CreateFunction(name, handler);
  });
}

int64 V8FunctionExecute(uint32 iterations) {
  CefRefPtr<CefV8Value> function =
      CefV8Value::CreateFunction("name", new NullHandler());
  // Needs a current context, so this test, like the other context tests, only runs when called
  // from page script; the global object serves as the receiver and the argument list stays empty.
  CefRefPtr<CefV8Value> global = CefV8Context::GetCurrentContext()->GetGlobal();
  CefV8ValueList arguments;
  return Time(iterations, [&] {
    CefRefPtr<CefV8Value> value = function->ExecuteFunction(global, arguments);
  });
}

int64 V8FunctionExecuteWithContext(uint32 iterations) {
  CefRefPtr<CefV8Value> function =
      CefV8Value::CreateFunction("name", new NullHandler());
  // The context is captured once and passed explicitly on every call.
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  CefRefPtr<CefV8Value> global = context->GetGlobal();
  CefV8ValueList arguments;
  return Time(iterations, [&] {
    CefRefPtr<CefV8Value> value =
        function->ExecuteFunctionWithContext(context, global, arguments);
  });
}

int64 V8ObjectCreate(uint32 iterations) {
  return Time(iterations, [] {
    CefRefPtr<CefV8Value> value = CefV8Value::CreateObject(nullptr, nullptr);
  });
}

int64 V8ObjectCreateWithAccessor(uint32 iterations) {
  // One accessor is shared by all the objects the loop creates.
  CefRefPtr<CefV8Accessor> accessor = new ValueAccessor();
  return Time(iterations, [&] {
    CefRefPtr<CefV8Value> value = CefV8Value::CreateObject(accessor, nullptr);
  });
}

int64 V8ObjectCreateWithInterceptor(uint32 iterations) {
  CefRefPtr<CefV8Interceptor> interceptor = new NullInterceptor();
  return Time(iterations, [&] {
    CefRefPtr<CefV8Value> value =
        CefV8Value::CreateObject(nullptr, interceptor);
  });
}

int64 V8ObjectSetValue(uint32 iterations) {
  CefString name = "name";
  CefRefPtr<CefV8Value> value = CefV8Value::CreateBool(true);
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
  return Time(iterations, [&] {
    object->SetValue(name, value, V8_PROPERTY_ATTRIBUTE_NONE);
  });
}

int64 V8ObjectGetValue(uint32 iterations) {
  CefString name = "name";
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
  // The property exists before timing so that each read finds it.
  object->SetValue(name, CefV8Value::CreateBool(true),
                   V8_PROPERTY_ATTRIBUTE_NONE);
  return Time(iterations,
              [&] { CefRefPtr<CefV8Value> value = object->GetValue(name); });
}

// Registers name as an accessor property with default access control, so its reads and writes go
// through the object's ValueAccessor instead of ordinary storage.
CefRefPtr<CefV8Value> ObjectWithAccessor(const CefString& name) {
  CefRefPtr<CefV8Value> object =
      CefV8Value::CreateObject(new ValueAccessor(), nullptr);
  object->SetValue(name, V8_ACCESS_CONTROL_DEFAULT, V8_PROPERTY_ATTRIBUTE_NONE);
  return object;
}

int64 V8ObjectSetValueWithAccessor(uint32 iterations) {
  CefString name = "name";
  CefRefPtr<CefV8Value> value = CefV8Value::CreateBool(true);
  CefRefPtr<CefV8Value> object = ObjectWithAccessor(name);
  return Time(iterations, [&] {
    object->SetValue(name, value, V8_PROPERTY_ATTRIBUTE_NONE);
  });
}

int64 V8ObjectGetValueWithAccessor(uint32 iterations) {
  CefString name = "name";
  CefRefPtr<CefV8Value> object = ObjectWithAccessor(name);
  return Time(iterations,
              [&] { CefRefPtr<CefV8Value> value = object->GetValue(name); });
}

int64 V8ArrayBufferCreate(uint32 iterations) {
  CefRefPtr<CefV8ArrayBufferReleaseCallback> callback = new FreeOnRelease();
  // Each iteration allocates four fresh bytes, which the shared FreeOnRelease callback frees when
  // that buffer is released.
  return Time(iterations, [&] {
    const size_t size = 4;
    CefRefPtr<CefV8Value> value =
        CefV8Value::CreateArrayBuffer(std::malloc(size), size, callback);
  });
}

int64 V8ContextEnterExit(uint32 iterations) {
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  return Time(iterations, [&] {
    // Enter and Exit are paired within each iteration, so the context nesting ends where it
    // started.
    context->Enter();
    context->Exit();
  });
}

int64 V8ContextEval(uint32 iterations) {
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  CefString code = "var i = 0;";
  return Time(iterations, [&] {
    CefRefPtr<CefV8Value> retval;
    CefRefPtr<CefV8Exception> exception;
    context->Eval(code, CefString(), 0, retval, exception);
  });
}

}  // namespace

const std::vector<PerfTest>& PerfTests() {
  // Built on the first call and kept for the life of the process, so pointers returned by
  // FindPerfTest stay valid.
  static const std::vector<PerfTest> tests = {
      {"V8NullCreate", V8NullCreate, kDefaultIterations},
      {"V8BoolCreate", V8BoolCreate, kDefaultIterations},
      {"V8IntCreate", V8IntCreate, kDefaultIterations},
      {"V8UIntCreate", V8UIntCreate, kDefaultIterations},
      {"V8DoubleCreate", V8DoubleCreate, kDefaultIterations},
      {"V8DateCreate", V8DateCreate, kDefaultIterations},
      {"V8StringCreate", V8StringCreate, kDefaultIterations},
      {"V8ArrayCreate", V8ArrayCreate, kDefaultIterations},
      {"V8ArraySetValue", V8ArraySetValue, kDefaultIterations},
      {"V8ArrayGetValue", V8ArrayGetValue, kDefaultIterations},
      {"V8FunctionCreate", V8FunctionCreate, kDefaultIterations},
      {"V8FunctionExecute", V8FunctionExecute, kDefaultIterations},
      {"V8FunctionExecuteWithContext", V8FunctionExecuteWithContext,
       kDefaultIterations},
      {"V8ObjectCreate", V8ObjectCreate, kDefaultIterations},
      {"V8ObjectCreateWithAccessor", V8ObjectCreateWithAccessor,
       kDefaultIterations},
      {"V8ObjectCreateWithInterceptor", V8ObjectCreateWithInterceptor,
       kDefaultIterations},
      {"V8ObjectSetValue", V8ObjectSetValue, kDefaultIterations},
      {"V8ObjectGetValue", V8ObjectGetValue, kDefaultIterations},
      {"V8ObjectSetValueWithAccessor", V8ObjectSetValueWithAccessor,
       kDefaultIterations},
      {"V8ObjectGetValueWithAccessor", V8ObjectGetValueWithAccessor,
       kDefaultIterations},
      {"V8ArrayBufferCreate", V8ArrayBufferCreate, kDefaultIterations},
      {"V8ContextEnterExit", V8ContextEnterExit, kDefaultIterations},
      {"V8ContextEval", V8ContextEval, kDefaultIterations},
  };
  return tests;
}

// Linear search by exact, case-sensitive name; the first match wins, and an unknown name yields
// null.
const PerfTest* FindPerfTest(const std::string& name) {
  for (const PerfTest& test : PerfTests()) {
    if (name == test.name)
      return &test;
  }
  return nullptr;
}

}  // namespace performance_test
}  // namespace client
