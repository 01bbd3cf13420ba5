// The diagnostic pages' query handlers: which pages they answer, their
// requests, answers and failure codes.

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "include/cef_parser.h"
#include "tests/kovrel/browser/binding_query_handler.h"
#include "tests/kovrel/browser/dialogs_query_handler.h"
#include "tests/kovrel/browser/drm_query_handler.h"
#include "tests/kovrel/browser/server_query_handler.h"
#include "tests/kovrel/browser/test_pages.h"
#include "tests/unittests/kovrel/client_handler_test_fakes.h"

namespace client {
namespace {

using fakes::FakeBrowser;
using fakes::FakeQueryCallback;

// One query to |handler| from a page at |url|: whether it was taken and
// how it was answered.
struct Outcome {
  bool taken = false;
  CefRefPtr<FakeQueryCallback> callback;
};

// Points the fake browser's main frame at |url| before querying, because the handlers decide from
// that URL whether a query is theirs. A new callback for each call keeps answers from earlier
// cases out of this outcome. The query id is always 1.
Outcome Ask(CefMessageRouterBrowserSide::Handler* handler,
            CefRefPtr<FakeBrowser> browser,
            const std::string& url,
            const std::string& request,
            bool persistent = false) {
  browser->main_frame->url = url;
  Outcome outcome;
  outcome.callback = new FakeQueryCallback();
  outcome.taken = handler->OnQuery(browser.get(), browser->main_frame.get(), 1,
                                   request, persistent, outcome.callback.get());
  return outcome;
}

// Each row gives a page URL, a request, whether the handler takes it, and the single success
// expected, with nullptr meaning no success at all. A colon or a space after the prefix both work.
// A bare prefix answers an empty string. Another prefix, another page on the same host, or another
// host are all refused. Both the tests and localhost hosts are accepted.
TEST(BindingQueryHandlerTest, ReversesTheTextOfItsPageOnly) {
  struct Case {
    const char* url;
    const char* request;
    bool taken;
    const char* answer;
  } cases[] = {
      {"http://tests/binding", "BindingTest:abc", true, "cba"},
      {"http://localhost/binding?x", "BindingTest abc", true, "cba"},
      {"http://tests/binding", "BindingTest", true, ""},
      {"http://tests/binding", "BindingTest:", true, ""},
      // Characters, not bytes: an accented letter survives.
      {"http://tests/binding", "BindingTest:a\xc3\xa9z", true,
       "z\xc3\xa9"
       "a"},
      {"http://tests/binding", "Other:abc", false, nullptr},
      {"http://tests/dialogs", "BindingTest:abc", false, nullptr},
      {"http://example.com/binding", "BindingTest:abc", false, nullptr},
  };
  // One handler and one browser serve every row. Ask rewrites the frame URL each time, so no row
  // depends on the row before it.
  BindingQueryHandler handler;
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " " + c.request);
    Outcome outcome = Ask(&handler, browser, c.url, c.request);
    EXPECT_EQ(c.taken, outcome.taken);
    if (c.answer) {
      EXPECT_EQ(std::vector<std::string>{c.answer},
                outcome.callback->successes);
    } else {
      EXPECT_TRUE(outcome.callback->successes.empty());
    }
    // No row expects a failure. Refused queries get no answer at all, and taken ones succeed.
    EXPECT_TRUE(outcome.callback->failures.empty());
  }
}

// Bytes that do not form a valid character are moved one by one, so nothing is lost. Four bytes go
// in and four come out, in reverse order of units: a, 0x80, 0xC3, z becomes z, 0xC3, 0x80, a.
TEST(BindingQueryHandlerTest, ReversesBrokenTextWithoutLosingBytes) {
  const std::string broken = "a\x80\xc3z";
  EXPECT_EQ(broken.size(), ReverseCharacters(broken).size());
  EXPECT_EQ(
      "z\xc3\x80"
      "a",
      ReverseCharacters(broken));
}

struct DrmCase {
  const char* request;
  cef_cdm_registration_error_t result;
  std::vector<std::string> successes;
  std::vector<std::pair<int, std::string>> failures;
  bool registered;
};

