// Requests answered by the application through its resource request
// handler on a real headless browser: the resource manager and its
// providers, stream bodies, response filters on network responses, and
// schemes nobody handles.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "include/cef_resource_request_handler.h"
#include "include/cef_stream.h"
#include "include/wrapper/cef_resource_manager.h"
#include "include/wrapper/cef_stream_resource_handler.h"
#include "loopback_http_server.h"

namespace enginetest {
namespace {

// Replaces every "REPLACE_ME" by "<n>" with a running count, keeping a
// partial match across chunks and holding back output that does not fit.
class CountingReplaceFilter : public CefResponseFilter {
 public:
  // Nothing needs setting up; returning true lets the filter be used.
  bool InitFilter() override { return true; }
  FilterStatus Filter(void* data_in,
                      size_t data_in_size,
                      size_t& data_in_read,
                      void* data_out,
                      size_t data_out_size,
                      size_t& data_out_written) override {
    // partial_ holds the run of input so far that is a prefix of kFind; held_ holds finished
    // output not yet copied out.
    static const std::string kFind = "REPLACE_ME";
    const char* in = static_cast<const char*>(data_in);
    for (size_t i = 0; i < data_in_size; ++i) {
      partial_ += in[i];
      // Example: "xREPLACE_MEy" emits "x", grows partial_ through "R", "RE" up to "REPLACE_ME",
      // which becomes "<1>", then emits "y", giving "x<1>y"; a match split across two chunks waits
      // in partial_ between calls.
      if (kFind.compare(0, partial_.size(), partial_) != 0) {
        // Not a match: everything but a possible new start goes out.
        held_ += partial_.substr(0, partial_.size() - 1);
        // The mismatching byte may itself begin kFind, as in "REPR", so it restarts partial_
        // instead of being emitted.
        partial_ = in[i] == kFind[0] ? std::string(1, in[i]) : std::string();
        if (partial_.empty())
          held_ += in[i];
      } else if (partial_.size() == kFind.size()) {
        // count_ belongs to this filter instance, and each response gets a new one, so numbering
        // starts at <1> per response.
        held_ += "<" + std::to_string(++count_) + ">";
        partial_.clear();
      }
    }
    // All input is always taken; output that does not fit waits in held_ rather than in the input.
    data_in_read = data_in_size;
    // Called without an input buffer, the filter flushes an unfinished match such as a trailing
    // "REPLACE_" as plain text.
    if (!data_in) {
      held_ += partial_;
      partial_.clear();
    }
    // At most data_out_size bytes are copied; the rest stays in held_ for the next call.
    data_out_written = std::min(held_.size(), data_out_size);
    std::memcpy(data_out, held_.data(), data_out_written);
    held_.erase(0, data_out_written);
    // DONE only once nothing is held back; otherwise NEED_MORE_DATA, so the filter is called again
    // to drain held_.
    return held_.empty() && partial_.empty() ? RESPONSE_FILTER_DONE
                                             : RESPONSE_FILTER_NEED_MORE_DATA;
  }

 private:
  std::string partial_;
  std::string held_;
  int count_ = 0;
  IMPLEMENT_REFCOUNTING(CountingReplaceFilter);
};

// A client whose resource request handler forwards to a resource manager,
// filters responses whose URL contains |filter_marker_|, and records
// external protocol requests.
class ResourceClient : public RecordingClient,
                       public CefResourceRequestHandler {
 public:
  // Each client owns one resource manager, to which the tests add providers directly.
  ResourceClient() : manager_(new CefResourceManager()) {}

  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      bool is_navigation,
      bool is_download,
      const CefString& request_initiator,
      bool& disable_default_handling) override {
    // With handle_resources_ false no handler is returned, so neither the manager nor the filter
    // sees the request; the timing loop uses this to measure loads without the handler.
    return handle_resources_ ? this : nullptr;
  }
  ReturnValue OnBeforeResourceLoad(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      CefRefPtr<CefRequestCallback> callback) override {
    if (!CefCurrentlyOn(TID_IO))
      Record("OnBeforeResourceLoad off the IO thread");
    // The manager's return value passes through unchanged; GetResourceHandler below must ask the
    // same manager for its providers' answer to reach the browser.
    return manager_->OnBeforeResourceLoad(browser, frame, request, callback);
  }
  CefRefPtr<CefResourceHandler> GetResourceHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request) override {
    return manager_->GetResourceHandler(browser, frame, request);
  }
  CefRefPtr<CefResponseFilter> GetResourceResponseFilter(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      CefRefPtr<CefResponse> response) override {
    const std::string url = request->GetURL().ToString();
    // Only URLs containing the marker are filtered; an empty marker filters none.
    if (filter_marker_.empty() || url.find(filter_marker_) == std::string::npos)
      return nullptr;
    Record("GetResourceResponseFilter " +
           std::to_string(response->GetStatus()) + " " +
           response->GetMimeType().ToString() + " " + url);
    // A new filter per response, so counts and pending matches never mix across responses.
    return new CountingReplaceFilter();
  }
  void OnProtocolExecution(CefRefPtr<CefBrowser> browser,
                           CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefRequest> request,
                           bool& allow_os_execution) override {
    Record("OnProtocolExecution " + request->GetURL().ToString() +
           (CefCurrentlyOn(TID_UI) ? " ui" : " not-ui"));
    // Keeps the OS from opening the URL; the record notes the thread, which the test expects to be
    // the UI thread.
    allow_os_execution = false;
  }

