#include "engine_session.h"

#include <atomic>
#include <chrono>

#include "include/cef_task.h"

namespace enginetest {

namespace {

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
std::map<std::string, std::pair<std::string, std::string>> g_pages;
std::vector<ServedRequest> g_served;

class PageHandler : public CefResourceHandler {
 public:
  bool Open(CefRefPtr<CefRequest> request,
            bool& handle_request,
            CefRefPtr<CefCallback> callback) override {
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
    if (it == g_pages.end())
      return false;
    mime_ = it->second.first;
    body_ = it->second.second;
    return true;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response,
                          int64& response_length,
                          CefString& redirectUrl) override {
    response->SetStatus(200);
    response->SetMimeType(mime_);
    response_length = static_cast<int64>(body_.size());
  }
  bool Read(void* data_out,
            int bytes_to_read,
            int& bytes_read,
            CefRefPtr<CefResourceReadCallback> callback) override {
    bytes_read = 0;
    if (offset_ >= body_.size())
      return false;
    size_t n =
        std::min(static_cast<size_t>(bytes_to_read), body_.size() - offset_);
    memcpy(data_out, body_.data() + offset_, n);
    offset_ += n;
    bytes_read = static_cast<int>(n);
    return true;
  }
  void Cancel() override {}

 private:
  std::string mime_;
  std::string body_;
  size_t offset_ = 0;
  IMPLEMENT_REFCOUNTING(PageHandler);
};

class PageFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser,
                                       CefRefPtr<CefFrame> frame,
                                       const CefString& scheme_name,
                                       CefRefPtr<CefRequest> request) override {
    return new PageHandler();
  }

 private:
  IMPLEMENT_REFCOUNTING(PageFactory);
};

std::string FrameLabel(CefRefPtr<CefFrame> frame) {
  return frame && frame->IsMain() ? "main" : "sub";
}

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

void RecordingClient::Record(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!CefCurrentlyOn(TID_UI))
    all_on_ui_thread_ = false;
  lines_.push_back(line);
  changed_.notify_all();
}

std::string RecordingClient::WaitFor(const std::string& prefix,
                                     int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  std::string found;
  changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    for (const std::string& line : lines_) {
      if (line.compare(0, prefix.size(), prefix) == 0) {
        found = line;
        return true;
      }
    }
    return false;
  });
  return found;
}

std::vector<std::string> RecordingClient::Lines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool RecordingClient::Has(const std::string& prefix) {
  for (const std::string& line : Lines()) {
    if (line.compare(0, prefix.size(), prefix) == 0)
      return true;
  }
  return false;
}

CefRefPtr<CefBrowser> RecordingClient::browser() {
  std::lock_guard<std::mutex> lock(mutex_);
  return browser_;
}

void RecordingClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    browser_ = browser;
  }
  Record("OnAfterCreated");
}

bool RecordingClient::DoClose(CefRefPtr<CefBrowser> browser) {
  Record("DoClose");
  return false;
}

void RecordingClient::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  Record("OnBeforeClose");
  std::lock_guard<std::mutex> lock(mutex_);
  browser_ = nullptr;
}

void RecordingClient::OnLoadingStateChange(CefRefPtr<CefBrowser> browser,
                                           bool isLoading,
                                           bool canGoBack,
                                           bool canGoForward) {
  Record(std::string("OnLoadingStateChange ") +
         (isLoading ? "loading" : "done"));
}

void RecordingClient::OnLoadStart(CefRefPtr<CefBrowser> browser,
                                  CefRefPtr<CefFrame> frame,
                                  TransitionType transition_type) {
  Record("OnLoadStart " + FrameLabel(frame) + " " + frame->GetURL().ToString());
}

void RecordingClient::OnLoadEnd(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                int httpStatusCode) {
  Record("OnLoadEnd " + FrameLabel(frame) + " " +
         std::to_string(httpStatusCode) + " " + frame->GetURL().ToString());
}

void RecordingClient::OnLoadError(CefRefPtr<CefBrowser> browser,
                                  CefRefPtr<CefFrame> frame,
                                  ErrorCode errorCode,
                                  const CefString& errorText,
                                  const CefString& failedUrl) {
  Record("OnLoadError " + std::to_string(errorCode) + " " +
         failedUrl.ToString());
}

void RecordingClient::OnAddressChange(CefRefPtr<CefBrowser> browser,
                                      CefRefPtr<CefFrame> frame,
                                      const CefString& url) {
  Record("OnAddressChange " + FrameLabel(frame) + " " + url.ToString());
}

void RecordingClient::OnTitleChange(CefRefPtr<CefBrowser> browser,
                                    const CefString& title) {
  Record("OnTitleChange " + title.ToString());
}

bool RecordingClient::OnConsoleMessage(CefRefPtr<CefBrowser> browser,
                                       cef_log_severity_t level,
                                       const CefString& message,
                                       const CefString& source,
                                       int line) {
  Record("OnConsoleMessage " + std::to_string(level) + " " +
         message.ToString() + " @" + source.ToString() + ":" +
         std::to_string(line));
  return true;
}

bool RecordingClient::OnBeforeBrowse(CefRefPtr<CefBrowser> browser,
                                     CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefRequest> request,
                                     bool user_gesture,
                                     bool is_redirect) {
  std::string url = request->GetURL().ToString();
  Record("OnBeforeBrowse " + url);
  std::lock_guard<std::mutex> lock(mutex_);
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
  callback->Continue(allow_unload_, CefString());
  return true;
}

bool RecordingClient::OnPreKeyEvent(CefRefPtr<CefBrowser> browser,
                                    const CefKeyEvent& event,
                                    CefEventHandle os_event,
                                    bool* is_keyboard_shortcut) {
  Record("OnPreKeyEvent " + std::to_string(event.type) + " " +
         std::to_string(event.windows_key_code));
  return false;
}

CefRefPtr<CefBrowser> CreateTestBrowser(
    CefRefPtr<RecordingClient> client,
    const std::string& url,
    const CefWindowInfo* window_info,
    CefRefPtr<CefRequestContext> request_context) {
  CefWindowInfo windowless;
  CefBrowserSettings settings;
  if (!CefBrowserHost::CreateBrowser(window_info ? *window_info : windowless,
                                     client.get(), url, settings, nullptr,
                                     request_context)) {
    return nullptr;
  }
  if (client->WaitFor("OnAfterCreated").empty())
    return nullptr;
  return client->browser();
}

void CloseTestBrowser(CefRefPtr<RecordingClient> client) {
  CefRefPtr<CefBrowser> browser = client->browser();
  if (!browser)
    return;
  browser->GetHost()->CloseBrowser(true);
  client->WaitFor("OnBeforeClose");
}

std::string Evaluate(CefRefPtr<CefBrowser> browser,
                     const std::string& expression) {
  static std::atomic<int> counter{0};
  CefRefPtr<CefClient> cef_client = browser->GetHost()->GetClient();
  auto* client = static_cast<RecordingClient*>(cef_client.get());
  std::string token = "EVAL" + std::to_string(counter++) + "=";
  browser->GetMainFrame()->ExecuteJavaScript(
      "console.log('" + token + "' + String(" + expression + "))", "", 0);
  std::string line = client->WaitFor("OnConsoleMessage 2 " + token);
  if (line.empty())
    return "<no answer>";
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
  auto done = std::make_shared<std::promise<void>>();
  CefPostTask(TID_UI, new FunctionTask([done, f] {
                f();
                done->set_value();
              }));
  done->get_future().get();
}

HWND CreateParentWindow(int width, int height) {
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