// Malformed input fails with code 1 and never reaches the registrar: text that is not JSON, JSON
// that is not an object, or a path that is missing, not a string or empty. A valid path reaches
// it, and the registrar's result decides the answer. No error gives one empty success, and
// NOT_SUPPORTED gives failure code 2 carrying the registrar's message.
TEST(DrmQueryHandlerTest, RequestsAndTheirAnswers) {
  const DrmCase cases[] = {
      {"not json",
       CEF_CDM_REGISTRATION_ERROR_NONE,
       {},
       {{1, "Incorrect message format"}},
       false},
      {"[1]",
       CEF_CDM_REGISTRATION_ERROR_NONE,
       {},
       {{1, "Incorrect message format"}},
       false},
      {"{}",
       CEF_CDM_REGISTRATION_ERROR_NONE,
       {},
       {{1, "Missing or incorrectly formatted message key: widevine_cdm_path"}},
       false},
      {"{\"widevine_cdm_path\": 3}",
       CEF_CDM_REGISTRATION_ERROR_NONE,
       {},
       {{1, "Missing or incorrectly formatted message key: widevine_cdm_path"}},
       false},
      {"{\"widevine_cdm_path\": \"\"}",
       CEF_CDM_REGISTRATION_ERROR_NONE,
       {},
       {{1, "Empty widevine CDM path"}},
       false},
      {"{\"widevine_cdm_path\": \"C:\\\\cdm\"}",
       CEF_CDM_REGISTRATION_ERROR_NONE,
       {""},
       {},
       true},
      {"{\"widevine_cdm_path\": \"C:\\\\cdm\"}",
       CEF_CDM_REGISTRATION_ERROR_NOT_SUPPORTED,
       {},
       {{2, "no modules here"}},
       true},
  };
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "");
  for (const DrmCase& c : cases) {
    SCOPED_TRACE(c.request);
    std::string registered_path;
    DrmQueryHandler handler([&](const CefString& path,
                                CefRefPtr<CefRegisterCdmCallback> done) {
      registered_path = path;
      done->OnCdmRegistrationComplete(
          c.result,
          c.result == CEF_CDM_REGISTRATION_ERROR_NONE ? "" : "no modules here");
    });
    Outcome outcome = Ask(&handler, browser, "http://tests/drm", c.request);
    EXPECT_TRUE(outcome.taken);
    EXPECT_EQ(c.successes, outcome.callback->successes);
    EXPECT_EQ(c.failures, outcome.callback->failures);
    // The JSON text C:\\cdm unescapes to C:\cdm, and that is what must reach the registrar. An
    // empty string here means the registrar was never called.
    EXPECT_EQ(c.registered ? "C:\\cdm" : "", registered_path);
  }
  // A registrar that fails the test whenever it is called shows that a query from any page but the
  // DRM page is refused before registration is tried.
  DrmQueryHandler handler(
      [](const CefString&, CefRefPtr<CefRegisterCdmCallback>) {
        ADD_FAILURE() << "registered from another page";
      });
  EXPECT_FALSE(Ask(&handler, browser, "http://tests/binding",
                   "{\"widevine_cdm_path\": \"x\"}")
                   .taken);
}

// Each of the four file requests opens exactly one dialog with its own mode and title. The folder
// dialog gets no accept filters, and the other three get the same six.
TEST(DialogsQueryHandlerTest, EachRequestOpensItsDialog) {
  struct Case {
    const char* request;
    int mode;
    const char* title;
    bool filters;
  } cases[] = {
      {"DialogTest.FileOpen", 0, "My Open Dialog", true},
      {"DialogTest.FileOpenMultiple", 1, "My Open Multiple Dialog", true},
      {"DialogTest.FileOpenFolder", 2, "My Open Folder Dialog", false},
      {"DialogTest.FileSave", 0x1000003, "My Save Dialog", true},
  };
  const std::vector<std::string> filters = {"text/*",
                                            ".log",
                                            ".patch",
                                            "Document Files|.doc;.odt",
                                            "Image Files|.png;.jpg;.gif",
                                            "PDF Files|.pdf"};
  DialogsQueryHandler handler;
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    // Clearing the recorded dialogs before each row makes index 0 this row's dialog.
    browser->calls.file_dialogs.clear();
    Outcome outcome = Ask(&handler, browser, "http://tests/dialogs", c.request);
    EXPECT_TRUE(outcome.taken);
    ASSERT_EQ(1u, browser->calls.file_dialogs.size());
    const auto& dialog = browser->calls.file_dialogs[0];
    EXPECT_EQ(c.mode, dialog.mode);
    EXPECT_EQ(c.title, dialog.title);
    EXPECT_EQ(c.filters ? filters : std::vector<std::string>(),
              dialog.accept_filters);
    // Dismissing with no files answers the query with one empty success. That closes this row's
    // dialog before the next row opens one, which matters because a second dialog while one is
    // open is refused.
    dialog.callback->OnFileDialogDismissed(0, {});
    EXPECT_EQ(std::vector<std::string>{""}, outcome.callback->successes);
  }
}

