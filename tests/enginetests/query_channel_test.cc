// The page query channel end to end: window.cefQuery in a real page, the
// framework's browser-side router and a test handler.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/wrapper/cef_message_router.h"
#include "page_test.h"
#include "query_clients.h"

namespace enginetest {
namespace {

class TestQueryHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64 query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override {
    std::string text = request.ToString();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.push_back(text + " from " + frame->GetURL().ToString());
    }
    if (text.compare(0, 5, "echo:") == 0) {
      callback->Success("echo " + text.substr(5) + " from " +
                        frame->GetURL().ToString());
      return true;
    }
    if (text == "three" && persistent) {
      for (const char* answer : {"1", "2", "3"})
        callback->Success(answer);
      return true;
    }
    if (text == "wait") {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting_ = callback;
      return true;
    }
    if (text == "fail") {
      callback->Failure(42, "told to fail");
      return true;
    }
    return false;
  }
  void OnQueryCanceled(CefRefPtr<CefBrowser> browser,
                       CefRefPtr<CefFrame> frame,
                       int64 query_id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++canceled_;
    waiting_ = nullptr;
  }
  int canceled() {
    std::lock_guard<std::mutex> lock(mutex_);
    return canceled_;
  }
  // Every request the handler was given, with the URL of its frame.
  std::vector<std::string> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  std::vector<std::string> received_;
  std::mutex mutex_;
  CefRefPtr<Callback> waiting_;
  int canceled_ = 0;
};

using ChannelClient = RouterClient<TestQueryHandler>;

const char kQueryPage[] =
    "<html><body><script>"
    "function ask(request, persistent) {"
    "  return cefQuery({request: request, persistent: !!persistent,"
    "    onSuccess: r => console.log('success ' + request + ': ' + r),"
    "    onFailure: (c, m) => console.log('failure ' + request + ': ' + c + "
    "' ' + m)});"
    "}"
    "</script></body></html>";

// Sends a query in the page script's own words, naming the document whose
// secret it is given.
const char kForgeFunction[] =
    "function forge(key, request) {"
    "  const x = new XMLHttpRequest();"
    "  x.open('POST', '/__kovrel_native__', false);"
    "  x.send(JSON.stringify({k: 'q', c: key, ch: 1, id: 1000, r: request,"
    "                         p: false}));"
    "  return x.status;"
    "}";

class QueryChannelTest : public PageTest<ChannelClient> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    SetTestPage("/query.html", "text/html", kQueryPage);
    SetTestPage("/other.html", "text/html", "<html><body>other</body></html>");
    SetTestPage("/forger.html", "text/html",
                std::string("<html><body><script>") + kForgeFunction +
                    "</script></body></html>");
    OpenPage(new ChannelClient(CefMessageRouterConfig()),
             "kovrel://test.page/query.html");
  }
  void Run(const std::string& script) {
    browser_->GetMainFrame()->ExecuteJavaScript(script, "", 0);
  }
};

TEST_F(QueryChannelTest, QueryGetsTheHandlersAnswer) {
  Run("ask('echo:hello')");
  EXPECT_NE("", client_->WaitFor(
                    "OnConsoleMessage 2 success echo:hello: echo hello from "
                    "kovrel://test.page/query.html"));
}

TEST_F(QueryChannelTest, PersistentQueryReceivesEveryAnswer) {
  Run("ask('three', true)");
  for (const char* n : {"1", "2", "3"})
    EXPECT_NE("", client_->WaitFor(
                      std::string("OnConsoleMessage 2 success three: ") + n));
}

TEST_F(QueryChannelTest, FailuresAndUnhandledQueriesReachOnFailure) {
  Run("ask('fail'); ask('nobody takes this')");
  EXPECT_NE(
      "", client_->WaitFor("OnConsoleMessage 2 failure fail: 42 told to fail"));
  EXPECT_NE("",
            client_->WaitFor("OnConsoleMessage 2 failure nobody takes this: -1 "
                             "Unhandled request"));
}

TEST_F(QueryChannelTest, NavigatingAwayCancelsAPendingQuery) {
  Run("ask('wait')");
  for (int i = 0;
       i < 100 && client_->router()->GetPendingCount(nullptr, nullptr) == 0;
       ++i)
    Sleep(50);
  ASSERT_EQ(1, client_->router()->GetPendingCount(nullptr, nullptr));
  Run("location.href = 'other.html'");
  ASSERT_NE(
      "", client_->WaitFor("OnLoadEnd main 200 kovrel://test.page/other.html"));
  for (int i = 0; i < 100 && client_->handler().canceled() == 0; ++i)
    Sleep(50);
  EXPECT_EQ(1, client_->handler().canceled());
  EXPECT_EQ(0, client_->router()->GetPendingCount(nullptr, nullptr));
}

TEST_F(QueryChannelTest, PageCancellationReachesTheHandler) {
  Run("const id = ask('wait'); setTimeout(() => cefQueryCancel(id), 300)");
  for (int i = 0; i < 100 && client_->handler().canceled() == 0; ++i)
    Sleep(50);
  EXPECT_EQ(1, client_->handler().canceled());
}

