/*
 * Scripts the replay scenarios and the client they drive. Each scenario opens a hidden browser on
 * a page under kOrigin, waits step by step for exact callback lines recorded by ScenarioClient,
 * and closes its browsers newest first. The client's handlers record popups, creation and dialogs,
 * and answer dialogs without a user. ServeScenarioPages has to run before a scenario so its pages
 * can be loaded, and Scenarios holds the table that FindScenario searches by name.
 */
#include "replay_scenarios.h"

#include "engine_session.h"
#include "include/cef_browser.h"
#include "include/cef_task.h"

namespace enginetest {

namespace {

// Time in milliseconds each awaited line may take.
const int kStepTimeoutMs = 30000;
const char kOrigin[] = "kovrel://replay.test/";

// Waits for one exact recorded line; on timeout |*error| names the line that never came.
bool Step(CefRefPtr<ScenarioClient> client,
          const std::string& line,
          std::string* error) {
  if (client->WaitForLine(line, kStepTimeoutMs))
    return true;
  *error = "no \"" + line + "\" came";
  return false;
}

// Opens |page| in a browser of its own: the first of the client.
bool Open(CefRefPtr<ScenarioClient> client,
          const std::string& page,
          std::string* error) {
  CefWindowInfo hidden;  // no parent window: nothing painted
  CefBrowserSettings settings;
  // The URL is kOrigin followed by |page|, such as kOrigin + "load.html".
  if (!CefBrowserHost::CreateBrowser(hidden, client.get(), kOrigin + page,
                                     settings, nullptr, nullptr)) {
    *error = "CreateBrowser refused " + page;
    return false;
  }
  // Lines are numbered per browser, so waiting for "1 ..." holds only when this is the client's
  // first browser.
  return Step(client, "1 OnAfterCreated", error) &&
         Step(client, "1 OnLoadingStateChange done", error);
}

bool CloseAll(CefRefPtr<ScenarioClient> client, int count, std::string* error) {
  // Counting down closes a popup (2) before its opener (1). Each close is forced and awaited
  // through OnBeforeClose before the next.
  for (int n = count; n >= 1; --n) {
    CefRefPtr<CefBrowser> browser = client->Browser(n);
    if (!browser) {
      *error = "browser " + std::to_string(n) + " is gone before its close";
      return false;
    }
    browser->GetHost()->CloseBrowser(true);
    if (!Step(client, std::to_string(n) + " OnBeforeClose", error))
      return false;
  }
  return true;
}

bool LoadScenario(CefRefPtr<ScenarioClient> client, std::string* error) {
  return Open(client, "load.html", error) && CloseAll(client, 1, error);
}

bool TitleScenario(CefRefPtr<ScenarioClient> client, std::string* error) {
  return Open(client, "title.html", error) &&
         Step(client, "1 OnTitleChange Second title", error) &&
         CloseAll(client, 1, error);
}

bool ConsoleScenario(CefRefPtr<ScenarioClient> client, std::string* error) {
  return Open(client, "console.html", error) &&
         Step(
             client,
             "1 OnConsoleMessage 4 broken @kovrel://replay.test/console.html:7",
             error) &&
         CloseAll(client, 1, error);
}

bool DialogScenario(CefRefPtr<ScenarioClient> client, std::string* error) {
  // Set before Open because the page asks for confirmation as soon as it loads.
  client->set_confirm_answer(false);
  return Open(client, "dialog.html", error) &&
         Step(client,
              "1 OnConsoleMessage 2 confirm said false "
              "@kovrel://replay.test/dialog.html:5",
              error) &&
         CloseAll(client, 1, error);
}

bool PopupScenario(CefRefPtr<ScenarioClient> client, std::string* error) {
  if (!Open(client, "opener.html", error))
    return false;
  // The popup becomes browser 2. The child logs through opener.console, so its message is recorded
  // on browser 1 with child.html:1 as its source.
  client->Browser(1)->GetMainFrame()->ExecuteJavaScript(
      "window.open('child.html', 'child')", "", 0);
  return Step(client, "2 OnAfterCreated popup", error) &&
         Step(client,
              "1 OnConsoleMessage 2 child ran "
              "@kovrel://replay.test/child.html:1",
              error) &&
         CloseAll(client, 2, error);
}

}  // namespace

void ServeScenarioPages() {
  SetTestPage("/load.html", "text/html",
              "<!doctype html><title>Replay load</title><p>loaded</p>");
  SetTestPage("/title.html", "text/html",
              "<!doctype html><title>First title</title>\n"
              "<script>\n"
              "addEventListener('load', () => {\n"
              "  document.title = 'Second title';\n"
              "});\n"
              "</script>");
  SetTestPage("/console.html", "text/html",
              "<!doctype html><title>Console</title>\n"
              "<script>\n"
              "console.log('hello from the page', 42);\n"
              "console.info('for your information');\n"
              "console.warn('careful');\n"
              "console.debug('details');\n"
              "console.error('broken');\n"
              "</script>");
  SetTestPage("/dialog.html", "text/html",
              "<!doctype html><title>Dialogs</title>\n"
              "<script>\n"
              "addEventListener('load', () => {\n"
              "  alert('Hello there');\n"
              "  console.log('confirm said ' + confirm('Go on?'));\n"
              "});\n"
              "</script>");
  SetTestPage("/opener.html", "text/html",
              "<!doctype html><title>Opener</title><p>opens</p>");
  SetTestPage("/child.html", "text/html",
              "<!doctype html><title>Child</title>"
              "<script>opener.console.log('child ran')</script>");
}

const std::vector<Scenario>& Scenarios() {
  // A function-local static, so the pointers FindScenario returns stay valid for the rest of the
  // program.
  static const std::vector<Scenario> scenarios = {
      {"load", LoadScenario},       {"title", TitleScenario},
      {"console", ConsoleScenario}, {"dialog", DialogScenario},
      {"popup", PopupScenario},
  };
  return scenarios;
}

// Linear search by exact name; nullptr for an unknown name.
const Scenario* FindScenario(const std::string& name) {
  for (const Scenario& scenario : Scenarios()) {
    if (scenario.name == name)
      return &scenario;
  }
  return nullptr;
}

bool ScenarioClient::OnBeforePopup(CefRefPtr<CefBrowser> browser,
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
                                   bool* no_javascript_access) {
  Record(browser, "OnBeforePopup " + target_url.ToString() + " " +
                      target_frame_name.ToString());
  // The popup gets this same client, so its callbacks share the recorder and its numbering;
  // returning false lets the popup open.
  client = this;
  return false;
}

void ScenarioClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  Record(browser,
         std::string("OnAfterCreated") + (browser->IsPopup() ? " popup" : ""));
}

