#include "engine/page/display_hooks.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "engine/browser/browser_impl.h"
#include "engine/engine.h"
#include "engine/ui_task.h"
#include "engine/network/url_mapping.h"
#include "include/base/cef_logging.h"
#include "include/cef_display_handler.h"

namespace engine {

using devtools::CommandResult;
using devtools::Json;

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

void OnIconsReport(BrowserImpl* browser,
                   CefRefPtr<FrameImpl> frame,
                   const std::string& payload) {
  Json list = Json::parse(payload, nullptr, false);
  if (!frame->IsMain() || !list.is_array())
    return;
  std::vector<CefString> urls;
  for (const Json& url : list) {
    if (url.is_string())
      urls.push_back(ToAppUrl(url.get<std::string>()));
  }
  CefRefPtr<BrowserImpl> self(browser);
  PostTo(TID_UI, [self, urls] {
    CefRefPtr<CefClient> client = self->GetClient();
    if (auto handler = client ? client->GetDisplayHandler() : nullptr)
      handler->OnFaviconURLChange(self.get(), urls);
  });
}

// The headless window follows the page, so that a fullscreen element gets
// the whole screen as the page would on a desktop.
void SetHeadlessWindowState(CefRefPtr<BrowserImpl> browser, bool fullscreen) {
  Engine* engine = Engine::Get();
  std::string target = browser->target_id();
  if (!engine || target.empty())
    return;
  devtools::DevToolsConnection* connection = engine->connection();
  connection->SendCommand(
      "Browser.getWindowForTarget", {{"targetId", target}}, "",
      [connection, fullscreen](const CommandResult& r) {
        if (!r.ok || !r.result.contains("windowId"))
          return;
        connection->SendCommand(
            "Browser.setWindowBounds",
            {{"windowId", r.result["windowId"]},
             {"bounds",
              {{"windowState", fullscreen ? "fullscreen" : "normal"}}}},
            "", nullptr);
      });
}

void OnFullscreenReport(BrowserImpl* browser,
                        CefRefPtr<FrameImpl> frame,
                        const std::string& payload) {
  if (payload != "0" && payload != "1")
    return;
  bool fullscreen = payload == "1";
  if (!browser->hook_state().ChangeFullscreen(fullscreen))
    return;
  CefRefPtr<BrowserImpl> self(browser);
  SetHeadlessWindowState(self, fullscreen);
  PostTo(TID_UI, [self, fullscreen] {
    CefRefPtr<CefClient> client = self->GetClient();
    if (auto handler = client ? client->GetDisplayHandler() : nullptr)
      handler->OnFullscreenModeChange(self.get(), fullscreen);
  });
}

void OnPreferredSizeReport(BrowserImpl* browser,
                           CefRefPtr<FrameImpl> frame,
                           const std::string& payload) {
  int width = 0, height = 0;
  CefSize min, max;
  if (!frame->IsMain() ||
      sscanf(payload.c_str(), "%d,%d", &width, &height) != 2 ||
      !browser->hook_state().AutoResizeLimits(&min, &max)) {
    return;  // malformed, or auto-resize was turned off meanwhile
  }
  CefSize size(std::min(std::max(width, min.width), max.width),
               std::min(std::max(height, min.height), max.height));
  if (!browser->hook_state().ChangeAutoResizeSize(size))
    return;
  CefRefPtr<BrowserImpl> self(browser);
  PostTo(TID_UI, [self, size] {
    CefRefPtr<CefClient> client = self->GetClient();
    auto handler = client ? client->GetDisplayHandler() : nullptr;
    if (handler && handler->OnAutoResize(self.get(), size))
      return;
    if (HWND hwnd = self->GetWindowHandle()) {
      SetWindowPos(hwnd, nullptr, 0, 0, size.width, size.height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  });
}

}  // namespace

const PageHook kFaviconHook = {"__kovrelIcons", kFaviconScript, &OnIconsReport};
const PageHook kFullscreenHook = {"__kovrelFullscreen", kFullscreenScript,
                                  &OnFullscreenReport};
const PageHook kPreferredSizeHook = {"__kovrelPreferredSize", nullptr,
                                     &OnPreferredSizeReport};

void SetAutoResize(BrowserImpl* browser,
                   bool enabled,
                   const CefSize& min_size,
                   const CefSize& max_size) {
  CefRefPtr<BrowserImpl> self(browser);
  HookState& state = browser->hook_state();
  if (!enabled) {
    std::string script_id = state.DisableAutoResize();
    if (!script_id.empty()) {
      browser->Send("Page.removeScriptToEvaluateOnNewDocument",
                    {{"identifier", script_id}});
    }
    browser->Send("Runtime.evaluate", {{"expression",
                                        "window.__kovrelStopPreferredSize && "
                                        "window.__kovrelStopPreferredSize()"}});
    return;
  }
  CefSize min(std::max(1, min_size.width), std::max(1, min_size.height));
  CefSize max(std::max(min.width, max_size.width),
              std::max(min.height, max_size.height));
  if (state.EnableAutoResize(min, max)) {
    browser->Send("Page.addScriptToEvaluateOnNewDocument",
                  {{"source", kPreferredSizeScript}},
                  [self](const CommandResult& r) {
                    if (!r.ok || !r.result.contains("identifier"))
                      return;
                    std::string id = r.result["identifier"].get<std::string>();
                    if (!self->hook_state().OnAutoResizeScriptAdded(id)) {
                      // Turned off before the browser answered.
                      self->Send("Page.removeScriptToEvaluateOnNewDocument",
                                 {{"identifier", id}});
                    }
                  });
    browser->Send("Runtime.evaluate", {{"expression", kPreferredSizeScript}});
  }
}

}  // namespace engine
