/*
 * Starts the browser framework once per process with a custom kovrel scheme, whose requests are
 * answered from an in-memory table of pages keyed by path, and supplies the blocking helpers the
 * engine tests share. SetTestPage fills the table and PageHandler reads it under g_pages_mutex,
 * logging each request for ServedRequests. RecordingClient handlers record events as text lines,
 * and CreateTestBrowser, CloseTestBrowser and Evaluate wait on those lines. EnsureFrameworkRunning
 * must succeed before browsers are created, and RunOnUi and CreateParentWindow hand work to the
 * framework's UI thread and wait for it.
 */
#include "engine_session.h"

#include <atomic>
#include <chrono>

#include "include/cef_task.h"
#include "string_resource_handler.h"

namespace enginetest {

namespace {

// Set only by EnsureFrameworkRunning and StopFramework; while it is true, later calls skip
// initialization, so passing a different debugging port then has no effect.
bool g_running = false;

class TestApp : public CefApp {
 public:
  void OnRegisterCustomSchemes(
      CefRawPtr<CefSchemeRegistrar> registrar) override {
    registrar->AddCustomScheme(
        "kovrel", CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_CORS_ENABLED);
  }

 private:
  IMPLEMENT_REFCOUNTING(TestApp);
};

std::mutex g_pages_mutex;
// Maps a path to its mime type and body; filled by SetTestPage.
std::map<std::string, std::pair<std::string, std::string>> g_pages;
// The URL, the initiator and whether the request was opened on the UI thread, for each kovrel
// request in order, guarded by g_pages_mutex.
std::vector<ServedRequest> g_served;

// Serves the page set for the request's path.
class PageHandler : public StringResourceHandler {
 public:
  bool Open(CefRefPtr<CefRequest> request,
            bool& handle_request,
            CefRefPtr<CefCallback> callback) override {
    // The request is answered right away, with no later call to the callback.
    handle_request = true;
    std::string url = request->GetURL().ToString();
    std::lock_guard<std::mutex> lock(g_pages_mutex);
    g_served.push_back(ServedRequest{url, request->GetInitiator().ToString(),
                                     CefCurrentlyOn(TID_UI)});
    size_t path_start = url.find('/', url.find("://") + 3);
    std::string path =
        path_start == std::string::npos ? "/" : url.substr(path_start);
    size_t query = path.find_first_of("?#");
    if (query != std::string::npos)
      path.resize(query);
    auto it = g_pages.find(path);
    // A path with no page set makes Open return false, refusing the request.
    if (it == g_pages.end())
      return false;
    SetContent(it->second.first, it->second.second);
    return true;
  }
};

class PageFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser,
                                       CefRefPtr<CefFrame> frame,
                                       const CefString& scheme_name,
                                       CefRefPtr<CefRequest> request) override {
    // A fresh handler for each request; the factory is registered with an empty domain so every
    // kovrel host reaches it.
    return new PageHandler();
  }

 private:
  IMPLEMENT_REFCOUNTING(PageFactory);
};

}  // namespace

bool EnsureFrameworkRunning() {
  return EnsureFrameworkRunning(0);
}

bool EnsureFrameworkRunning(int remote_debugging_port) {
  if (g_running)
    return true;
  CefMainArgs args(GetModuleHandleW(nullptr));
  CefSettings settings;
  settings.no_sandbox = 1;
  // The framework runs its own UI thread, so the test thread can block in waits while callbacks
  // arrive; work that needs the UI thread goes through RunOnUi or OnUi.
  settings.multi_threaded_message_loop = 1;
  settings.log_severity = LOGSEVERITY_WARNING;
  settings.remote_debugging_port = remote_debugging_port;
  g_running = CefInitialize(args, settings, new TestApp(), nullptr);
  if (g_running)
    CefRegisterSchemeHandlerFactory("kovrel", "", new PageFactory());
  return g_running;
}

void StopFramework() {
  if (!g_running)
    return;
  CefShutdown();
  g_running = false;
}

void SetTestPage(const std::string& path,
                 const std::string& mime_type,
                 const std::string& body) {
  std::lock_guard<std::mutex> lock(g_pages_mutex);
  g_pages[path] = {mime_type, body};
}

std::vector<ServedRequest> ServedRequests() {
  std::lock_guard<std::mutex> lock(g_pages_mutex);
  return g_served;
}

void ClearServedRequests() {
  std::lock_guard<std::mutex> lock(g_pages_mutex);
  g_served.clear();
}

bool RecordingClient::DoClose(CefRefPtr<CefBrowser> browser) {
  Record("DoClose");
  // False lets the close proceed the way the framework normally handles it.
  return false;
}

