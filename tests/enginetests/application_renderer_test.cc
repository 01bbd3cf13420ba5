// The application's renderer side in a real page: the performance-test
// functions every page gets, and the focus reports the browser side reads.

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/renderer_host/renderer_host.h"
#include "engine_session.h"
#include "gtest/gtest.h"
#include "page_test.h"
#include "test_renderer_app.h"

namespace enginetest {
namespace {

// Turns every process message the renderer sends into one text line: the message name, then "
// true" or " false" for each bool argument and " ?" for any other type. A focus message with one
// true argument becomes "ClientRenderer.FocusedNodeChanged true".
class FocusRecordingClient : public RecordingClient {
 public:
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override {
    // Messages arrive on a framework thread while the test thread polls messages(), so both sides
    // take the same lock.
    std::lock_guard<std::mutex> lock(mutex_);
    std::string entry = message->GetName().ToString();
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    for (size_t i = 0; i < args->GetSize(); ++i) {
      entry += args->GetType(i) == VTYPE_BOOL
                   ? (args->GetBool(i) ? " true" : " false")
                   : " ?";
    }
    messages_.push_back(entry);
    // Returning true claims the message as handled.
    return true;
  }
  // Returns a copy taken under the lock, so the caller can compare or poll it without holding the
  // lock.
  std::vector<std::string> messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> messages_;
};

// Each test gets a fresh page with two inputs and a button, served from the test scheme and opened
// in a browser whose renderer is the application's.
class ApplicationRendererTest : public PageTest<FocusRecordingClient> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    SetTestPage("/fields.html", "text/html",
                "<html><body><input id=first><input id=second>"
                "<button id=button>go</button></body></html>");
    // This must come before DropSpare and OpenPage, because the renderer started for the page
    // reads the variable.
    SetEnvironmentVariableW(kRendererKindVariable, L"application");
    // A renderer the framework started ahead, before the variable was set,
    // would serve the browser below as a test renderer.
    engine::RendererHost::DropSpare();
    OpenPage(new FocusRecordingClient(), "kovrel://test.page/fields.html");
  }
  void TearDown() override {
    // A null value deletes the variable, so later tests get the default renderer again.
    SetEnvironmentVariableW(kRendererKindVariable, nullptr);
    PageTest::TearDown();
  }
};

TEST_F(ApplicationRendererTest, PerformanceFunctionsAnswerAsTabulated) {
  // Eval reports a thrown exception as "threw " plus its message. The lines below check both
  // returned values and thrown messages.
  EXPECT_EQ("23", Eval("GetPerfTests().length"));
  EXPECT_EQ("[\"V8NullCreate\",10000]",
            Eval("JSON.stringify(GetPerfTests()[0])"));
  EXPECT_EQ("threw Unknown test: nope", Eval("RunPerfTest('nope')"));
  EXPECT_EQ("threw Invalid function parameters", Eval("RunPerfTest()"));
  EXPECT_EQ("threw Not implemented", Eval("PerfTestReturnValue(10)"));
  EXPECT_EQ("threw Not supported", Eval("PerfTestReturnValue(11)"));
  EXPECT_EQ("1", Eval("PerfTestReturnValue()"));
  EXPECT_EQ("Hello, world!", Eval("PerfTestReturnValue(7)"));
  // Only the length of this return value is checked.
  EXPECT_EQ("8", Eval("PerfTestReturnValue(9).length"));
  EXPECT_EQ("true", Eval("PerfTestReturnValue(6) instanceof Date"));
  // Tests that need the page's context run too.
  for (const char* name : {"V8NullCreate", "V8FunctionExecute",
                           "V8FunctionExecuteWithContext",
                           "V8ContextEnterExit", "V8ObjectGetValueWithAccessor"}) {
    // Each run must answer with text that holds a digit and no thrown error.
    std::string elapsed = Eval(std::string("RunPerfTest('") + name + "')");
    EXPECT_FALSE(elapsed.empty()) << name;
    EXPECT_NE(std::string::npos, elapsed.find_first_of("0123456789"))
        << name << ": " << elapsed;
    EXPECT_EQ(std::string::npos, elapsed.find("threw")) << name << ": " << elapsed;
  }
  // The functions are read-only on the window.
  EXPECT_EQ("function", Eval("(GetPerfTests = 1, typeof GetPerfTests)"));
}

TEST_F(ApplicationRendererTest, FocusChangesAreReportedOncePerChange) {
  Eval("document.getElementById('first').focus()");
  Eval("document.getElementById('second').focus()");
  Eval("document.getElementById('button').focus()");
  // Focus moves from nothing to an input, from that input to the other input, and then to the
  // button, yet only two reports are expected. The move between the two inputs reports nothing.
  const std::vector<std::string> expected = {
      "ClientRenderer.FocusedNodeChanged true",
      "ClientRenderer.FocusedNodeChanged false"};
  // Polls for up to 100 × 50 ms, about five seconds, until both expected messages have arrived.
  for (int i = 0; i < 100 && client_->messages().size() < expected.size(); ++i)
    Sleep(50);
  // The extra wait gives a late third message time to arrive, so it would fail the comparison
  // below.
  Sleep(500);  // nothing else may follow
  EXPECT_EQ(expected, client_->messages());
}

}  // namespace
}  // namespace enginetest
