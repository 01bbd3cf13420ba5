// Short stories told to the engine through the framework's public interface:
// recorded once against the real browser, then replayed from the recording.
// The same code runs in both, so a replay asks exactly what the recording
// answered.

#ifndef KOVREL_TESTS_ENGINETESTS_UNIT_REPLAY_SCENARIOS_H_
#define KOVREL_TESTS_ENGINETESTS_UNIT_REPLAY_SCENARIOS_H_

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_client.h"

namespace enginetest {

// Records callbacks as lines such as "1 OnLoadEnd main 200 kovrel://x/",
// the number telling browsers apart in the order the client first saw them.
// Alerts are accepted; confirms answered with |confirm_answer|; popups
// allowed with this same client.
class ScenarioClient : public CefClient,
                       public CefDisplayHandler,
                       public CefJSDialogHandler,
                       public CefLifeSpanHandler,
                       public CefLoadHandler {
 public:
  ScenarioClient() = default;

  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }

  bool OnBeforePopup(CefRefPtr<CefBrowser> browser,
                     CefRefPtr<CefFrame> frame,
                     const CefString& target_url,
                     const CefString& target_frame_name,
                     WindowOpenDisposition target_disposition,
                     bool user_gesture,
                     const CefPopupFeatures& popupFeatures,
                     CefWindowInfo& windowInfo,
                     CefRefPtr<CefClient>& client,
                     CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue>& extra_info,
                     bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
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
  bool OnJSDialog(CefRefPtr<CefBrowser> browser,
                  const CefString& origin_url,
                  JSDialogType dialog_type,
                  const CefString& message_text,
                  const CefString& default_prompt_text,
                  CefRefPtr<CefJSDialogCallback> callback,
                  bool& suppress_message) override;
  bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser> browser,
                            const CefString& message_text,
                            bool is_reload,
                            CefRefPtr<CefJSDialogCallback> callback) override;

  void set_confirm_answer(bool answer) { confirm_answer_ = answer; }

  // Waits until |line| has been recorded; false on timeout.
  bool WaitFor(const std::string& line, int timeout_ms);
  std::vector<std::string> Lines();
  // Callbacks that did not run on the framework's UI thread.
  std::vector<std::string> OffUiThread();
  // The |n|th browser (from 1); null when there is none (or it closed).
  CefRefPtr<CefBrowser> Browser(int n);

 private:
  std::string Number(CefRefPtr<CefBrowser> browser);
  void Record(const std::string& line);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::vector<std::string> off_ui_;
  std::map<int, int> numbers_;  // browser identifier -> number
  std::map<int, CefRefPtr<CefBrowser>> browsers_;
  bool confirm_answer_ = true;
  IMPLEMENT_REFCOUNTING(ScenarioClient);
};

struct Scenario {
  std::string name;
  // Drives the framework (running already) to the end of the story and
  // closes every browser it made; false with the reason in |*error| when a
  // step did not happen.
  std::function<bool(CefRefPtr<ScenarioClient> client, std::string* error)> run;
};

// The scenarios' pages, served under kovrel://replay.test/ by the test
// scheme handler.
void ServeScenarioPages();
const std::vector<Scenario>& Scenarios();
const Scenario* FindScenario(const std::string& name);

}  // namespace enginetest

#endif  // KOVREL_TESTS_ENGINETESTS_UNIT_REPLAY_SCENARIOS_H_
