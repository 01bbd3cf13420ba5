// How soon a popup can be used: from window.open in the opener to the
// popup's first synchronous native call answered and to its first cefQuery
// answered, over a run of popups; against the same page in a browser the
// application creates itself (CreateBrowser to the same two answers),
// measured in the same run. Popups whose first calls failed are counted.
// Needs an X display (run through tests/enginetests/run_engine_tests.sh).
//
//   KOVREL_BENCH_POPUPS  popups (and created browsers) to time, default 10

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine_session.h"
#include "include/cef_task.h"
#include "query_clients.h"
#include "test_renderer_app.h"

namespace {

// The page's first script times both answers from the moment named in its
// address (milliseconds of the epoch, the page's own clock).
const char kFirstPage[] =
    "<html><head><title>First</title><script>"
    "const t0 = Number(new URLSearchParams(location.search).get('t'));"
    "let native;"
    "try { native = nativeBrowser(); } catch (e) { native = 'threw'; }"
    "const tn = Date.now() - t0;"
    "const report = (q) => console.log('first ' + tn + ' ' + q + ' ' +"
    "    (native.indexOf('threw') < 0 ? 'ok' : 'failed'));"
    "try { cefQuery({request: 'q', onSuccess: () => report(Date.now() - t0),"
    "    onFailure: () => report(-1)}); } catch (e) { report(-1); }"
    "</script></head><body>first</body></html>";

long long EpochMs() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks;
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  return static_cast<long long>(ticks.QuadPart / 10000ULL) - 11644473600000LL;
}

struct Sample {
  double native_ms = -1;
  double query_ms = -1;
  bool ok = false;
};

// Reads "first <native ms> <query ms> ok|failed" from |client|'s console.
Sample Await(CefRefPtr<enginetest::QueryClient> client) {
  Sample sample;
  std::string line = client->WaitFor("OnConsoleMessage 2 first ", 60000);
  if (line.empty())
    return sample;
  std::istringstream in(line.substr(line.find("first ") + 6));
  std::string verdict;
  in >> sample.native_ms >> sample.query_ms >> verdict;
  sample.ok = verdict == "ok" && sample.query_ms >= 0;
  return sample;
}

struct Summary {
  double native_median = -1, query_median = -1;
  int failed = 0;
};

Summary Summarize(const std::vector<Sample>& samples) {
  Summary summary;
  std::vector<double> natives, queries;
  for (const Sample& s : samples) {
    if (!s.ok) {
      ++summary.failed;
      continue;
    }
    natives.push_back(s.native_ms);
    queries.push_back(s.query_ms);
  }
  auto median = [](std::vector<double> list) {
    if (list.empty())
      return -1.0;
    std::sort(list.begin(), list.end());
    return list[list.size() / 2];
  };
  summary.native_median = median(natives);
  summary.query_median = median(queries);
  return summary;
}

}  // namespace

int main() {
  // The framework runs this program again as the renderer process.
  const int child_exit =
      CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)),
                        enginetest::CreateTestRendererApp(), nullptr);
  if (child_exit >= 0)
    return child_exit;
  const char* count_env = getenv("KOVREL_BENCH_POPUPS");
  const int count = count_env ? std::max(1, atoi(count_env)) : 10;
  enginetest::SetTestPage("/opener.html", "text/html",
                          "<html><body>opener</body></html>");
  enginetest::SetTestPage("/first.html", "text/html", kFirstPage);
  if (!enginetest::EnsureFrameworkRunning()) {
    fprintf(stderr, "the framework did not start\n");
    return 1;
  }
  CefRefPtr<enginetest::PopupOpenerClient> opener =
      new enginetest::PopupOpenerClient();
  CefRefPtr<CefBrowser> browser =
      enginetest::CreateTestBrowser(opener, "kovrel://bench/opener.html");
  if (!browser || opener->WaitFor("OnLoadEnd main 200", 30000).empty()) {
    fprintf(stderr, "the opener did not load\n");
    return 1;
  }

  // Popups and created browsers take turns, so that both see the same load.
  std::vector<Sample> popups, created;
  for (int i = 0; i < count; ++i) {
    browser->GetMainFrame()->ExecuteJavaScript(
        "window.open('first.html?t=' + Date.now(), 'p" + std::to_string(i) +
            "', 'width=300,height=200')",
        "", 0);
    CefRefPtr<enginetest::QueryClient> popup = opener->Popup(i);
    if (!popup) {
      popups.push_back(Sample());  // no window was offered: a failure
      continue;
    }
    popups.push_back(Await(popup));
    enginetest::CloseTestBrowser(popup.get());

    CefRefPtr<enginetest::QueryClient> page = new enginetest::QueryClient();
    CefWindowInfo info;  // no window, as the popups have none
    CefBrowserHost::CreateBrowser(
        info, page.get(),
        "kovrel://bench/first.html?t=" + std::to_string(EpochMs()),
        CefBrowserSettings(), nullptr, nullptr);
    created.push_back(Await(page));
    enginetest::CloseTestBrowser(page.get());
  }
  enginetest::CloseTestBrowser(opener.get());
  enginetest::StopFramework();

  Summary p = Summarize(popups), c = Summarize(created);
  printf(
      "popup, window.open to its first native call answered: median %.0f ms; "
      "to its first cefQuery answered: median %.0f ms; first calls failed in "
      "%d of %d popups\n",
      p.native_median, p.query_median, p.failed, count);
  printf(
      "created browser, CreateBrowser to the same: median %.0f ms and %.0f "
      "ms; failed in %d of %d\n",
      c.native_median, c.query_median, c.failed, count);
  printf("ratio popup / created browser (first native call): %.2f\n",
         c.native_median > 0 ? p.native_median / c.native_median : 0.0);
  return 0;
}
