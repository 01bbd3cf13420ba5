// Figures of the engine, measured in one run:
//  1. from CefInitialize to the first painted frame of a simple custom-scheme
//     page in a windowed browser, against starting the same browser alone
//     and loading the same page (its first screencast frame);
//  2. round trips of 1,000 window.cefQuery calls, median and 99th percentile,
//     split where cefQuery returns; then 1,000 synchronous native function
//     calls (the page's call into the renderer alone);
//  3. frames per second painted while a page animates.
// Needs an X display (run through tests/enginetests/run_engine_tests.sh).

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chromium/chromium_process.h"
#include "devtools/devtools_connection.h"
#include "devtools/websocket_client.h"
#include "engine/browser/browser_impl.h"
#include "engine/engine.h"
#include "engine_session.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_message_router.h"
#include "test_renderer_app.h"

using Clock = std::chrono::steady_clock;

namespace {

const char kSimplePage[] =
    "<html><body style='margin:0;background:#c00020'>"
    "<h1 style='color:white'>Kovrel</h1></body></html>";

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The browser alone: start it, open the page, wait for its first frame.
double ReferenceStartMs() {
  Clock::time_point start = Clock::now();
  chromium::ChromiumProcess process;
  chromium::LaunchOptions options;
  options.no_sandbox = true;
  std::string error;
  if (!process.Start(options, &error)) {
    fprintf(stderr, "reference browser: %s\n", error.c_str());
    return -1;
  }
  auto socket = std::make_unique<devtools::WebSocketClient>();
  if (!socket->Connect("127.0.0.1", process.devtools_port(),
                       process.devtools_path(), "", &error)) {
    return -1;
  }
  devtools::DevToolsConnection connection(std::move(socket));
  connection.Start();
  std::string html = kSimplePage;
  std::string url = "data:text/html," + html;
  for (char& c : url) {
    if (c == '#')
      c = ' ';
  }
  devtools::CommandResult target = connection.SendCommandSync(
      "Target.createTarget", {{"url", "about:blank"}}, "", 10000);
  devtools::CommandResult attached = connection.SendCommandSync(
      "Target.attachToTarget",
      {{"targetId", target.result.value("targetId", "")}, {"flatten", true}},
      "", 10000);
  std::string session = attached.result.value("sessionId", "");
  HANDLE got_frame = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  connection.AddEventHandler("Page.screencastFrame", session,
                             [&](const std::string&, const devtools::Json&,
                                 const std::string&) { SetEvent(got_frame); });
  connection.SendCommandSync("Page.enable", devtools::Json::object(), session,
                             10000);
  connection.SendCommandSync("Page.startScreencast",
                             {{"format", "jpeg"}, {"quality", 90}}, session,
                             10000);
  connection.SendCommandSync("Page.navigate", {{"url", url}}, session, 10000);
  WaitForSingleObject(got_frame, 30000);
  double ms = Ms(Clock::now() - start);
  CloseHandle(got_frame);
  connection.SendCommandSync("Browser.close", devtools::Json::object(), "",
                             3000);
  connection.Stop();
  process.Stop();
  return ms;
}

int PaintedFrames(CefRefPtr<CefBrowser> browser) {
  engine::Engine* engine = engine::Engine::Get();
  CefRefPtr<engine::BrowserImpl> impl =
      engine ? engine->FindBrowser(browser->GetIdentifier()) : nullptr;
  return impl ? impl->painted_frames() : 0;
}

class EchoHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64 query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override {
    callback->Success(request);
    return true;
  }
};

class BenchClient : public enginetest::RecordingClient {
 public:
  BenchClient() {
    router_ = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
    router_->AddHandler(&handler_, false);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override {
    return router_->OnProcessMessageReceived(browser, frame, source_process,
                                             message);
  }
  EchoHandler handler_;
  CefRefPtr<CefMessageRouterBrowserSide> router_;
};

}  // namespace