  CefRefPtr<CefResourceManager> manager_;
  std::string filter_marker_;
  // Atomic because the test thread writes it while GetResourceRequestHandler reads it on the IO
  // thread.
  std::atomic<bool> handle_resources_{true};

  IMPLEMENT_REFCOUNTING(ResourceClient);
};

class ResourceManagerEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureFrameworkRunning());
    client_ = new ResourceClient();
  }
  void TearDown() override {
    // On failure, every recorded callback line is printed to show which event was missing.
    if (HasFailure()) {
      for (const std::string& line : client_->Lines())
        printf("  recorded: %s\n", line.c_str());
    }
    CloseTestBrowser(client_);
    // Checked after closing, so it covers every OnBeforeResourceLoad of the whole test.
    EXPECT_FALSE(client_->Has("OnBeforeResourceLoad off the IO thread"));
  }

  // Loads |url| as the browser's first page and waits for it.
  CefRefPtr<CefBrowser> Open(const std::string& url) {
    CefRefPtr<CefBrowser> browser = CreateTestBrowser(client_.get(), url);
    EXPECT_TRUE(browser);
    // The wait needs the main frame's load end with status 200 on exactly this URL.
    EXPECT_NE("", client_->WaitFor("OnLoadEnd main 200 " + url));
    return browser;
  }

  // The settled value of |promise| (a script expression) as text.
  std::string Await(CefRefPtr<CefBrowser> browser,
                    const std::string& promise,
                    int timeout_ms = 20000) {
    static std::atomic<int> counter{0};
    // A unique token per call, from a static counter, keeps a later Await from matching an earlier
    // console line.
    const std::string token = "AWAIT" + std::to_string(counter++) + "=";
    // Promise.resolve accepts plain values too; a rejection logs "error " plus the reason, so
    // callers can check for a leading "error".
    browser->GetMainFrame()->ExecuteJavaScript(
        "Promise.resolve(" + promise + ").then(v => console.log('" + token +
            "' + v), e => console.log('" + token + "error ' + e));",
        "", 0);
    std::string line =
        client_->WaitFor("OnConsoleMessage 2 " + token, timeout_ms);
    // An empty line means WaitFor timed out.
    if (line.empty())
      return "<no answer>";
    std::string value =
        line.substr(std::string("OnConsoleMessage 2 ").size() + token.size());
    // Strips the token prefix and everything from the last " @" on, leaving the logged value, e.g.
    // "plain text".
    return value.substr(0, value.rfind(" @"));
  }

  CefRefPtr<ResourceClient> client_;
};

const char kFetchText[] =
    "fetch(%s).then(r => r.ok ? r.text() : 'status ' + r.status)";

std::string FetchText(const std::string& url_expression) {
  char buffer[512];
  // Example: FetchText("'/data.txt'") gives "fetch('/data.txt').then(r => r.ok ? r.text() :
  // 'status ' + r.status)"; a non-2xx reply yields text such as "status 404", while a network
  // failure rejects.
  snprintf(buffer, sizeof(buffer), kFetchText, url_expression.c_str());
  return buffer;
}

TEST_F(ResourceManagerEngineTest, ContentProviderServesAPageOfAnUnknownHost) {
  client_->manager_->AddContentProvider(
      "http://tests/content.html",
      "<html><head><title>From the provider</title></head>"
      "<body>content</body></html>",
      "text/html", 0, "");
  CefRefPtr<CefBrowser> browser = Open("http://tests/content.html");
  EXPECT_EQ("From the provider", Evaluate(browser, "document.title"));
  // Subresources of the same host reach the manager too.
  client_->manager_->AddContentProvider("http://tests/data.txt", "plain text",
                                        "text/plain", 0, "");
  EXPECT_EQ("plain text", Await(browser, FetchText("'/data.txt'")));
}

