// What intercepting requests costs a page: the same small loopback fetches,
// timed inside the page, in one run and in rounds that take turns so that a
// busy machine weighs on every mode alike:
//  - reference: the browser's request interception switched off;
//  - request stage: every request stops once before it is sent (the client
//    has no resource request handler);
//  - request and response stage: the client has a resource request handler
//    (without filters), so responses stop too, to be offered to it.
// Needs an X display (run through tests/enginetests/run_engine_tests.sh).

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cdp/fetch.h"
#include "engine/browser/browser_impl.h"
#include "engine/engine.h"
#include "engine/network/request_interceptor.h"
#include "engine_session.h"
#include "include/cef_resource_request_handler.h"
#include "loopback_http_server.h"
#include "test_renderer_app.h"

namespace {

const int kRounds = 8;
const int kFetchesPerRound = 50;

enum Mode { kReference, kRequestStage, kBothStages, kModeCount };
const char* const kModeNames[kModeCount] = {"no interception", "request stage",
                                            "request and response stage"};

// A resource request handler that changes nothing: its presence alone makes
// responses stop for a filter.
class PassingHandler : public CefResourceRequestHandler {
  IMPLEMENT_REFCOUNTING(PassingHandler);
};

class BenchClient : public enginetest::RecordingClient {
 public:
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      bool is_navigation,
      bool is_download,
      const CefString& request_initiator,
      bool& disable_default_handling) override {
    return with_handler_ ? handler_ : nullptr;
  }
  CefRefPtr<CefResourceRequestHandler> handler_ = new PassingHandler();
  volatile bool with_handler_ = false;
};

// Sends |method| to the browser's page and waits for its answer.
bool SendAndWait(CefRefPtr<CefBrowser> browser,
                 const std::string& method,
                 const devtools::Json& params) {
  engine::Engine* engine = engine::Engine::Get();
  CefRefPtr<engine::BrowserImpl> impl =
      engine ? engine->FindBrowser(browser->GetIdentifier()) : nullptr;
  if (!impl)
    return false;
  auto done = std::make_shared<std::promise<bool>>();
  impl->session().SendRaw(method, params,
                          [done](const devtools::CommandResult& result) {
                            done->set_value(result.ok);
                          });
  std::future<bool> answer = done->get_future();
  return answer.wait_for(std::chrono::seconds(10)) ==
             std::future_status::ready &&
         answer.get();
}

// Times |count| fetches of |path| in the page; their durations in ms.
std::vector<double> TimeFetches(CefRefPtr<BenchClient> client,
                                CefRefPtr<CefBrowser> browser,
                                int round,
                                int count) {
  static int token = 0;
  const std::string tag = "times" + std::to_string(token++) + " ";
  browser->GetMainFrame()->ExecuteJavaScript(
      "(async () => { const times = [];"
      "  for (let i = 0; i < " +
          std::to_string(count) +
          "; i++) {"
          "    const t0 = performance.now();"
          "    await (await fetch('/small.txt?r" +
          std::to_string(round) +
          "i' + i)).text();"
          "    times.push(performance.now() - t0); }"
          "  console.log('" +
          tag + "' + times.map(t => t.toFixed(3)).join(' ')); })()",
      "", 0);
  std::string line = client->WaitFor("OnConsoleMessage 2 " + tag, 120000);
  std::vector<double> times;
  if (line.empty())
    return times;
  std::istringstream in(line.substr(line.find(tag) + tag.size()));
  double t = 0;
  while (in >> t)
    times.push_back(t);
  return times;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty())
    return -1;
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(fraction * (values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

}  // namespace

int main() {
  // The framework runs this program again as the renderer process.
  const int child_exit =
      CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)),
                        enginetest::CreateTestRendererApp(), nullptr);
  if (child_exit >= 0)
    return child_exit;
  enginetest::LoopbackHttpServer server([](const enginetest::HttpRequest&) {
    enginetest::HttpResponse response;
    response.headers = {{"Content-Type", "text/plain"},
                        {"Cache-Control", "no-store"}};
    response.body = "small resource";
    return response;
  });
  if (!server.Start() || !enginetest::EnsureFrameworkRunning()) {
    fprintf(stderr, "the loopback server or the framework did not start\n");
    return 1;
  }
  CefRefPtr<BenchClient> client = new BenchClient();
  const std::string page = server.Url("/page.html");
  CefRefPtr<CefBrowser> browser = enginetest::CreateTestBrowser(client, page);
  if (!browser || client->WaitFor("OnLoadEnd main 200 " + page).empty()) {
    fprintf(stderr, "the page did not load\n");
    return 1;
  }
  // Warm up the connection path once in each mode's setting.
  TimeFetches(client, browser, -1, 10);

  std::vector<double> times[kModeCount];
  for (int round = 0; round < kRounds; ++round) {
    for (int step = 0; step < kModeCount; ++step) {
      const Mode mode = static_cast<Mode>((round + step) % kModeCount);
      const bool intercept = mode != kReference;
      if (!SendAndWait(browser, intercept ? "Fetch.enable" : "Fetch.disable",
                       intercept
                           ? cdp::fetch::ToJson(
                                 engine::RequestInterceptor::FetchPatterns())
                           : devtools::Json::object())) {
        fprintf(stderr, "switching interception failed\n");
        return 1;
      }
      client->with_handler_ = mode == kBothStages;
      std::vector<double> got = TimeFetches(
          client, browser, round * kModeCount + step, kFetchesPerRound);
      if (got.size() != static_cast<size_t>(kFetchesPerRound)) {
        fprintf(stderr, "the page's fetches did not finish (%s)\n",
                kModeNames[mode]);
        return 1;
      }
      times[mode].insert(times[mode].end(), got.begin(), got.end());
    }
  }
  SendAndWait(browser, "Fetch.enable",
              cdp::fetch::ToJson(engine::RequestInterceptor::FetchPatterns()));
  enginetest::CloseTestBrowser(client.get());
  enginetest::StopFramework();
  server.Stop();

  const double reference = Percentile(times[kReference], 0.5);
  printf("loopback fetch of a small resource, %d fetches per mode:\n",
         kRounds * kFetchesPerRound);
  for (int mode = 0; mode < kModeCount; ++mode) {
    const double median = Percentile(times[mode], 0.5);
    printf("  %-28s median %7.2f ms, p99 %7.2f ms, median ratio %.2f\n",
           kModeNames[mode], median, Percentile(times[mode], 0.99),
           reference > 0 ? median / reference : 0.0);
  }
  return 0;
}