TEST(DialogsQueryHandlerTest, ChoicesCarryOverAndUnknownRequestsAreAnswered) {
  DialogsQueryHandler handler;
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "");
  Outcome open = Ask(&handler, browser, "http://tests/dialogs",
                     "DialogTest.FileOpenMultiple");
  // A second dialog while one is open is refused, not stacked.
  Outcome second =
      Ask(&handler, browser, "http://tests/dialogs", "DialogTest.FileOpen");
  // The refusal arrives as a failure on the second query only. The first dialog stays open and its
  // query unanswered.
  EXPECT_EQ(1u, second.callback->failures.size());
  browser->calls.file_dialogs[0].callback->OnFileDialogDismissed(
      3, {CefString("C:\\a.txt"), CefString("C:\\b.txt")});
  // Several chosen files come back as a single success, joined by '|' in the order they were
  // dismissed with.
  EXPECT_EQ(std::vector<std::string>{"C:\\a.txt|C:\\b.txt"},
            open.callback->successes);

  Ask(&handler, browser, "http://tests/dialogs", "DialogTest.FileOpenFolder");
  ASSERT_EQ(2u, browser->calls.file_dialogs.size());
  // The next dialog starts at the first file chosen last time and at the filter index that
  // dismissal reported.
  EXPECT_EQ(L"C:\\a.txt", browser->calls.file_dialogs[1].default_path);
  EXPECT_EQ(3, browser->calls.file_dialogs[1].selected_filter);
  // In folder mode the filter index is not taken; the folder gets a
  // backslash for the next default path.
  browser->calls.file_dialogs[1].callback->OnFileDialogDismissed(
      0, {CefString("C:\\dir")});
  Ask(&handler, browser, "http://tests/dialogs", "DialogTest.FileSave");
  ASSERT_EQ(3u, browser->calls.file_dialogs.size());
  EXPECT_EQ(L"C:\\dir\\", browser->calls.file_dialogs[2].default_path);
  // The filter index is still 3 because the folder dismissal's 0 was not taken.
  EXPECT_EQ(3, browser->calls.file_dialogs[2].selected_filter);

  // This request starts like a known one but is not one. It is taken and failed with code 1 rather
  // than matched by prefix.
  Outcome unknown =
      Ask(&handler, browser, "http://tests/dialogs", "DialogTest.FileOpenX");
  EXPECT_TRUE(unknown.taken);
  ASSERT_EQ(1u, unknown.callback->failures.size());
  EXPECT_EQ(1, unknown.callback->failures[0].first);
  // Dialog requests from any other page are not taken.
  EXPECT_FALSE(
      Ask(&handler, browser, "http://tests/binding", "DialogTest.FileOpen")
          .taken);
}

// A server that records what is asked of it.
class FakeServer : public CefServer {
 public:
  // Counts Shutdown calls so the stop test can see the handler asked the server to stop exactly
  // once. Every other override returns a fixed value or does nothing.
  int shutdowns = 0;
  CefRefPtr<CefTaskRunner> GetTaskRunner() override { return nullptr; }
  void Shutdown() override { ++shutdowns; }
  bool IsRunning() override { return true; }
  CefString GetAddress() override { return "127.0.0.1:8000"; }
  bool HasConnection() override { return false; }
  bool IsValidConnection(int) override { return false; }
  void SendHttp200Response(int,
                           const CefString&,
                           const void*,
                           size_t) override {}
  void SendHttp404Response(int) override {}
  void SendHttp500Response(int, const CefString&) override {}
  void SendHttpResponse(int,
                        int,
                        const CefString&,
                        int64,
                        const HeaderMap&) override {}
  void SendRawData(int, const void*, size_t) override {}
  void CloseConnection(int) override {}
  void SendWebSocketMessage(int, const void*, size_t) override {}

