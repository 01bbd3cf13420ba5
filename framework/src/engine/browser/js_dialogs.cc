/*
 * Shows the page's alert, confirm, prompt and leave-page dialogs from the page's dialog-opening
 * event. Each event is posted to the UI thread, where the client's JS dialog handler gets the
 * first chance; when it declines, a Windows message box or a modal dialog answers instead. Whoever
 * answers calls a DialogCallback, which sends the answer to the page and, for a refused leave-page
 * dialog, runs the unload_refused hook.
 */
#include "engine/browser/js_dialogs.h"

#include <mutex>

#include "cdp/page.h"
#include "engine/windows/js_dialog_win.h"
#include "engine/network/url_mapping.h"
#include "include/cef_jsdialog_handler.h"

namespace engine {

namespace {

std::wstring Wide(const std::string& utf8) {
  return CefString(utf8).ToWString();
}

// Answers the page once, whoever answers first.
class DialogCallback : public CefJSDialogCallback {
 public:
  DialogCallback(PageHost* host, std::function<void(bool)> on_answer)
      : host_(host), keep_(host->browser()), on_answer_(std::move(on_answer)) {}
  // Only the first Continue gets through. A later one is dropped under the lock, so the page gets
  // one HandleJavaScriptDialog command per dialog even when a handler answers more than once.
  void Continue(bool success, const CefString& user_input) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (answered_)
        return;
      answered_ = true;
    }
    host_->session().Send(
        cdp::page::HandleJavaScriptDialog{success, user_input.ToString()});
    if (on_answer_)
      on_answer_(success);
  }

 private:
  PageHost* const host_;
  const CefRefPtr<CefBrowser> keep_;  // keeps |host_| alive
  const std::function<void(bool)> on_answer_;
  std::mutex mutex_;
  bool answered_ = false;
  IMPLEMENT_REFCOUNTING(DialogCallback);
};

}  // namespace

void JsDialogs::Subscribe(cdp::Session& session) {
  session.On<cdp::page::JavascriptDialogOpening>(
      [this](const cdp::page::JavascriptDialogOpening& e) {
        // The event's URL goes through ToAppUrl before it becomes the origin the handler and the
        // dialog see.
        Show(e.type, e.message, e.default_prompt, ToAppUrl(e.url));
      });
}

void JsDialogs::Show(const std::string& type,
                     const std::string& message,
                     const std::string& default_prompt,
                     const std::string& origin) {
  PageHost* host = host_;
  JsDialogs* self = this;
  // The task copies the strings but keeps raw host and self pointers, so both must still exist
  // when the UI thread runs it.
  host_->PostUi([host, self, type, message, default_prompt, origin] {
    bool before_unload = type == "beforeunload";
    CefRefPtr<CefJSDialogCallback> callback =
        new DialogCallback(host, [self, before_unload](bool accepted) {
          if (before_unload && !accepted && self->hooks_.unload_refused)
            self->hooks_.unload_refused();
        });
    CefRefPtr<CefJSDialogHandler> handler = host->handlers().js_dialog();
    HWND window = self->hooks_.window ? self->hooks_.window() : nullptr;
    // A handler that returns true keeps the callback and answers later. Otherwise the message box
    // decides, and Yes means the page may be left.
    if (before_unload) {
      if (handler && handler->OnBeforeUnloadDialog(host->browser(), message,
                                                   false, callback)) {
        return;
      }
      int answer = MessageBoxW(
          window,
          L"Do you want to leave this page? Changes you made may not be saved.",
          L"Leave page?", MB_YESNO | MB_ICONQUESTION);
      callback->Continue(answer == IDYES, CefString());
      return;
    }
    // Any type other than "confirm" or "prompt", an unknown one included, is shown as an alert.
    cef_jsdialog_type_t dialog_type = type == "confirm"  ? JSDIALOGTYPE_CONFIRM
                                      : type == "prompt" ? JSDIALOGTYPE_PROMPT
                                                         : JSDIALOGTYPE_ALERT;
    bool suppress = false;
    if (handler &&
        handler->OnJSDialog(host->browser(), origin, dialog_type, message,
                            default_prompt, callback, suppress)) {
      return;
    }
    // The handler declined but asked for suppression, so the page gets a refusal and no dialog is
    // shown.
    if (suppress) {
      callback->Continue(false, CefString());
      return;
    }
    // The dialog is owned by the browser window's top-level ancestor. Without a window it has no
    // owner.
    JsDialogAnswer answer = RunJsDialogModal(
        window ? GetAncestor(window, GA_ROOT) : nullptr, dialog_type,
        Wide(origin), Wide(message), Wide(default_prompt));
    callback->Continue(answer.accepted, CefString(answer.text));
  });
}

}  // namespace engine
