// Closing a windowed browser: when the client leaves the close to the
// framework (DoClose false), the application's top-level window is asked to
// close before OnBeforeClose; a client that closes the window itself (true)
// gets no such message.

#include <windows.h>

#include <atomic>
#include <string>

#include "engine_session.h"
#include "gtest/gtest.h"

namespace enginetest {
namespace {

// Atomics because the window procedure runs on the UI thread while the test thread reads them and
// resets them between rounds.
std::atomic<int> g_close_messages{0};
// Whether OnBeforeClose had come when the window heard WM_CLOSE.
std::atomic<bool> g_closed_before_message{false};
std::atomic<bool> g_before_close_seen{false};

// Counts WM_CLOSE and notes whether OnBeforeClose had already come. Every message then goes to
// DefWindowProcW, whose WM_CLOSE handling destroys the window; the DoClose-false case checks this
// with IsWindow.
LRESULT CALLBACK RecordingParentProc(HWND hwnd,
                                     UINT message,
                                     WPARAM w,
                                     LPARAM l) {
  if (message == WM_CLOSE) {
    ++g_close_messages;
    g_closed_before_message = g_before_close_seen.load();
  }
  return DefWindowProcW(hwnd, message, w, l);
}

HWND CreateRecordingParent() {
  // Created on the UI thread, so its messages are dispatched there. RegisterClassW fails on later
  // rounds because the class already exists; the result is ignored, and CreateWindowExW uses the
  // class already registered.
  return OnUi<HWND>([] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = RecordingParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"EngineTestCloseParent";
    RegisterClassW(&wc);
    return CreateWindowExW(0, L"EngineTestCloseParent", L"Close test",
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                           0, 0, 500, 400, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  });
}

class ClosingClient : public RecordingClient {
 public:
  explicit ClosingClient(bool closes_window_itself)
      : closes_window_itself_(closes_window_itself) {}
  bool DoClose(CefRefPtr<CefBrowser> browser) override {
    RecordingClient::DoClose(browser);
    // false leaves the close to the framework, which sends WM_CLOSE to the top-level window; true
    // claims the close, and the window is left alone.
    return closes_window_itself_;
  }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
    // Set before the base handler runs, so the flag is already true by the time anything that
    // handler does becomes visible.
    g_before_close_seen = true;
    RecordingClient::OnBeforeClose(browser);
  }

 private:
  const bool closes_window_itself_;
};

class CloseSequenceTest : public ::testing::TestWithParam<bool> {};

TEST_P(CloseSequenceTest, TopLevelWindowHearsOfTheCloseUnlessTheClientCloses) {
  const bool force = GetParam();
  ASSERT_TRUE(EnsureFrameworkRunning());
  SetTestPage("/close.html", "text/html", "<html><body>close</body></html>");
  // Each parameter value runs both DoClose answers, so the suite covers four combinations, each
  // with a fresh parent window and reset counters.
  for (const bool closes_window_itself : {false, true}) {
    SCOPED_TRACE(closes_window_itself ? "DoClose true" : "DoClose false");
    g_close_messages = 0;
    g_before_close_seen = false;
    g_closed_before_message = false;
    HWND parent = CreateRecordingParent();
    ASSERT_TRUE(parent);
    CefRefPtr<ClosingClient> client = new ClosingClient(closes_window_itself);
    CefWindowInfo info;
    RECT rect = {0, 0, 400, 300};
    info.SetAsChild(parent, rect);
    CefRefPtr<CefBrowser> browser =
        CreateTestBrowser(client, "kovrel://test.page/close.html", &info);
    ASSERT_TRUE(browser);
    ASSERT_NE("", client->WaitFor("OnLoadEnd main"));

    // force is the test parameter; normal and forced closes must lead to the same window
    // behaviour.
    browser->GetHost()->CloseBrowser(force);
    ASSERT_NE("", client->WaitFor("OnBeforeClose"));
    browser = nullptr;

    // Here the parent outlives the browser, so the test destroys it itself, on the UI thread that
    // created it.
    if (closes_window_itself) {
      EXPECT_EQ(0, g_close_messages.load());
      EXPECT_TRUE(OnUi<bool>([parent] { return IsWindow(parent) != 0; }));
      OnUi<bool>([parent] { return DestroyWindow(parent) != 0; });
    } else {
      // Exactly one WM_CLOSE, and the default handling has already destroyed the parent by the
      // time the check below runs.
      EXPECT_EQ(1, g_close_messages.load());
      // Window first, then the browser's last callback.
      EXPECT_FALSE(g_closed_before_message.load());
      EXPECT_FALSE(OnUi<bool>([parent] { return IsWindow(parent) != 0; }));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(NormalAndForced,
                         CloseSequenceTest,
                         ::testing::Values(false, true));

}  // namespace
}  // namespace enginetest
