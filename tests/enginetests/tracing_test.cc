// Recording a trace of the real browser into a JSON trace file.

#include <cstdio>
#include <future>
#include <string>

#include <nlohmann/json.hpp>

#include "engine_session.h"
#include "gtest/gtest.h"
#include "host_shell.h"
#include "include/cef_trace.h"

namespace enginetest {
namespace {

// Turns the completion callback into a promise; Wait is true only if OnComplete came within 15
// seconds, and may be called once, since a promise hands out its future once.
class Started : public CefCompletionCallback {
 public:
  void OnComplete() override { promise_.set_value(); }
  bool Wait() {
    return promise_.get_future().wait_for(std::chrono::seconds(15)) ==
           std::future_status::ready;
  }

 private:
  std::promise<void> promise_;
  IMPLEMENT_REFCOUNTING(Started);
};

// Carries the path of the file the trace was written to; Wait returns the marker text "<timeout>"
// after 30 seconds, so callers compare against that marker rather than an empty path.
class Ended : public CefEndTracingCallback {
 public:
  void OnEndTracingComplete(const CefString& path) override {
    promise_.set_value(path.ToWString());
  }
  std::wstring Wait() {
    auto future = promise_.get_future();
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
      return L"<timeout>";
    return future.get();
  }

 private:
  std::promise<std::wstring> promise_;
  IMPLEMENT_REFCOUNTING(Ended);
};

// Reads the whole file in 64 KiB chunks; a file that cannot be opened yields an empty string,
// which the later JSON parse turns into a non-object.
std::string ReadFile(const std::wstring& path) {
  std::string bytes;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file)
    return bytes;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.append(buffer, n);
  fclose(file);
  return bytes;
}

class TracingTest : public ::testing::Test {
 protected:
  // Every test needs the running framework; ASSERT in SetUp skips the test body when it is not.
  void SetUp() override { ASSERT_TRUE(EnsureFrameworkRunning()); }
};

TEST_F(TracingTest, RecordsTheBrowsersWorkIntoAJsonTraceFile) {
  // tr strips mktemp's newline so the path can be joined; failed output does not start with '/',
  // and the check on the first character stops the test.
  std::string dir =
      RunOnHost("mktemp -d /tmp/kovrel-trace-XXXXXX | tr -d '\\n'");
  ASSERT_EQ('/', dir[0]) << dir;
  std::wstring path = HostPathForWindows(dir + "/run.json");

  CefRefPtr<Started> started = new Started();
  // Recording only these two categories is what the later search for "devtools.timeline" relies
  // on.
  ASSERT_TRUE(CefBeginTracing("devtools.timeline,blink", started));
  ASSERT_TRUE(started->Wait());
  // A second recording cannot start over the first.
  EXPECT_FALSE(CefBeginTracing("", nullptr));

  CefRefPtr<RecordingClient> client = new RecordingClient();
  SetTestPage("/traced.html", "text/html",
              "<html><body><script>for (let i = 0; i < 1000; ++i) "
              "document.body.append(i + ' ');</script></body></html>");
  ASSERT_TRUE(CreateTestBrowser(client, "kovrel://test.page/traced.html"));
  ASSERT_NE("", client->WaitFor("OnLoadEnd main 200"));
  CloseTestBrowser(client);

  CefRefPtr<Ended> ended = new Ended();
  ASSERT_TRUE(CefEndTracing(path, ended));
  // The callback reports the file actually written, which must be the one asked for.
  EXPECT_EQ(path, ended->Wait());

  // With exceptions off, bad or empty input parses to a discarded value, which is_object rejects.
  nlohmann::json trace = nlohmann::json::parse(ReadFile(path), nullptr,
                                               /*allow_exceptions=*/false);
  ASSERT_TRUE(trace.is_object()) << "the trace file is not JSON";
  ASSERT_TRUE(trace["traceEvents"].is_array());
  EXPECT_GT(trace["traceEvents"].size(), 10u);
  bool timeline = false;
  for (const auto& event : trace["traceEvents"]) {
    ASSERT_TRUE(event.contains("ph")) << event.dump();
    // value() falls back to an empty category for events without "cat".
    if (event.value("cat", "").find("devtools.timeline") != std::string::npos)
      timeline = true;
  }
  EXPECT_TRUE(timeline);
  // Nothing is being recorded any more.
  EXPECT_FALSE(CefEndTracing(path, nullptr));
  RunOnHost("rm -rf '" + dir + "'");
}

TEST_F(TracingTest, EndingWithoutAFileNameWritesATemporaryFile) {
  EXPECT_FALSE(CefEndTracing("", nullptr));  // nothing recording yet
  ASSERT_TRUE(CefBeginTracing("", nullptr));
  // The pause gives the recording time to collect some events before it ends.
  Sleep(300);
  CefRefPtr<Ended> ended = new Ended();
  // An empty name lets the framework choose the file; its path arrives only through the callback.
  ASSERT_TRUE(CefEndTracing("", ended));
  std::wstring path = ended->Wait();
  ASSERT_NE(L"<timeout>", path);
  EXPECT_NE(std::wstring::npos, path.find(L".json"));
  nlohmann::json trace = nlohmann::json::parse(ReadFile(path), nullptr, false);
  EXPECT_TRUE(trace.is_object() && trace["traceEvents"].is_array());
  _wremove(path.c_str());
}

}  // namespace
}  // namespace enginetest