TEST_F(QueryChannelTest, MalformedCallsThrowInThePage) {
  struct Case {
    const char* call;
    const char* error;
  } cases[] = {
      {"cefQuery()", "expecting a single object"},
      {"cefQuery('text')", "expecting a single object"},
      {"cefQuery({request: 5})", "\"request\" is required"},
      {"cefQuery({request: 'x', onSuccess: 3})",
       "\"onSuccess\" must have type function"},
  };
  for (const Case& c : cases) {
    std::string result = Evaluate(
        browser_,
        std::string("(() => { try { ") + c.call +
            "; return 'no error'; } catch (e) { return e.message; } })()");
    EXPECT_NE(std::string::npos, result.find(c.error))
        << c.call << ": " << result;
  }
  // Requests the page forges itself are refused without harm.
  Run("fetch('/__kovrel_native__', {method: 'POST', body: 'not json'});"
      "fetch('/__kovrel_native__', {method: 'POST', body: "
      "'{\"k\":\"fn\",\"c\":\"x\",\"f\":1}'});");
  Run("ask('echo:still working')");
  EXPECT_NE("",
            client_->WaitFor("OnConsoleMessage 2 success echo:still working"));
}

// Each answer starts the next query from inside the page's callback, as a
// page that walks through items one query at a time does. The renderer runs
// that callback and waits for the page while the next answer is already on
// its way: handled inside the wait, every answer would nest one level
// deeper until the renderer's stack ran out (it did at about 650).
TEST_F(QueryChannelTest, AChainOfQueriesStartedFromCallbacksCompletes) {
  Run("(function next(i) {"
      "  if (i === 1500) { console.log('chain done'); return; }"
      "  cefQuery({request: 'echo:' + i,"
      "            onSuccess: () => next(i + 1),"
      "            onFailure: (c, m) => console.log('chain broke at ' + i + "
      "': ' + m)});"
      "})(0)");
  EXPECT_EQ("OnConsoleMessage 2 chain done @:1",
            client_->WaitFor("OnConsoleMessage 2 chain", 240000));
}

// A frame cannot pass a query off as another frame's, even holding that
// document's secret. Channel 1 is the first router the test renderer makes
// (the default names).
TEST_F(QueryChannelTest, AQueryForgedForAnotherFrameIsRefused) {
  Run("const frame = document.createElement('iframe');"
      "frame.src = 'forger.html';"
      "frame.onload = () => console.log('forger ready');"
      "document.body.appendChild(frame);");
  ASSERT_NE("", client_->WaitFor("OnConsoleMessage 2 forger ready"));
  Run("const key = nativeDocumentKey();"
      "console.log('forged status ' + frames[0].forge(key, 'echo:forged'));"
      "frames[0].cefQuery({request: 'echo:child after',"
      "    onSuccess: r => console.log('child answered')});");
  ASSERT_NE("", client_->WaitFor("OnConsoleMessage 2 child answered"));
  // The same words from the main frame itself reach the handler: the
  // forgery was refused for its frame, not for its form.
  Run(std::string(kForgeFunction) + "; forge(nativeDocumentKey(), 'echo:own')");
  Run("ask('echo:main after')");
  ASSERT_NE("", client_->WaitFor("OnConsoleMessage 2 success echo:main after"));

  const std::vector<std::string> received = client_->handler().received();
  auto saw = [&](const std::string& line) {
    return std::find(received.begin(), received.end(), line) != received.end();
  };
  EXPECT_TRUE(saw("echo:own from kovrel://test.page/query.html"));
  EXPECT_TRUE(saw("echo:child after from kovrel://test.page/forger.html"));
  for (const std::string& line : received)
    EXPECT_EQ(std::string::npos, line.find("forged")) << line;
}

// Queries travel as events of a protocol binding that the page script takes
// and hides. A page that gets hold of the binding anyway (here: it is added
// again after the documents started, so every document sees it) still
// cannot speak for another frame: the event names the script context it
// came from, and the renderer refuses a secret of another frame's document.
TEST_F(QueryChannelTest, TheQueryBindingIsHiddenAndCannotSpeakForAnotherFrame) {
  Run("console.log('binding seen ' + typeof window.__kovrelQuery);");
  EXPECT_NE("", client_->WaitFor("OnConsoleMessage 2 binding seen undefined"));
  Run("const frame = document.createElement('iframe');"
      "frame.src = 'other.html';"
      "frame.onload = () => console.log('child ready');"
      "document.body.appendChild(frame);");
  ASSERT_NE("", client_->WaitFor("OnConsoleMessage 2 child ready"));
  // Chromium adds a binding it already has to no document; taken away
  // first, it is added to every one.
  CefRefPtr<CefDictionaryValue> params = CefDictionaryValue::Create();
  params->SetString("name", "__kovrelQuery");
  browser_->GetHost()->ExecuteDevToolsMethod(0, "Runtime.removeBinding",
                                             params);
  browser_->GetHost()->ExecuteDevToolsMethod(0, "Runtime.addBinding", params);
  Run("(function wait() {"
      "  if (typeof frames[0].__kovrelQuery !== 'function' ||"
      "      typeof window.__kovrelQuery !== 'function') {"
      "    setTimeout(wait, 20); return; }"
      "  const send = (w, key, id, request) => w.__kovrelQuery(JSON.stringify("
      "      {k: 'q', c: key, ch: 1, id: id, r: request, p: false}));"
      "  send(frames[0], nativeDocumentKey(), 5000, 'echo:forged');"
      "  send(window, nativeDocumentKey(), 5001, 'echo:own through binding');"
      "  console.log('sent both');"
      "})();");
  ASSERT_NE("", client_->WaitFor("OnConsoleMessage 2 sent both"));
  Run("ask('echo:main after')");
  ASSERT_NE("", client_->WaitFor("OnConsoleMessage 2 success echo:main after"));

  const std::vector<std::string> received = client_->handler().received();
  EXPECT_NE(received.end(), std::find(received.begin(), received.end(),
                                      "echo:own through binding from "
                                      "kovrel://test.page/query.html"));
  for (const std::string& line : received)
    EXPECT_EQ(std::string::npos, line.find("forged")) << line;
}

}  // namespace
}  // namespace enginetest
