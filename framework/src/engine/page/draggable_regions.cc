#include "engine/page/draggable_regions.h"

#include <vector>

#include "cdp/page_reports.h"
#include "include/cef_drag_handler.h"

namespace engine {

namespace {

// Scans at most every 100 ms however busy the page is; reports each new
// document's first scan, so that regions of the page before are taken
// away, and then only changes. Pages that never mention app-region (all
// of ours) are not walked element by element: a chart of thousands of
// nodes would pay for every change. Only changes that can move a region
// (structure, style, class) are watched.
const char kScript[] =
    "(function() {"
    "  if (window.top !== window) return;"
    "  const report = window.__kovrelDragRegions;"
    "  if (!report) return;"
    "  let last = null, pending = false;"
    "  const mentioned = () => {"
    "    if (document.querySelector('[style*=\"app-region\"]')) return true;"
    "    for (const sheet of document.styleSheets) {"
    "      let rules;"
    "      try { rules = sheet.cssRules; } catch (e) { return true; }"
    "      for (const rule of rules)"
    "        if (rule.cssText.includes('app-region')) return true;"
    "    }"
    "    return false;"
    "  };"
    "  const scan = () => {"
    "    pending = false;"
    "    const regions = [];"
    "    const all = mentioned() ? document.getElementsByTagName('*') : [];"
    "    for (const el of all) {"
    "      const style = getComputedStyle(el);"
    "      const region = style.getPropertyValue('app-region') ||"
    "          style.getPropertyValue('-webkit-app-region');"
    "      if (region !== 'drag' && region !== 'no-drag') continue;"
    "      const r = el.getBoundingClientRect();"
    "      if (r.width <= 0 || r.height <= 0) continue;"
    "      regions.push([Math.round(r.left + scrollX),"
    "          Math.round(r.top + scrollY), Math.round(r.width),"
    "          Math.round(r.height), region === 'drag' ? 1 : 0]);"
    "    }"
    "    const text = JSON.stringify(regions);"
    "    if (text !== last) { last = text; report(text); }"
    "  };"
    "  const schedule = () => {"
    "    if (!pending) { pending = true; setTimeout(scan, 100); }"
    "  };"
    "  new MutationObserver(schedule).observe(document, {subtree: true,"
    "      childList: true, attributes: true,"
    "      attributeFilter: ['style', 'class', 'id', 'hidden']});"
    "  addEventListener('resize', schedule);"
    "  addEventListener('load', schedule);"
    "  document.addEventListener('DOMContentLoaded', schedule);"
    "})();";

void OnRegionsReport(HookHost& host,
                     CefRefPtr<FrameImpl> frame,
                     const std::string& payload) {
  std::vector<CefDraggableRegion> regions;
  std::string canonical;
  if (!frame->IsMain() || !cdp::page_reports::ParseDraggableRegions(
                              payload, &regions, &canonical)) {
    return;
  }
  // A browser starts without regions: a first page without any says
  // nothing new.
  if (!host.state().ChangeDraggableRegions(canonical))
    return;
  PageHost& page = host.page();
  CefRefPtr<CefBrowser> self = page.browser();
  page.PostUi([&page, self, frame, regions] {
    if (auto handler = page.handlers().drag())
      handler->OnDraggableRegionsChanged(self, frame.get(), regions);
  });
}

}  // namespace

const PageHook kDraggableRegionsHook = {"__kovrelDragRegions", kScript,
                                        &OnRegionsReport};

}  // namespace engine