 private:
  IMPLEMENT_REFCOUNTING(FakeServer);
};

// What one server-creation request asked for, as recorded by RecordServer.
struct CreatedServer {
  std::string address;
  int port = 0;
  int backlog = 0;
  CefRefPtr<CefServerHandler> handler;
};
// Global, so it outlives each test. Every test that builds a handler on RecordServer and reads
// this list clears it first.
std::vector<CreatedServer> g_created;

// Stands in for the server factory handed to ServerQueryHandler. It only records the request, so
// no socket is opened, and the test then drives OnServerCreated and OnServerDestroyed itself.
void RecordServer(const CefString& address,
                  uint16 port,
                  int backlog,
                  CefRefPtr<CefServerHandler> handler) {
  g_created.push_back({address.ToString(), port, backlog, handler});
}

// Reduces an outcome to one string. Exactly one success and no failures gives that success as it
// stands. Otherwise failures come first, then successes, each with a prefix and no separator
// between entries. A query still pending gives "(no answer)". For example, one failure with code 1
// and message X gives "failure 1 X".
std::string Only(const Outcome& outcome) {
  if (outcome.callback->successes.size() == 1 &&
      outcome.callback->failures.empty()) {
    return outcome.callback->successes[0];
  }
  std::string all;
  for (const auto& failure : outcome.callback->failures)
    all += "failure " + std::to_string(failure.first) + " " + failure.second;
  for (const auto& success : outcome.callback->successes)
    all += "success " + success;
  return all.empty() ? "(no answer)" : all;
}

// While stopped, query reports the default port 8099. Every malformed or invalid request fails
// with code 1 and creates no server. Ports 7999 and 65536 are rejected, 8000 is accepted, and a
// port sent as a string is a format error.
TEST(ServerQueryHandlerTest, ActionsStatesAndFailureCodes) {
  g_created.clear();
  ServerQueryHandler handler(&RecordServer);
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "");
  const std::string page = "http://tests/server";
  auto ask = [&](const std::string& request) {
    return Only(Ask(&handler, browser, page, request));
  };

  EXPECT_EQ("{\"port\":8099,\"result\":\"success\",\"status\":\"stopped\"}",
            ask("{\"action\":\"query\"}"));
  EXPECT_EQ("failure 1 Server is not currently running",
            ask("{\"action\":\"stop\"}"));
  EXPECT_EQ("failure 1 Invalid port number specified",
            ask("{\"action\":\"start\",\"port\":7999}"));
  EXPECT_EQ("failure 1 Invalid port number specified",
            ask("{\"action\":\"start\",\"port\":65536}"));
  EXPECT_EQ("failure 1 Missing or incorrectly formatted message key: port",
            ask("{\"action\":\"start\",\"port\":\"8000\"}"));
  EXPECT_EQ("failure 1 Missing or incorrectly formatted message key: action",
            ask("{\"port\":8000}"));
  EXPECT_EQ("failure 1 Incorrect message format", ask("start"));
  EXPECT_EQ("failure 1 Unrecognized action: restart",
            ask("{\"action\":\"restart\"}"));
  // None of the refused requests reached the factory.
  EXPECT_TRUE(g_created.empty());

  // Port 8000 starts; the answer waits for the server's report.
  Outcome start =
      Ask(&handler, browser, page, "{\"action\":\"start\",\"port\":8000}");
  // The start query stays pending until the server reports whether it was created.
  EXPECT_EQ("(no answer)", Only(start));
  ASSERT_EQ(1u, g_created.size());
  EXPECT_EQ("127.0.0.1", g_created[0].address);
  EXPECT_EQ(8000, g_created[0].port);
  EXPECT_EQ(10, g_created[0].backlog);
  // A second start while the first is still pending is refused, so the pending state already
  // counts as running.
  EXPECT_EQ("failure 1 Server is currently running",
            ask("{\"action\":\"start\",\"port\":8001}"));
  CefRefPtr<FakeServer> server = new FakeServer();
  // A successful creation report completes the pending start. After that, query shows port 8000 as
  // running.
  handler.OnServerCreated(server.get(), true);
  EXPECT_EQ("{\"result\":\"success\"}", Only(start));
  EXPECT_EQ("{\"port\":8000,\"result\":\"success\",\"status\":\"running\"}",
            ask("{\"action\":\"query\"}"));

  // Stop calls Shutdown right away but stays pending until OnServerDestroyed. After that, query
  // falls back to stopped on the default port.
  Outcome stop = Ask(&handler, browser, page, "{\"action\":\"stop\"}");
  EXPECT_EQ(1, server->shutdowns);
  EXPECT_EQ("(no answer)", Only(stop));
  handler.OnServerDestroyed();
  EXPECT_EQ("{\"result\":\"success\"}", Only(stop));
  EXPECT_EQ("{\"port\":8099,\"result\":\"success\",\"status\":\"stopped\"}",
            ask("{\"action\":\"query\"}"));
}

