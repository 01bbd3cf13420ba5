#include "engine/page/page_hooks.h"

#include "engine/browser/browser_impl.h"
#include "engine/page/context_menu.h"
#include "engine/page/display_hooks.h"
#include "engine/page/draggable_regions.h"
#include "engine/page/keyboard_hooks.h"

namespace engine {

namespace {

const PageHook* const kHooks[] = {
    &kContextMenuHook, &kDraggableRegionsHook, &kFaviconHook,
    &kFullscreenHook,  &kPreferredSizeHook,    &kKeyboardHook,
};

}  // namespace

void InstallPageHooks(BrowserImpl* browser) {
  for (const PageHook* hook : kHooks) {
    browser->Send("Runtime.addBinding", {{"name", hook->binding}});
    if (hook->script) {
      browser->Send("Page.addScriptToEvaluateOnNewDocument",
                    {{"source", hook->script}});
    }
  }
}

bool DispatchPageHook(BrowserImpl* browser,
                      const std::string& binding,
                      int context_id,
                      const std::string& payload) {
  for (const PageHook* hook : kHooks) {
    if (binding != hook->binding)
      continue;
    // Only a frame's own script context speaks for it.
    if (CefRefPtr<FrameImpl> frame = browser->FrameOfContext(context_id))
      hook->handle(browser, frame, payload);
    return true;
  }
  return false;
}

}  // namespace engine