bool RecordingClient::OnBeforeBrowse(CefRefPtr<CefBrowser> browser,
                                     CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefRequest> request,
                                     bool user_gesture,
                                     bool is_redirect) {
  std::string url = request->GetURL().ToString();
  Record("OnBeforeBrowse " + url);
  std::lock_guard<std::mutex> lock(mutex_);
  // Navigation is cancelled only to exactly cancel_url_, and never while it is empty; cancel_url_
  // is read under mutex_.
  return !cancel_url_.empty() && url == cancel_url_;
}

void RecordingClient::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                                TerminationStatus status) {
  Record("OnRenderProcessTerminated " + std::to_string(status));
}

bool RecordingClient::OnBeforeUnloadDialog(
    CefRefPtr<CefBrowser> browser,
    const CefString& message_text,
    bool is_reload,
    CefRefPtr<CefJSDialogCallback> callback) {
  Record(std::string("OnBeforeUnloadDialog ") +
         (allow_unload_ ? "allow" : "refuse"));
  // The dialog is answered at once with allow_unload_, and returning true marks it handled, so no
  // dialog is shown.
  callback->Continue(allow_unload_, CefString());
  return true;
}

bool RecordingClient::OnPreKeyEvent(CefRefPtr<CefBrowser> browser,
                                    const CefKeyEvent& event,
                                    CefEventHandle os_event,
                                    bool* is_keyboard_shortcut) {
  Record("OnPreKeyEvent " + std::to_string(event.type) + " " +
         std::to_string(event.windows_key_code));
  // False lets every key event go on to the page.
  return false;
}

CefRefPtr<CefBrowser> CreateTestBrowser(
    CefRefPtr<RecordingClient> client,
    const std::string& url,
    const CefWindowInfo* window_info,
    CefRefPtr<CefRequestContext> request_context) {
  CefWindowInfo windowless;
  CefBrowserSettings settings;
  // A null window_info falls back to a default CefWindowInfo.
  if (!CefBrowserHost::CreateBrowser(window_info ? *window_info : windowless,
                                     client.get(), url, settings, nullptr,
                                     request_context)) {
    return nullptr;
  }
  // Creation completes asynchronously, so success means OnAfterCreated was recorded; if it never
  // is, null is returned.
  if (client->WaitFor("OnAfterCreated").empty())
    return nullptr;
  return client->browser();
}

void CloseTestBrowser(CefRefPtr<RecordingClient> client) {
  CefRefPtr<CefBrowser> browser = client->browser();
  if (!browser)
    return;
  // Forcing the close means the page's beforeunload handler cannot hold it up; the wait returns
  // once OnBeforeClose is recorded.
  browser->GetHost()->CloseBrowser(true);
  client->WaitFor("OnBeforeClose");
}

std::string Evaluate(CefRefPtr<CefBrowser> browser,
                     const std::string& expression) {
  // The counter gives each call its own token, so an answer from an earlier call cannot be
  // mistaken for this one.
  static std::atomic<int> counter{0};
  CefRefPtr<CefClient> cef_client = browser->GetHost()->GetClient();
  // The browser's client must be a RecordingClient, since its console lines are what gets waited
  // for.
  auto* client = static_cast<RecordingClient*>(cef_client.get());
  std::string token = "EVAL" + std::to_string(counter++) + "=";
  browser->GetMainFrame()->ExecuteJavaScript(
      "console.log('" + token + "' + String(" + expression + "))", "", 0);
  std::string line = client->WaitFor("OnConsoleMessage 2 " + token);
  if (line.empty())
    return "<no answer>";
  // The answer is what follows the token, up to the last " @", so a line "OnConsoleMessage 2
  // EVAL3=abc @source" yields "abc"; without " @" the rest is kept whole.
  std::string value =
      line.substr(std::string("OnConsoleMessage 2 ").size() + token.size());
  return value.substr(0, value.rfind(" @"));
}

namespace {

class FunctionTask : public CefTask {
 public:
  explicit FunctionTask(std::function<void()> f) : f_(std::move(f)) {}
  void Execute() override { f_(); }

 private:
  std::function<void()> f_;
  IMPLEMENT_REFCOUNTING(FunctionTask);
};

}  // namespace

void RunOnUi(std::function<void()> f) {
  // The promise is shared with the task so it outlives whichever side finishes first; get() blocks
  // until f has run, so calling this on the UI thread itself would wait forever.
  auto done = std::make_shared<std::promise<void>>();
  CefPostTask(TID_UI, new FunctionTask([done, f] {
                f();
                done->set_value();
              }));
  done->get_future().get();
}

HWND CreateParentWindow(int width, int height) {
  // The window is created on the UI thread so it belongs to the thread that also runs the browser
  // windows; on later calls RegisterClassW fails because the class already exists, and
  // CreateWindowExW still finds it.
  return OnUi<HWND>([width, height] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"EngineTestParent";
    RegisterClassW(&wc);
    return CreateWindowExW(0, L"EngineTestParent", L"Engine test",
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                           0, 0, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  });
}

}  // namespace enginetest
