// One running framework with a real headless browser, shared by the tests of
// this binary (starting the browser costs seconds), plus a client that
// records every callback it gets and lets a test wait for one.

#ifndef KOVREL_TESTS_ENGINETESTS_ENGINE_SESSION_H_
#define KOVREL_TESTS_ENGINETESTS_ENGINE_SESSION_H_

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_request_context.h"
#include "include/cef_resource_handler.h"
#include "include/cef_scheme.h"

namespace enginetest {

// Starts the framework (multi-threaded loop, so the test's thread is free to
// wait) unless it runs already; false with the reason logged when it cannot.
// A |remote_debugging_port| opens the browser's endpoint there as the
// setting of that name does (for a start, not for a framework running).
bool EnsureFrameworkRunning();
bool EnsureFrameworkRunning(int remote_debugging_port);
void StopFramework();

// What the test scheme's pages are: path -> (MIME type, body). Requests of
// other paths fail. Every request is recorded.
struct ServedRequest {
  std::string url;
  std::string initiator;
  bool on_ui_thread = false;
};
void SetTestPage(const std::string& path,
                 const std::string& mime_type,
                 const std::string& body);
std::vector<ServedRequest> ServedRequests();
void ClearServedRequests();

// Records callbacks as lines such as "OnLoadEnd main 200 kovrel://x/". Also a
// life span, load, display, request, JS dialog and keyboard handler.
class RecordingClient : public CefClient,
                        public CefDisplayHandler,
                        public CefJSDialogHandler,
                        public CefKeyboardHandler,
                        public CefLifeSpanHandler,
                        public CefLoadHandler,
                        public CefRequestHandler {
 public:
  // Both the life span and the request handler name these; one meaning.
  typedef cef_window_open_disposition_t WindowOpenDisposition;

  RecordingClient() = default;

  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  bool DoClose(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser,
                            bool isLoading,
                            bool canGoBack,
                            bool canGoForward) override;
  void OnLoadStart(CefRefPtr<CefBrowser> browser,
                   CefRefPtr<CefFrame> frame,
                   TransitionType transition_type) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser,
                 CefRefPtr<CefFrame> frame,
                 int httpStatusCode) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser,
                   CefRefPtr<CefFrame> frame,
                   ErrorCode errorCode,
                   const CefString& errorText,
                   const CefString& failedUrl) override;
  void OnAddressChange(CefRefPtr<CefBrowser> browser,
                       CefRefPtr<CefFrame> frame,
                       const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser,
                     const CefString& title) override;
  bool OnConsoleMessage(CefRefPtr<CefBrowser> browser,
                        cef_log_severity_t level,
                        const CefString& message,
                        const CefString& source,
                        int line) override;
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser,
                      CefRefPtr<CefFrame> frame,
                      CefRefPtr<CefRequest> request,
                      bool user_gesture,
                      bool is_redirect) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                 TerminationStatus status) override;
  bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser> browser,
                            const CefString& message_text,
                            bool is_reload,
                            CefRefPtr<CefJSDialogCallback> callback) override;
  bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser,
                     const CefKeyEvent& event,
                     CefEventHandle os_event,
                     bool* is_keyboard_shortcut) override;

  // Waits until a recorded line starts with |prefix|; returns it or "".
  std::string WaitFor(const std::string& prefix, int timeout_ms = 20000);
  std::vector<std::string> Lines();
  bool Has(const std::string& prefix);
  CefRefPtr<CefBrowser> browser();

  // Answers for the page's "leave?" dialog, and URLs whose navigation
  // OnBeforeBrowse cancels.
  void set_allow_unload(bool allow) { allow_unload_ = allow; }
  void set_cancel_navigation_to(const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    cancel_url_ = url;
  }
  // True when every callback so far ran on the framework's UI thread.
  bool all_on_ui_thread() const { return all_on_ui_thread_; }

 protected:
  // Adds a line and wakes those who wait for one.
  void Record(const std::string& line);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  CefRefPtr<CefBrowser> browser_;
  std::string cancel_url_;
  bool allow_unload_ = true;
  bool all_on_ui_thread_ = true;
  IMPLEMENT_REFCOUNTING(RecordingClient);
};

// Creates an off-screen-less, windowless browser for |url| and waits for
// OnAfterCreated. Null on failure. Without |request_context| the browser is
// in the global context.
CefRefPtr<CefBrowser> CreateTestBrowser(
    CefRefPtr<RecordingClient> client,
    const std::string& url,
    const CefWindowInfo* window_info = nullptr,
    CefRefPtr<CefRequestContext> request_context = nullptr);

// Closes |browser| forcibly and waits for OnBeforeClose.
void CloseTestBrowser(CefRefPtr<RecordingClient> client);

// Runs |expression| in the main frame and returns its string value
// (through GetText/GetSource style visitors would be slower).
// Runs |f| on the framework's UI thread, where windows of browsers live,
// and waits for it.
void RunOnUi(std::function<void()> f);

template <class T>
T OnUi(std::function<T()> f) {
  auto promise = std::make_shared<std::promise<T>>();
  RunOnUi([promise, f] { promise->set_value(f()); });
  return promise->get_future().get();
}

// A visible top-level window made on the UI thread, to parent windowed
// browsers.
HWND CreateParentWindow(int width = 700, int height = 500);

std::string Evaluate(CefRefPtr<CefBrowser> browser,
                     const std::string& expression);

}  // namespace enginetest

#endif  // KOVREL_TESTS_ENGINETESTS_ENGINE_SESSION_H_
