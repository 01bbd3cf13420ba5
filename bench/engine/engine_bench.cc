// Figures of the engine, measured in one run:
//  1. from CefInitialize to the first painted frame of a simple custom-scheme
//     page in a windowed browser, against starting the same browser alone
//     and loading the same page (its first screencast frame);
//  2. round trips of 1,000 window.cefQuery calls, median and 99th percentile,
//     split where cefQuery returns; then 1,000 synchronous native function
//     calls (the page's call into the renderer alone);
//  3. frames per second painted while a page animates.
// The framework's figures are taken over each channel to the browser, its
// pipe and the WebSocket of a remote debugging endpoint, one after the other
// in the same run; KOVREL_BENCH_TRANSPORT=pipe or =websocket measures one.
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
#include "devtools/pipe_transport.h"
#include "engine/browser/browser_impl.h"
#include "engine/engine.h"
#include "engine_session.h"
#include "host_shell.h"
#include "include/cef_task.h"
#include "query_clients.h"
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
  std::string already_received;
  SOCKET pipe = process.TakePipe(&already_received);
  devtools::DevToolsConnection connection(
      std::make_unique<devtools::PipeTransport>(pipe, already_received));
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

using BenchClient = enginetest::QueryClient;

struct Figures {
  double start_ms = -1;
  double median_ms = -1;
  double p99_ms = -1;
  double call_ms = -1;
  double answer_ms = -1;
  double native_median_ms = -1;
  double native_p99_ms = -1;
  double fps = -1;
  std::string tail;  // the page's line on the slowest round trips
};

// What follows a figure's name: "split 1.00 2.00" -> {1.00, 2.00}.
void PairOf(const std::string& line, const char* name, double* a, double* b) {
  *a = *b = -1;
  const size_t at = line.find(name);
  if (at == std::string::npos)
    return;
  std::istringstream in(line.substr(at + strlen(name) + 1));
  in >> *a >> *b;
}

