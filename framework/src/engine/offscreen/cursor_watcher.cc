/*
 * Relays the page's computed cursor to the render handler. Enable installs a page binding and a
 * script that runs in each new document. The script calls the binding, which arrives as a
 * BindingCalled event that Subscribe routes to OnReport. OnReport checks the report, maps the CSS
 * value to a cursor type, and posts the handler call to the UI thread.
 */
#include "engine/offscreen/cursor_watcher.h"

#include "cdp/page.h"
#include "cdp/runtime.h"
#include "engine/offscreen/css_cursor.h"
#include "engine/offscreen/cursor_handle_win.h"
#include "include/cef_render_handler.h"

namespace engine {

namespace {

// The script looks this name up on window, and Subscribe matches events by it, so both must use
// the same name.
const char kCursorBinding[] = "__kovrelCursor";

// Reports at most every 30 ms, and only a change. "auto" is what the
// browser would resolve itself: the I-beam over editable text, else the
// arrow.
const char kCursorScript[] =
    "(function() {"
    "  const report = window.__kovrelCursor;"
    "  if (!report || window.top !== window) return;"
    "  let target = null, timer = 0, last = '';"
    "  const editable = e => !!e && (e.isContentEditable ||"
    "      e.tagName === 'TEXTAREA' || (e.tagName === 'INPUT' &&"
    "      !/^(button|checkbox|color|file|image|radio|range|reset|submit)$/"
    "      .test(e.type)));"
    "  const send = () => {"
    "    timer = 0;"
    "    if (!target || !target.isConnected) return;"
    "    let cursor = getComputedStyle(target).cursor || 'auto';"
    "    if (cursor === 'auto') cursor = editable(target) ? 'text' : 'default';"
    "    if (cursor === last) return;"
    "    last = cursor;"
    "    report(cursor.slice(0, 300));"
    "  };"
    "  window.addEventListener('mousemove', e => {"
    "    if (!e.isTrusted) return;"
    "    target = e.target instanceof Element ? e.target : null;"
    "    if (!timer) timer = setTimeout(send, 30);"
    "  }, true);"
    "})();";

}  // namespace

void CursorWatcher::Subscribe(cdp::Session& session) {
  if (!enabled_)
    return;
  session.On<cdp::runtime::BindingCalled>(
      [this](const cdp::runtime::BindingCalled& e) {
        // Every binding of the session raises this event, so only calls of this one binding are
        // taken.
        if (e.name == kCursorBinding)
          OnReport(e.execution_context_id, e.payload);
      });
}

void CursorWatcher::Enable(cdp::Session& session) {
  if (!enabled_)
    return;
  session.Send(cdp::runtime::AddBinding{kCursorBinding});
  session.Send(cdp::page::AddScriptToEvaluateOnNewDocument{kCursorScript});
}

void CursorWatcher::OnReport(int context_id, const std::string& payload) {
  // Only main-frame reports count. A payload longer than the script ever sends (it cuts at 300
  // characters) is dropped.
  CefRefPtr<FrameImpl> frame = frames_->FrameOfContext(context_id);
  if (!frame || !frame->IsMain() || payload.size() > 300)
    return;
  const cef_cursor_type_t type = CursorTypeFromCss(payload);
  host_->PostUi([this, type] {
    // Read when the task runs on the UI thread, so a report queued before set_disabled(true) or a
    // close is still dropped.
    if (disabled_ || host_->closed())
      return;
    if (CefRefPtr<CefRenderHandler> handler = host_->handlers().render()) {
      handler->OnCursorChange(host_->browser(), CursorHandleFor(type), type,
                              CefCursorInfo());
    }
  });
}

}  // namespace engine
