#include "engine/page/keyboard_hooks.h"

#include "engine/browser/sent_keys.h"
#include "include/cef_focus_handler.h"
#include "include/cef_keyboard_handler.h"

namespace engine {

namespace {

// Listens on the window, and reports only once the event has been through
// every listener of the page (a timer runs after the whole dispatch), so
// that a listener added after this one can still take the key. Whether Tab
// leaves the page is decided before the default action moves the focus.
const char kKeyboardScript[] =
    "(function() {"
    "  const report = window.__kovrelKeys;"
    "  if (!report) return;"
    "  const tabbable = () => {"
    "    const all = Array.from(document.querySelectorAll("
    "        'a[href],area[href],button,input,select,textarea,iframe,'"
    "        + '[tabindex],[contenteditable]')).filter(e =>"
    "        e.tabIndex >= 0 && !e.disabled && e.type !== 'hidden'"
    "        && e.getClientRects().length > 0);"
    "    const rank = e => e.tabIndex > 0 ? e.tabIndex : Infinity;"
    "    return all.map((e, i) => [e, i]).sort((a, b) =>"
    "        rank(a[0]) - rank(b[0]) || a[1] - b[1]).map(p => p[0]);"
    "  };"
    "  const editable = () => {"
    "    const e = document.activeElement;"
    "    return !!e && (e.isContentEditable || e.tagName === 'TEXTAREA' ||"
    "        (e.tagName === 'INPUT' && !/^(button|checkbox|color|file|image|"
    "radio|range|reset|submit)$/.test(e.type)));"
    "  };"
    "  const watch = (type, letter) => window.addEventListener(type, e => {"
    "    if (!e.isTrusted) return;"
    "    let leaving = false;"
    "    if (type === 'keydown' && e.keyCode === 9 && window.top === window &&"
    "        !e.ctrlKey && !e.altKey && !e.metaKey) {"
    "      const list = tabbable();"
    "      const i = list.indexOf(document.activeElement);"
    "      leaving = list.length === 0 ||"
    "          (e.shiftKey ? i === 0 : i === list.length - 1);"
    "    }"
    "    const text = letter + ',' + (e.keyCode | 0) + ',' + (e.charCode | 0)"
    "        + ',' + ((e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) |"
    "        (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0)) + ','"
    "        + (editable() ? 1 : 0);"
    "    setTimeout(() => {"
    "      if (e.defaultPrevented) { report('h' + text); return; }"
    "      report('k' + text);"
    "      if (leaving) report(e.shiftKey ? 't0' : 't1');"
    "    }, 0);"
    "  });"
    "  watch('keydown', 'd');"
    "  watch('keyup', 'u');"
    "  watch('keypress', 'p');"
    "})();";

void OnKeysReport(HookHost& host,
                  CefRefPtr<FrameImpl> frame,
                  const std::string& payload) {
  if (payload.size() < 2)
    return;
  PageHost& page = host.page();
  CefRefPtr<CefBrowser> self = page.browser();
  const char kind = payload[0];
  if (kind == 't') {
    // Only the top document decides where the focus goes next.
    if (!frame->IsMain())
      return;
    const bool next = payload[1] == '1';
    page.PostUi([&page, self, next] {
      CefRefPtr<CefClient> client = page.handlers().client();
      if (auto handler = client ? client->GetFocusHandler() : nullptr)
        handler->OnTakeFocus(self, next);
    });
    return;
  }
  if (kind != 'k' && kind != 'h')
    return;
  PageKey key;
  if (!ParsePageKey(payload.substr(1), &key))
    return;
  // Taken either way, so that a handled key is not mistaken for a later one.
  SentKeys::Sent sent = host.sent_keys().Take(key);
  if (kind == 'h')
    return;
  page.PostUi([&page, self, sent] {
    CefRefPtr<CefClient> client = page.handlers().client();
    auto handler = client ? client->GetKeyboardHandler() : nullptr;
    if (!handler)
      return;
    MSG message = sent.message;
    handler->OnKeyEvent(self, sent.event,
                        sent.has_message ? &message : nullptr);
  });
}

}  // namespace

const PageHook kKeyboardHook = {"__kovrelKeys", kKeyboardScript, &OnKeysReport};

}  // namespace engine