// Steps 1 to 3 on a framework started for them, and stopped after.
bool MeasureFramework(bool over_websocket, int queries, Figures* figures) {
  _putenv(over_websocket ? "KOVREL_DEVTOOLS_TRANSPORT=websocket"
                         : "KOVREL_DEVTOOLS_TRANSPORT=");
  // The framework speaks over the endpoint only when one is asked for.
  const int port = over_websocket ? UnusedLoopbackPort() : 0;
  Clock::time_point start = Clock::now();
  if (!enginetest::EnsureFrameworkRunning(port)) {
    fprintf(stderr, "the framework did not start\n");
    return false;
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
  while (Ms(Clock::now() - start) < 60000) {
    if (!browser)
      browser = client->browser();
    if (browser && PaintedFrames(browser) > 0) {
      figures->start_ms = Ms(Clock::now() - start);
      break;
    }
    Sleep(2);
  }
  if (!browser) {
    fprintf(stderr, "no browser was created\n");
    enginetest::StopFramework();
    return false;
  }

  // 2. Query round trips, timed inside the page, once the page has loaded
  // (a query sent while the document is still being set up measures that).
  client->WaitFor("OnLoadEnd", 30000);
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
          "  const slowest = times.map((t, i) => [t, i]).sort((a, b) => b[0] - a[0])"
          "      .slice(0, 12).map(([t, i]) => i + ':' + calls[i].toFixed(1) + '+' +"
          "          answers[i].toFixed(1));"
          "  const order = times.slice().sort((a, b) => a - b);"
          "  const at = (f) => order[Math.floor(order.length * f)].toFixed(2);"
          "  console.log('tail p90 ' + at(0.9) + ' p95 ' + at(0.95) + ' max ' +"
          "      order[order.length - 1].toFixed(2) + '; slowest (index:call+answer ms) ' +"
          "      slowest.join(' '));"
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
  figures->tail = client->WaitFor("OnConsoleMessage 2 tail", 0);
  PairOf(client->WaitFor("OnConsoleMessage 2 split", 0), "split",
         &figures->call_ms, &figures->answer_ms);
  PairOf(client->WaitFor("OnConsoleMessage 2 native", 0), "native",
         &figures->native_median_ms, &figures->native_p99_ms);
  if (latency.find("failed") != std::string::npos || latency.empty()) {
    fprintf(stderr, "queries: %s\n",
            latency.empty() ? "no answer in 10 minutes" : latency.c_str());
    std::vector<std::string> lines = client->Lines();
    for (size_t i = lines.size() > 8 ? lines.size() - 8 : 0; i < lines.size();
         ++i)
      fprintf(stderr, "  %s\n", lines[i].c_str());
  } else {
    std::istringstream numbers(latency.substr(latency.find("latency ") + 8));
    numbers >> figures->median_ms >> figures->p99_ms;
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
  figures->fps = (PaintedFrames(browser) - before) /
                 (Ms(Clock::now() - fps_start) / 1000.0);

  enginetest::CloseTestBrowser(client.get());
  enginetest::OnUi<bool>([parent] { return DestroyWindow(parent) != 0; });
  enginetest::StopFramework();
  _putenv("KOVREL_DEVTOOLS_TRANSPORT=");
  return true;
}

double Ratio(double a, double b) {
  return a > 0 && b > 0 ? a / b : 0.0;
}

}  // namespace

int main() {
  // The framework runs this program again as the renderer process.
  const int child_exit =
      CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)),
                        enginetest::CreateTestRendererApp(), nullptr);
  if (child_exit >= 0)
    return child_exit;
  enginetest::SetTestPage("/simple.html", "text/html", kSimplePage);
  const char* count_env = getenv("KOVREL_BENCH_QUERIES");
  const int queries = count_env ? std::max(10, atoi(count_env)) : 1000;
  const char* only = getenv("KOVREL_BENCH_TRANSPORT");
  const std::string choice = only ? only : "";

  Figures pipe, websocket;
  bool measured_pipe = false, measured_websocket = false;
  if (choice.empty() || choice == "pipe")
    measured_pipe = MeasureFramework(false, queries, &pipe);
  if (choice.empty() || choice == "websocket")
    measured_websocket = MeasureFramework(true, queries, &websocket);
  if (!measured_pipe && !measured_websocket)
    return 1;

  // The browser alone, for the start-up figure.
  double reference_ms = ReferenceStartMs();

  for (int i = 0; i < 2; ++i) {
    const bool over_websocket = i == 1;
    if (!(over_websocket ? measured_websocket : measured_pipe))
      continue;
    const Figures& f = over_websocket ? websocket : pipe;
    const char* name = over_websocket ? "websocket" : "pipe";
    printf(
        "[%s] start-up to first painted frame: framework %.0f ms, browser "
        "alone %.0f ms, ratio %.2f (goal <= 1.5)\n",
        name, f.start_ms, reference_ms, Ratio(f.start_ms, reference_ms));
    printf(
        "[%s] cefQuery round trip over %d calls: median %.2f ms, p99 %.2f ms "
        "(goal: median <= 5 ms)\n",
        name, queries, f.median_ms, f.p99_ms);
    printf(
        "[%s]   split: the call until cefQuery returns median %.2f ms, the "
        "answer back to the page's callback median %.2f ms\n",
        name, f.call_ms, f.answer_ms);
    const size_t tail_at = f.tail.find("tail ");
    if (tail_at != std::string::npos) {
      // The console line ends with where it was logged.
      std::string tail = f.tail.substr(tail_at);
      tail = tail.substr(0, tail.rfind(" @"));
      printf("[%s]   %s\n", name, tail.c_str());
    }
    printf(
        "[%s] synchronous native function round trip over %d calls: median "
        "%.2f ms, p99 %.2f ms\n",
        name, queries, f.native_median_ms, f.native_p99_ms);
    printf("[%s] frames painted per second while animating: %.1f\n", name,
           f.fps);
  }
  if (measured_pipe && measured_websocket) {
    printf(
        "pipe against websocket: start-up %.2f, query median %.2f, p99 %.2f, "
        "frames per second %.2f (below 1 is faster, except frames)\n",
        Ratio(pipe.start_ms, websocket.start_ms),
        Ratio(pipe.median_ms, websocket.median_ms),
        Ratio(pipe.p99_ms, websocket.p99_ms), Ratio(pipe.fps, websocket.fps));
  }
  return 0;
}
