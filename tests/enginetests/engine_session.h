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

#include "callback_recorder.h"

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
// request, JS dialog and keyboard handler.
class RecordingClient : public CallbackRecorder,
                        public CefJSDialogHandler,
                        public CefKeyboardHandler,
                        public CefRequestHandler {
 public:
  // Both the life span and the request handler name these; one meaning.
  typedef cef_window_open_disposition_t WindowOpenDisposition;

  RecordingClient() = default;

  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  bool DoClose(CefRefPtr<CefBrowser> browser) override;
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

  // Answers for the page's "leave?" dialog, and URLs whose navigation
  // OnBeforeBrowse cancels.
  void set_allow_unload(bool allow) { allow_unload_ = allow; }
  void set_cancel_navigation_to(const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    cancel_url_ = url;
  }

 private:
  std::mutex mutex_;
  std::string cancel_url_;
  bool allow_unload_ = true;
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