TEST_F(ResourceManagerEngineTest, DirectoryProviderStaysInsideItsFolder) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // Each process gets its own folder under the temp path.
  const std::wstring root = std::wstring(temp) + L"kovrel_dirprov_" +
                            std::to_wstring(::GetCurrentProcessId());
  const std::wstring served = root + L"\\www";
  ::CreateDirectoryW(root.c_str(), nullptr);
  ::CreateDirectoryW(served.c_str(), nullptr);
  auto write = [](const std::wstring& path, const std::string& text) {
    // CREATE_ALWAYS replaces any file of that name already there.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written,
                nullptr);
    ::CloseHandle(file);
  };
  write(served + L"\\page.html",
        "<html><head><title>From the folder</title></head></html>");
  write(served + L"\\data.json", "{\"ok\":1}");
  // secret.txt sits one level above the served folder, reachable only by escaping it.
  write(root + L"\\secret.txt", "SECRET");

  client_->manager_->AddDirectoryProvider("http://tests/dir/",
                                          CefString(served).ToString(), 0, "");
  CefRefPtr<CefBrowser> browser = Open("http://tests/dir/page.html");
  EXPECT_EQ("From the folder", Evaluate(browser, "document.title"));
  EXPECT_EQ("{\"ok\":1}", Await(browser, FetchText("'/dir/data.json'")));
  // Escapes the browser leaves in the path; the provider refuses them and
  // nothing else answers the host.
  for (const char* escape :
       {"'/dir/..%5csecret.txt'", "'/dir/%2e%2e%5csecret.txt'",
        "'/dir/..%255csecret.txt'"}) {
    SCOPED_TRACE(escape);
    std::string answer = Await(browser, FetchText(escape));
    EXPECT_EQ(std::string::npos, answer.find("SECRET")) << answer;
    // The fetch must reject rather than return any status, so the answer starts with "error".
    EXPECT_EQ(0u, answer.find("error")) << answer;
  }

  // The browser closes before the files go; RemoveDirectoryW needs an empty folder, so files are
  // deleted first and the inner folder before root.
  CloseTestBrowser(client_);
  ::DeleteFileW((served + L"\\page.html").c_str());
  ::DeleteFileW((served + L"\\data.json").c_str());
  ::DeleteFileW((root + L"\\secret.txt").c_str());
  ::RemoveDirectoryW(served.c_str());
  ::RemoveDirectoryW(root.c_str());
}

// Takes every request and answers it later from a thread of its own.
class LateProvider : public CefResourceManager::Provider {
 public:
  bool OnRequest(scoped_refptr<CefResourceManager::Request> request) override {
    // Other URLs return false, so the manager offers them to the next provider.
    if (request->url() != "http://tests/late.html")
      return false;
    // The lambda holds its own reference to request, keeping it alive after OnRequest returns.
    std::thread([request] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const std::string page =
          "<html><head><title>Late answer</title></head></html>";
      request->Continue(new CefStreamResourceHandler(
          "text/html", CefStreamReader::CreateForData(
                           const_cast<char*>(page.data()), page.size())));
    }).detach();
    // Returning true claims the request; it stays pending until the thread calls Continue.
    return true;
  }
};

TEST_F(ResourceManagerEngineTest, AProviderMayAnswerLaterFromAnotherThread) {
  client_->manager_->AddProvider(new LateProvider(), 0, "");
  CefRefPtr<CefBrowser> browser = Open("http://tests/late.html");
  EXPECT_EQ("Late answer", Evaluate(browser, "document.title"));
}

