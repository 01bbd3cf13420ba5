/*
 * Three page hooks pass page state to the display handler: the page's icon links, its fullscreen
 * state, and its preferred size for auto-resize. Each script reports a string only when its value
 * changes. The matching On*Report handler checks the string and, for fullscreen and size, checks
 * it against HookState, then posts the handler call to the UI thread. The preferred-size hook has
 * no script of its own. SetAutoResize adds that script for new documents, runs it in the current
 * one, and removes and stops it when auto-resize is turned off.
 */
#include "engine/page/display_hooks.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "cdp/browser.h"
#include "cdp/page.h"
#include "cdp/page_reports.h"
#include "cdp/runtime.h"
#include "engine/network/url_mapping.h"
#include "include/base/cef_logging.h"
#include "include/cef_display_handler.h"

namespace engine {

namespace {

// Icon links are read once the document is parsed (not for every element
// the parser adds) and then whenever one is added, removed or changed.
const char kFaviconScript[] =
    "(function() {"
    "  if (window.top !== window) return;"
    "  const report = window.__kovrelIcons;"
    "  if (!report) return;"
    "  let last = null;"
    "  const check = () => {"
    "    const urls = [];"
    "    for (const link of document.querySelectorAll('link[rel][href]')) {"
    "      if (link.relList.contains('icon')) urls.push(link.href);"
    "    }"
    "    if (!urls.length && /^https?:$/.test(location.protocol))"
    "      urls.push(new URL('/favicon.ico', location.href).href);"
    "    const text = JSON.stringify(urls);"
    "    if (text !== last) { last = text; report(text); }"
    "  };"
    "  const start = () => {"
    "    check();"
    "    new MutationObserver(check).observe(document, {subtree: true,"
    "        childList: true, attributes: true,"
    "        attributeFilter: ['rel', 'href']});"
    "  };"
    "  if (document.readyState === 'loading')"
    "    document.addEventListener('DOMContentLoaded', start);"
    "  else start();"
    "})();";

// Runs in the top window only and reports "1" when an element is fullscreen and "0" otherwise, on
// every fullscreenchange.
const char kFullscreenScript[] =
    "(function() {"
    "  if (window.top !== window) return;"
    "  const report = window.__kovrelFullscreen;"
    "  if (!report) return;"
    "  document.addEventListener('fullscreenchange', () => {"
    "    report(document.fullscreenElement ? '1' : '0');"
    "  });"
    "})();";

// Measures after changes settle; runs only while auto-resize is on.
const char kPreferredSizeScript[] =
    "(function() {"
    "  if (window.top !== window || window.__kovrelStopPreferredSize) return;"
    "  const report = window.__kovrelPreferredSize;"
    "  if (!report) return;"
    "  let last = '', pending = false;"
    "  const measure = () => {"
    "    pending = false;"
    "    const root = document.documentElement, body = document.body;"
    "    if (!root) return;"
    "    const text = Math.max(root.scrollWidth, body ? body.scrollWidth : 0)"
    "        + ',' + Math.max(root.scrollHeight, body ? body.scrollHeight : 0);"
    "    if (text !== last) { last = text; report(text); }"
    "  };"
    "  const schedule = () => {"
    "    if (!pending) { pending = true; setTimeout(measure, 50); }"
    "  };"
    "  const mutations = new MutationObserver(schedule);"
    "  mutations.observe(document, {subtree: true, childList: true,"
    "      attributes: true, characterData: true});"
    "  const sizes = new ResizeObserver(schedule);"
    "  const watch = () => {"
    "    if (document.documentElement) sizes.observe(document.documentElement);"
    "    if (document.body) sizes.observe(document.body);"
    "    schedule();"
    "  };"
    "  document.addEventListener('DOMContentLoaded', watch);"
    "  addEventListener('load', schedule);"
    "  watch();"
    "  window.__kovrelStopPreferredSize = () => {"
    "    mutations.disconnect(); sizes.disconnect();"
    "    delete window.__kovrelStopPreferredSize;"
    "  };"
    "})();";

// Only the main frame's list counts. A payload that does not parse is dropped without a log entry,
// and each URL is mapped with ToAppUrl.
void OnIconsReport(HookHost& host,
                   CefRefPtr<FrameImpl> frame,
                   const std::string& payload) {
  std::vector<std::string> list;
  if (!frame->IsMain() || !cdp::page_reports::ParseIconUrls(payload, &list))
    return;
  std::vector<CefString> urls;
  for (const std::string& url : list)
    urls.push_back(ToAppUrl(url));
  PageHost& page = host.page();
  CefRefPtr<CefBrowser> self = page.browser();
  // The page is captured by reference and the browser by a counted reference for the UI task.
  page.PostUi([&page, self, urls] {
    if (auto handler = page.handlers().display())
      handler->OnFaviconURLChange(self, urls);
  });
}

// The headless window follows the page, so that a fullscreen element gets
// the whole screen as the page would on a desktop.
void SetHeadlessWindowState(HookHost& host, bool fullscreen) {
  // With no target id yet, the headless window is left as it is, though the handler is still told
  // below.
  std::string target = host.page().target_id();
  if (target.empty())
    return;
  PageHost* page = &host.page();
  CefRefPtr<CefBrowser> keep = page->browser();
  // Takes two steps: find the window that holds the target, then set its state. A failed lookup
  // stops the second step.
  page->session().SendToBrowser(
      cdp::browser::GetWindowForTarget{target},
      [page, keep,
       fullscreen](const cdp::Response<cdp::browser::WindowForTarget>& r) {
        if (!r.ok)
          return;
        page->session().SendToBrowser(cdp::browser::SetWindowBounds{
            r.result.window_id, fullscreen ? "fullscreen" : "normal"});
      });
}

void OnFullscreenReport(HookHost& host,
                        CefRefPtr<FrameImpl> frame,
                        const std::string& payload) {
  if (payload != "0" && payload != "1")
    return;
  bool fullscreen = payload == "1";
  // A report that HookState does not take as a change, such as a repeated "1", goes no further, so
  // neither the window nor the handler hears it twice.
  if (!host.state().ChangeFullscreen(fullscreen))
    return;
  SetHeadlessWindowState(host, fullscreen);
  PageHost& page = host.page();
  CefRefPtr<CefBrowser> self = page.browser();
  page.PostUi([&page, self, fullscreen] {
    if (auto handler = page.handlers().display())
      handler->OnFullscreenModeChange(self, fullscreen);
  });
}

void OnPreferredSizeReport(HookHost& host,
                           CefRefPtr<FrameImpl> frame,
                           const std::string& payload) {
  int width = 0, height = 0;
  CefSize min, max;
  // The payload must be two integers, "width,height", from the main frame. A size reported while
  // no limits are set is ignored.
  if (!frame->IsMain() ||
      sscanf(payload.c_str(), "%d,%d", &width, &height) != 2 ||
      !host.state().AutoResizeLimits(&min, &max)) {
    return;  // malformed, or auto-resize was turned off meanwhile
  }
  // Each side is clamped into the limits. For example, with min 100x100 and max 800x600, a report
  // of "1200,50" becomes 800x100.
  CefSize size(std::min(std::max(width, min.width), max.width),
               std::min(std::max(height, min.height), max.height));
  // A size equal to the last accepted one is dropped here.
  if (!host.state().ChangeAutoResizeSize(size))
    return;
  PageHost& page = host.page();
  CefRefPtr<CefBrowser> self = page.browser();
  page.PostUi([&page, self, size] {
    auto handler = page.handlers().display();
    // A handler that returns true has sized the view itself. Otherwise a windowed browser's window
    // is resized; a windowless browser gets nothing further.
    if (handler && handler->OnAutoResize(self, size))
      return;
    if (HWND hwnd = self->GetHost()->GetWindowHandle()) {
      SetWindowPos(hwnd, nullptr, 0, 0, size.width, size.height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  });
}

}  // namespace

const PageHook kFaviconHook = {"__kovrelIcons", kFaviconScript, &OnIconsReport};
const PageHook kFullscreenHook = {"__kovrelFullscreen", kFullscreenScript,
                                  &OnFullscreenReport};
// No script goes in with the other hooks: SetAutoResize adds and removes it.
const PageHook kPreferredSizeHook = {"__kovrelPreferredSize", nullptr,
                                     &OnPreferredSizeReport};

void SetAutoResize(HookHost& host,
                   bool enabled,
                   const CefSize& min_size,
                   const CefSize& max_size) {
  HookState& state = host.state();
  cdp::Session& session = host.page().session();
  if (!enabled) {
    // The id of the script added for new documents, or empty when the browser has not answered
    // yet. The add callback then removes the script itself.
    std::string script_id = state.DisableAutoResize();
    if (!script_id.empty())
      session.Send(cdp::page::RemoveScriptToEvaluateOnNewDocument{script_id});
    // Stops the observers in the current document. The guard makes this do nothing where the
    // script is not running.
    session.Send(
        cdp::runtime::Evaluate{"window.__kovrelStopPreferredSize && "
                               "window.__kovrelStopPreferredSize()"});
    return;
  }
  // The limits are made usable: each min side is at least 1 and each max side at least the min.
  // For example, min 0x0 with max 50x0 becomes min 1x1 and max 50x1.
  CefSize min(std::max(1, min_size.width), std::max(1, min_size.height));
  CefSize max(std::max(min.width, max_size.width),
              std::max(min.height, max_size.height));
  // Installs nothing when HookState does not accept the enable.
  if (state.EnableAutoResize(min, max)) {
    HookHost* hooks = &host;
    CefRefPtr<CefBrowser> keep = host.page().browser();
    session.Send(
        cdp::page::AddScriptToEvaluateOnNewDocument{kPreferredSizeScript},
        [hooks, keep](const cdp::Response<
                      cdp::page::AddScriptToEvaluateOnNewDocumentResult>& r) {
          if (!r.ok || r.result.identifier.empty())
            return;
          const std::string& id = r.result.identifier;
          if (!hooks->state().OnAutoResizeScriptAdded(id)) {
            // Turned off before the browser answered.
            hooks->page().session().Send(
                cdp::page::RemoveScriptToEvaluateOnNewDocument{id});
          }
        });
    // An added script runs only in documents loaded later, so it is also run once in the current
    // one. The script's own __kovrelStopPreferredSize check keeps a second run from starting
    // twice.
    session.Send(cdp::runtime::Evaluate{kPreferredSizeScript});
  }
}

}  // namespace engine
