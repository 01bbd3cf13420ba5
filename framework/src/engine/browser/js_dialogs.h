// The page's alert, confirm, prompt and leave-page dialogs: the client's
// dialog handler answers them, or else a Windows dialog does.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_JS_DIALOGS_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_JS_DIALOGS_H_

#include <windows.h>

#include <functional>

#include "engine/browser/page_host.h"

namespace engine {

class JsDialogs : public PageFeature {
 public:
  struct Hooks {
    // The browser's window (UI thread); null without one.
    std::function<HWND()> window;
    // The page refused to be left: a close in progress is off.
    std::function<void()> unload_refused;
  };
  JsDialogs(PageHost* host, Hooks hooks)
      : host_(host), hooks_(std::move(hooks)) {}

  // PageFeature:
  void Subscribe(cdp::Session& session) override;

 private:
  void Show(const std::string& type,
            const std::string& message,
            const std::string& default_prompt,
            const std::string& origin);

  PageHost* const host_;
  const Hooks hooks_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_JS_DIALOGS_H_