// FNV-1a over every byte, as the page computes it below.
uint32_t Fnv1a(const std::string& bytes) {
  // Offset basis and prime are the page's 0x811c9dc5 and 16777619, so both hashes agree on the
  // same bytes.
  uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

TEST_F(ResourceManagerEngineTest, ThirtyMegabyteStreamBodyArrivesIntact) {
  // 30u << 20 is 31457280 bytes.
  std::string big(30u << 20, '\0');
  uint32_t state = 987654321u;
  for (char& c : big) {
    // A linear congruential step; the top byte of state fills each char, giving the same bytes
    // every run.
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  client_->manager_->AddContentProvider("http://tests/big.html",
                                        "<html><body>big</body></html>",
                                        "text/html", 0, "");
  client_->manager_->AddContentProvider("http://tests/big.bin", big,
                                        "application/octet-stream", 0, "");
  CefRefPtr<CefBrowser> browser = Open("http://tests/big.html");
  // Math.imul and >>> 0 keep the page's hash in unsigned 32-bit arithmetic like the uint32_t
  // above; the 180000 ms timeout allows for the size.
  std::string digest =
      Await(browser,
            "fetch('big.bin').then(r => r.arrayBuffer()).then(b => {"
            "  const a = new Uint8Array(b); let h = 0x811c9dc5;"
            "  for (let i = 0; i < a.length; i++) {"
            "    h ^= a[i]; h = Math.imul(h, 16777619) >>> 0; }"
            "  return a.length + ' ' + h; })",
            180000);
  EXPECT_EQ(std::to_string(big.size()) + " " + std::to_string(Fnv1a(big)),
            digest);
}

TEST_F(ResourceManagerEngineTest, ResponseFilterRewritesANetworkResponse) {
  std::string long_body(200000, 'x');
  LoopbackHttpServer server([&](const HttpRequest& request) {
    HttpResponse response;
    response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    if (request.path.find("long.txt") != std::string::npos) {
      response.headers = {{"Content-Type", "text/plain"}};
      // Filtered, this is 2 * 200000 + 3 for "<1>" + 8 for the kept "REPLACE_" = 400011
      // characters; unfiltered it is 400018.
      response.body = long_body + "REPLACE_ME" + long_body + "REPLACE_";
      return response;
    }
    response.body =
        "<html><head><title>REPLACE_ME and REPLACE_ME</title></head>"
        "<body>REPLACE_ME</body></html>";
    return response;
  });
  ASSERT_TRUE(server.Start());
  // Only URLs containing "/filtered" get a filter, so "/long.txt" and the "/plain" fetches pass
  // through.
  client_->filter_marker_ = "/filtered";
  CefRefPtr<CefBrowser> browser = Open(server.Url("/filtered.html"));
  // Three matches in one response are numbered <1>, <2>, <3> in document order by its one filter
  // instance.
  EXPECT_EQ("<1> and <2>", Evaluate(browser, "document.title"));
  EXPECT_EQ("<3>", Evaluate(browser, "document.body.textContent"));
  EXPECT_TRUE(client_->Has("GetResourceResponseFilter 200 text/html " +
                           server.Url("/filtered.html")));
  // Long bodies are filtered whole, across chunk borders, and a partial
  // match at the end is kept; unfiltered responses pass unchanged.
  EXPECT_EQ(std::to_string(2 * long_body.size() + 3 + 8),
            Await(browser,
                  FetchText("'/filtered/long.txt'") + ".then(t => t.length)"));
  EXPECT_EQ("1", Await(browser, FetchText("'/filtered/long.txt'") +
                                    ".then(t => t.indexOf('<1>') > 0 && "
                                    "t.endsWith('REPLACE_') ? 1 : 0)"));
  EXPECT_EQ(std::to_string(2 * long_body.size() + 10 + 8),
            Await(browser, FetchText("'/long.txt'") + ".then(t => t.length)"));

  // What a stop at the response stage costs, as a figure for the record:
  // the same loopback fetches with and without a resource request handler.
  const std::string loop =
      "(async () => { const t0 = performance.now();"
      "  for (let i = 0; i < 40; i++) await (await fetch('/plain?' + i))"
      "      .text();"
      "  return Math.round((performance.now() - t0) / 40 * 100) / 100; })()";
  const std::string with_handler = Await(browser, loop);
  // From here GetResourceRequestHandler returns nullptr, so the second run skips the handler
  // entirely.
  client_->handle_resources_ = false;
  const std::string without_handler = Await(browser, loop);
  printf(
      "  loopback fetch, ms each: request stage only %s, request and "
      "response stage %s\n",
      without_handler.c_str(), with_handler.c_str());
  server.Stop();
}

TEST_F(ResourceManagerEngineTest, UnhandledSchemesAskOnProtocolExecution) {
  client_->manager_->AddContentProvider("http://tests/link.html",
                                        "<html><body>link</body></html>",
                                        "text/html", 0, "");
  CefRefPtr<CefBrowser> browser = Open("http://tests/link.html");
  // Navigating to a scheme no provider or handler serves makes the browser ask
  // OnProtocolExecution.
  browser->GetMainFrame()->ExecuteJavaScript(
      "location.href = 'spotify:track:42';", "", 0);
  // WaitFor returns the whole recorded line, so it must equal exactly this text, thread mark
  // included.
  EXPECT_EQ("OnProtocolExecution spotify:track:42 ui",
            client_->WaitFor("OnProtocolExecution"));
}

}  // namespace
}  // namespace enginetest
