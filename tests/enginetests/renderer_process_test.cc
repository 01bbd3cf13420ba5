// The renderer process against a real page: native functions the page calls
// synchronously, values both ways, work done in the page during a call,
// focus reports, a differently named query channel, and a renderer that
// dies.

#include <windows.h>

#include <tlhelp32.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/wrapper/cef_message_router.h"
#include "page_test.h"
#include "query_clients.h"
#include "test_renderer_app.h"

namespace enginetest {
namespace {

class EchoHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64 query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override {
    callback->Success("custom " + request.ToString());
    return true;
  }
};

// Records focus reports and carries a query channel with other names.
class RendererClient : public RouterClient<EchoHandler> {
 public:
  RendererClient() : RouterClient(CustomChannel()) {}

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override {
    if (message->GetName() == kFocusMessage) {
      std::lock_guard<std::mutex> lock(mutex_);
      focus_.push_back(
          std::string(message->GetArgumentList()->GetBool(0) ? "true"
                                                             : "false") +
          " " + message->GetArgumentList()->GetString(1).ToString());
      return true;
    }
    return RouterClient::OnProcessMessageReceived(browser, frame,
                                                  source_process, message);
  }
  std::vector<std::string> focus() {
    std::lock_guard<std::mutex> lock(mutex_);
    return focus_;
  }

 private:
  static CefMessageRouterConfig CustomChannel() {
    CefMessageRouterConfig config;
    config.js_query_function = kCustomQueryFunction;
    config.js_cancel_function = kCustomCancelFunction;
    return config;
  }

  std::mutex mutex_;
  std::vector<std::string> focus_;
};

// A native function already works while the document's first script runs.
const char kNativePage[] =
    "<html><head><script>"
    "document.title = 'sum ' + nativeAdd(2, 3.5);"
    "</script></head><body>"
    "<input id=a><input id=b><button id=c>go</button>"
    "<textarea id=d readonly></textarea>"
    "</body></html>";

class RendererProcessTest : public PageTest<RendererClient> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    SetTestPage("/native.html", "text/html", kNativePage);
    SetTestPage("/again.html", "text/html",
                "<script>document.title = 'again ' + nativeAdd(1, 1);"
                "</script>");
    OpenPage(new RendererClient(), "kovrel://test.page/native.html");
  }
};

TEST_F(RendererProcessTest, FunctionsExistBeforeThePagesOwnScripts) {
  EXPECT_NE("", client_->WaitFor("OnTitleChange sum 5.5"));
}

TEST_F(RendererProcessTest, ValuesTravelBothWays) {
  struct Case {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"nativeAdd(2, 3.5)", "5.5"},
      {"nativeAdd(-2147483648, -1)", "-2147483649"},
      {"JSON.stringify(nativeDescribe({name: 'caf\\u00e9 \"q\"', count: 4}))",
       "{\"list\":[\"caf\xc3\xa9 \\\"q\\\"\",8],\"isArray\":false}"},
      {"nativeDescribe([1, 2]).isArray", "true"},
      {"nativeAdd('a', 1)", "threw nativeAdd needs two numbers"},
      {"nativeThrow('boom')", "threw boom"},
      {"typeof nativeAdd", "function"},
      {"nativeAdd.name", "nativeAdd"},
      // Read-only: the page cannot replace what the renderer installed.
      {"(nativeAdd = null, typeof nativeAdd)", "function"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, Eval(c.expression)) << c.expression;
}

// The renderer may have been started before its browser existed (the first
// one is); it learns which browser it serves when it connects.
TEST_F(RendererProcessTest, TheRendererServesItsOwnBrowser) {
  EXPECT_EQ(std::to_string(browser_->GetIdentifier()) + " window",
            Eval("nativeBrowser()"));
}

TEST_F(RendererProcessTest, NativeCodeCanRunPageScriptDuringACall) {
  EXPECT_EQ("21", Eval("nativeCall(x => x * 3, 7)"));
  EXPECT_EQ("threw callback threw: Uncaught Error: inner",
            Eval("nativeCall(() => { throw new Error('inner'); }, 0)"));
  // A page function that calls native code again, inside the call.
  EXPECT_EQ("12", Eval("nativeCall(x => nativeAdd(x, 2), 10)"));
  EXPECT_EQ("3", Eval("nativeEval('var evaluated = 1 + 2; evaluated')"));
  EXPECT_EQ("3", Eval("evaluated"));
  EXPECT_EQ("threw Uncaught SyntaxError: Unexpected end of input",
            Eval("nativeEval('(')"));
}

TEST_F(RendererProcessTest, QueryChannelWithOtherNamesWorks) {
  browser_->GetMainFrame()->ExecuteJavaScript(
      "appAsk({request: 'hello', onSuccess: r => console.log('got ' + r)})",
      "", 0);
  EXPECT_NE("", client_->WaitFor("OnConsoleMessage 2 got custom hello"));
  EXPECT_EQ("function", Eval("typeof appAskCancel"));
}

