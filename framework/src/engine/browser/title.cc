/*
 * Reports the main frame's document title to the display handler. Enable adds the binding before
 * the script that calls it, so each new document finds window.__kovrelTitle in place. Subscribe
 * keeps only calls from the main context, uses the main frame's URL when the title is empty, and
 * passes on only a title that differs from title_, posting OnTitleChange to the UI thread.
 */
#include "engine/browser/title.h"

#include "cdp/page.h"
#include "cdp/runtime.h"

namespace engine {

namespace {

const char kTitleBinding[] = "__kovrelTitle";
const char kTitleScript[] =
    "(function() {"
    "  if (window.top !== window) return;"
    "  const report = window.__kovrelTitle;"
    "  let last = null;"
    "  const check = () => {"
    "    const title = document.title;"
    "    if (title !== last) { last = title; report(title); }"
    "  };"
    "  new MutationObserver(check).observe(document, {subtree: true, "
    "      childList: true, characterData: true});"
    "  document.addEventListener('DOMContentLoaded', check);"
    "})();";

}  // namespace

void Title::Enable(cdp::Session& session) {
  session.Send(cdp::runtime::AddBinding{kTitleBinding});
  session.Send(cdp::page::AddScriptToEvaluateOnNewDocument{kTitleScript});
}

void Title::Subscribe(cdp::Session& session) {
  session.On<cdp::runtime::BindingCalled>(
      [this](const cdp::runtime::BindingCalled& e) {
        if (e.name != kTitleBinding)
          return;
        // Only the main frame's own document names the browser.
        if (!frames_->IsMainContext(e.execution_context_id))
          return;
        std::string title = e.payload;
        if (title.empty()) {
          if (CefRefPtr<FrameImpl> main = frames_->main())
            title = main->GetURL().ToString();
        }
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // The title is compared and stored under mutex_, so two calls racing with the same title
          // post it once.
          if (title == title_)
            return;
          title_ = title;
        }
        PageHost* host = host_;
        host_->PostUi([host, title] {
          if (auto handler = host->handlers().display())
            handler->OnTitleChange(host->browser(), title);
        });
      });
}

}  // namespace engine
