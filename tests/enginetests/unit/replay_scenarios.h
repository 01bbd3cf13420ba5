// Short stories told to the engine through the framework's public interface:
// recorded once against the real browser, then replayed from the recording.
// The same code runs in both, so a replay asks exactly what the recording
// answered.

#ifndef KOVREL_TESTS_ENGINETESTS_UNIT_REPLAY_SCENARIOS_H_
#define KOVREL_TESTS_ENGINETESTS_UNIT_REPLAY_SCENARIOS_H_

#include <functional>
#include <string>
#include <vector>

#include "callback_recorder.h"
#include "include/cef_client.h"

namespace enginetest {

// Records callbacks as lines such as "1 OnLoadEnd main 200 kovrel://x/",
// the number telling browsers apart in the order the client first saw them.
// Alerts are accepted; confirms answered with |confirm_answer|; popups
// allowed with this same client.
class ScenarioClient : public CallbackRecorder, public CefJSDialogHandler {
 public:
  ScenarioClient() : CallbackRecorder(Numbering::kPerBrowser) {}

  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }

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
  // Tells popups apart from the browsers a scenario opens itself.
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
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

 private:
  bool confirm_answer_ = true;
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