// A failed creation answers the start once, as a success whose JSON says failure rather than as a
// failure code. The destruction that follows adds no second answer, and query then shows stopped
// on the default port.
TEST(ServerQueryHandlerTest, FailedStartIsAnsweredOnceAndLeavesItStopped) {
  g_created.clear();
  ServerQueryHandler handler(&RecordServer);
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "");
  Outcome start = Ask(&handler, browser, "http://tests/server",
                      "{\"action\":\"start\",\"port\":8080}");
  handler.OnServerCreated(new FakeServer(), false);
  handler.OnServerDestroyed();
  EXPECT_EQ("{\"message\":\"Server failed to start.\",\"result\":\"failure\"}",
            Only(start));
  EXPECT_EQ("{\"port\":8099,\"result\":\"success\",\"status\":\"stopped\"}",
            Only(Ask(&handler, browser, "http://tests/server",
                     "{\"action\":\"query\"}")));
}

TEST(ServerQueryHandlerTest, OnlyPagesUnderTheServerPrefix) {
  ServerQueryHandler handler(&RecordServer);
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1, "");
  for (const char* url : {"http://localhost/server", "http://tests/binding",
                          "https://tests/server"}) {
    EXPECT_FALSE(Ask(&handler, browser, url, "{\"action\":\"query\"}").taken)
        << url;
  }
  EXPECT_TRUE(Ask(&handler, browser, "http://tests/server_other",
                  "{\"action\":\"query\"}")
                  .taken);
}

// Every path gets a page name and MIME type, even when nothing is found. An empty path and "/"
// both mean websocket.html, and a name without an extension gets .html. request is not served.
// Data is non-empty exactly when the page is found.
TEST(ServerPagesTest, PathsToPagesAndTypes) {
  struct Case {
    const char* path;
    bool found;
    const char* name;
    const char* mime_type;
  } cases[] = {
      {"/", true, "websocket.html", "text/html"},
      {"", true, "websocket.html", "text/html"},
      {"/binding", true, "binding.html", "text/html"},
      {"/server.html", true, "server.html", "text/html"},
      {"/request", false, "request.html", "text/html"},
      {"/missing.png", false, "missing.png", "image/png"},
      {"/nothing", false, "nothing.html", "text/html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string name, mime_type, data;
    EXPECT_EQ(c.found, ServerPageFor(c.path, &name, &mime_type, &data));
    EXPECT_EQ(c.name, name);
    EXPECT_EQ(c.mime_type, mime_type);
    EXPECT_EQ(c.found, !data.empty());
  }
}

// Scans index.html for href attributes. Targets with a colon (a scheme) and "/" are skipped. Each
// remaining target counts as a link and must exist as a stored page under its name plus ".html",
// except request. Requiring at least 10 links guards against a scan that silently finds nothing.
TEST(TestPagesTest, EveryPageTheIndexLinksExists) {
  std::string index;
  ASSERT_TRUE(test_pages::GetTestPage("index.html", &index));
  size_t pos = 0;
  int links = 0;
  while ((pos = index.find("href=\"", pos)) != std::string::npos) {
    // 6 is the length of href=" so that pos lands on the first character of the target.
    pos += 6;
    // The target runs to the next quote. With no closing quote, npos minus pos makes substr take
    // the rest of the text.
    const std::string target = index.substr(pos, index.find('"', pos) - pos);
    if (target.find(':') != std::string::npos || target == "/")
      continue;
    ++links;
    std::string page;
    // The request dump is made per request, not stored.
    if (target == "request")
      continue;
    EXPECT_TRUE(test_pages::GetTestPage(target + ".html", &page)) << target;
  }
  EXPECT_GE(links, 10);
}

}  // namespace
}  // namespace client