TEST_F(RendererProcessTest, FocusReportsEachNodeAsTheRendererSeesIt) {
  Eval("document.getElementById('a').focus()");
  Eval("document.getElementById('b').focus()");
  Eval("document.getElementById('c').focus()");
  Eval("document.getElementById('d').focus()");
  Eval("document.activeElement.blur()");
  std::vector<std::string> expected = {"true INPUT", "true INPUT",
                                       "false BUTTON", "false TEXTAREA",
                                       "false "};
  for (int i = 0; i < 100 && client_->focus().size() < expected.size(); ++i)
    Sleep(50);
  EXPECT_EQ(expected, client_->focus());
}

TEST_F(RendererProcessTest, ForgedNativeRequestsAreRefused) {
  // Requests a page makes up itself reach no native code and break nothing.
  EXPECT_EQ("503",
            Eval("(() => { const x = new XMLHttpRequest();"
                 "x.open('POST', '/__kovrel_native__', false);"
                 "x.send('not json'); return x.status; })()"));
  EXPECT_EQ("true",
            Eval("(() => { const x = new XMLHttpRequest();"
                 "x.open('POST', '/__kovrel_native__', false);"
                 "x.send(JSON.stringify({k: 'fn', c: 'forged', f: 1, a: []}));"
                 "return JSON.parse(x.responseText).gone; })()"));
  EXPECT_EQ("5.5", Eval("nativeAdd(2, 3.5)"));
}

// The renderer processes this test program started, by command line.
std::vector<DWORD> RendererProcesses() {
  std::vector<DWORD> ids;
  wchar_t own[MAX_PATH];
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring name = own;
  name = name.substr(name.find_last_of(L"\\/") + 1);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID != GetCurrentProcessId() &&
        _wcsicmp(entry.szExeFile, name.c_str()) == 0) {
      ids.push_back(entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return ids;
}

TEST_F(RendererProcessTest, ADeadRendererIsReportedAndReplaced) {
  ASSERT_EQ("5.5", Eval("nativeAdd(2, 3.5)"));
  std::vector<DWORD> renderers = RendererProcesses();
  ASSERT_FALSE(renderers.empty());
  for (DWORD id : renderers) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    ASSERT_TRUE(process);
    TerminateProcess(process, 0xC0000005);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
  EXPECT_NE("", client_->WaitFor("OnRenderProcessTerminated"));
  // A call now fails at once instead of hanging the page.
  EXPECT_EQ("threw The native side of this page is not available",
            Eval("nativeAdd(1, 1)"));
  // The next document gets a new renderer.
  browser_->GetMainFrame()->LoadURL("kovrel://test.page/again.html");
  EXPECT_NE("", client_->WaitFor("OnTitleChange again 2", 40000));
  EXPECT_EQ("4", Eval("nativeAdd(2, 2)"));
  EXPECT_EQ(std::to_string(browser_->GetIdentifier()) + " window",
            Eval("nativeBrowser()"));
}

// The framework starts one renderer while Chromium starts, for the first
// browser to take. One that died before any browser came must not leave
// that browser without native functions.
TEST(PreparedRendererTest, ADeadPreparedRendererIsReplacedForTheFirstBrowser) {
  StopFramework();
  ASSERT_TRUE(EnsureFrameworkRunning());
  std::vector<DWORD> renderers;
  for (int i = 0; i < 300 && renderers.empty(); ++i) {
    renderers = RendererProcesses();
    if (renderers.empty())
      Sleep(100);
  }
  ASSERT_EQ(1u, renderers.size()) << "one renderer before any browser";
  HANDLE process =
      OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, renderers[0]);
  ASSERT_TRUE(process);
  TerminateProcess(process, 1);
  WaitForSingleObject(process, 5000);
  CloseHandle(process);

  SetTestPage("/native.html", "text/html", kNativePage);
  CefRefPtr<RendererClient> client = new RendererClient();
  CefRefPtr<CefBrowser> browser =
      CreateTestBrowser(client.get(), "kovrel://test.page/native.html");
  ASSERT_TRUE(browser);
  EXPECT_NE("", client->WaitFor("OnTitleChange sum 5.5", 40000));
  EXPECT_EQ(std::to_string(browser->GetIdentifier()) + " window",
            Evaluate(browser, "nativeBrowser()"));
  // Nothing was reported: no page had used the process that died.
  for (const std::string& line : client->Lines())
    EXPECT_EQ(std::string::npos, line.find("OnRenderProcessTerminated"));
  CloseTestBrowser(client.get());
}

}  // namespace
}  // namespace enginetest