bool ScenarioClient::OnJSDialog(CefRefPtr<CefBrowser> browser,
                                const CefString& origin_url,
                                JSDialogType dialog_type,
                                const CefString& message_text,
                                const CefString& default_prompt_text,
                                CefRefPtr<CefJSDialogCallback> callback,
                                bool& suppress_message) {
  // Any type other than confirm or prompt is recorded as "alert".
  const char* kind = dialog_type == JSDIALOGTYPE_CONFIRM  ? "confirm"
                     : dialog_type == JSDIALOGTYPE_PROMPT ? "prompt"
                                                          : "alert";
  Record(browser, std::string("OnJSDialog ") + kind + " " +
                      message_text.ToString() + " from " +
                      origin_url.ToString());
  // A confirm gets confirm_answer_; alerts and prompts are accepted with empty text. Returning
  // true tells the framework the handler answered through |callback|.
  callback->Continue(
      dialog_type == JSDIALOGTYPE_CONFIRM ? confirm_answer_ : true,
      CefString());
  return true;
}

bool ScenarioClient::OnBeforeUnloadDialog(
    CefRefPtr<CefBrowser> browser,
    const CefString& message_text,
    bool is_reload,
    CefRefPtr<CefJSDialogCallback> callback) {
  Record(browser, "OnBeforeUnloadDialog");
  // Leaving the page is always allowed, so a close is never held up.
  callback->Continue(true, CefString());
  return true;
}

}  // namespace enginetest
