// Lets a layer above the engine hear of keys that the page and the
// application's keyboard handler both declined (a Views window's keys and
// accelerators come after the page's).

#ifndef KOVREL_FRAMEWORK_ENGINE_PAGE_UNHANDLED_KEY_HOOK_H_
#define KOVREL_FRAMEWORK_ENGINE_PAGE_UNHANDLED_KEY_HOOK_H_

#include <functional>

#include "include/cef_browser.h"

namespace engine {

// Called on the UI thread.
using UnhandledKeyHook =
    std::function<void(CefRefPtr<CefBrowser> browser, const CefKeyEvent&)>;

// UI thread only.
void SetUnhandledKeyHook(UnhandledKeyHook hook);
const UnhandledKeyHook& GetUnhandledKeyHook();

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_PAGE_UNHANDLED_KEY_HOOK_H_