int main() {
  // The framework runs this program again as the renderer process.
  const int child_exit =
      CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)),
                        enginetest::CreateTestRendererApp(), nullptr);
  if (child_exit >= 0)
    return child_exit;
  // 1. Start-up, framework first, then the browser alone.
  enginetest::SetTestPage("/simple.html", "text/html", kSimplePage);
  Clock::time_point start = Clock::now();
  if (!enginetest::EnsureFrameworkRunning()) {
    fprintf(stderr, "the framework did not start\n");
    return 1;
  }
  HWND parent = enginetest::CreateParentWindow(820, 640);
  CefRefPtr<BenchClient> client = new BenchClient();
  CefWindowInfo info;
  RECT rect = {0, 0, 800, 600};
  info.SetAsChild(parent, rect);
  CefBrowserSettings settings;
  CefBrowserHost::CreateBrowser(info, client.get(),
                                "kovrel://bench/simple.html", settings, nullptr,
                                nullptr);
  CefRefPtr<CefBrowser> browser;
  double framework_ms = -1;
  while (Ms(Clock::now() - start) < 60000) {
    if (!browser)
      browser = client->browser();
    if (browser && PaintedFrames(browser) > 0) {
      framework_ms = Ms(Clock::now() - start);
      break;
    }
    Sleep(2);
  }

  // 2. Query round trips, timed inside the page, once the page has loaded
  // (a query sent while the document is still being set up measures that).
  client->WaitFor("OnLoadEnd", 30000);
  const char* count_env = getenv("KOVREL_BENCH_QUERIES");
  const int queries = count_env ? std::max(10, atoi(count_env)) : 1000;
  const std::string count = std::to_string(queries);
  // Each round trip is also split where cefQuery returns: before, the page's
  // call into the renderer (page -> browser -> renderer -> browser -> page);
  // after, the answer (renderer -> browser handler -> renderer -> browser ->
  // page callback).
  browser->GetMainFrame()->ExecuteJavaScript(
      "(async () => { const times = [], calls = [], answers = []; try {"
      "  for (let i = 0; i < " +
          count +
          "; i++) {"
          "    const t0 = performance.now(); let t1 = t0;"
          "    await new Promise((ok, fail) => { cefQuery({request: 'q' + i,"
          "        onSuccess: ok, onFailure: (code, text) => fail(new Error("
          "            code + ' ' + text))}); t1 = performance.now(); });"
          "    const t2 = performance.now();"
          "    times.push(t2 - t0); calls.push(t1 - t0); answers.push(t2 - t1);"
          "    if (i % 100 == 99) console.log('progress ' + (i + 1)); }"
          "  } catch (e) { console.log('latency failed after ' + times.length +"
          "      ' calls: ' + e); return; }"
          "  const median = (list) => list.sort((a, b) => a - b)["
          "      Math.floor(list.length / 2)].toFixed(2);"
          "  console.log('split ' + median(calls) + ' ' + median(answers));"
          "  const natives = [];"
          "  for (let i = 0; i < " +
          count +
          "; i++) {"
          "    const t0 = performance.now();"
          "    if (nativeAdd(i, 1) !== i + 1) { console.log('native failed'); }"
          "    natives.push(performance.now() - t0); }"
          "  natives.sort((a, b) => a - b);"
          "  console.log('native ' + median(natives) + ' ' +"
          "      natives[Math.floor(natives.length * 0.99)].toFixed(2));"
          "  times.sort((a, b) => a - b);"
          "  console.log('latency ' +"
          "      times[Math.floor(times.length / 2)].toFixed(2) + ' ' +"
          "      times[Math.floor(times.length * 0.99)].toFixed(2)); })()",
      "", 0);
  std::string latency =
      client->WaitFor("OnConsoleMessage 2 latency", 60000 + queries * 300);
  const std::string split = client->WaitFor("OnConsoleMessage 2 split", 0);
  const std::string native = client->WaitFor("OnConsoleMessage 2 native", 0);
  if (latency.find("failed") != std::string::npos || latency.empty()) {
    fprintf(stderr, "queries: %s\n",
            latency.empty() ? "no answer in 10 minutes" : latency.c_str());
    std::vector<std::string> lines = client->Lines();
    for (size_t i = lines.size() > 8 ? lines.size() - 8 : 0; i < lines.size();
         ++i)
      fprintf(stderr, "  %s\n", lines[i].c_str());
  }

  // 3. Frames painted while the page animates.
  browser->GetMainFrame()->ExecuteJavaScript(
      "(function step(t) { document.body.style.background ="
      "  'hsl(' + Math.floor(t / 10) % 360 + ',80%,50%)';"
      "  requestAnimationFrame(step); })(0)",
      "", 0);
  Sleep(500);
  int before = PaintedFrames(browser);
  Clock::time_point fps_start = Clock::now();
  Sleep(3000);
  double fps = (PaintedFrames(browser) - before) /
               (Ms(Clock::now() - fps_start) / 1000.0);

  enginetest::CloseTestBrowser(client.get());
  enginetest::OnUi<bool>([parent] { return DestroyWindow(parent) != 0; });
  enginetest::StopFramework();

  double reference_ms = ReferenceStartMs();

  std::istringstream figures(
      latency.empty() ? "" : latency.substr(latency.find("latency ") + 8));
  double median = -1, p99 = -1;
  figures >> median >> p99;
  printf(
      "start-up to first painted frame: framework %.0f ms, browser alone "
      "%.0f ms, ratio %.2f (goal <= 1.5)\n",
      framework_ms, reference_ms,
      reference_ms > 0 ? framework_ms / reference_ms : 0.0);
  printf(
      "cefQuery round trip over %d calls: median %.2f ms, p99 %.2f ms "
      "(goal: median <= 5 ms)\n",
      queries, median, p99);
  // What follows a figure's name: "split 1.00 2.00" -> {1.00, 2.00}.
  auto pair_of = [](const std::string& line, const char* name, double* a,
                    double* b) {
    *a = *b = -1;
    const size_t at = line.find(name);
    if (at == std::string::npos)
      return;
    std::istringstream in(line.substr(at + strlen(name) + 1));
    in >> *a >> *b;
  };
  double call_ms, answer_ms, native_median, native_p99;
  pair_of(split, "split", &call_ms, &answer_ms);
  pair_of(native, "native", &native_median, &native_p99);
  printf(
      "  split: the call until cefQuery returns median %.2f ms, the answer "
      "back to the page's callback median %.2f ms\n",
      call_ms, answer_ms);
  printf(
      "synchronous native function round trip over %d calls: median %.2f ms, "
      "p99 %.2f ms\n",
      queries, native_median, native_p99);
  printf("frames painted per second while animating: %.1f\n", fps);
  return 0;
}
