// Lets a layer above the engine show a popup in a place of its own (a
// Views window's browser view) instead of the window the application's
// OnBeforePopup described.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_POPUP_VIEW_HOOK_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_POPUP_VIEW_HOOK_H_

#include <functional>

#include "include/cef_browser.h"
#include "include/cef_client.h"

namespace engine {

// Makes the popup's browser with |window_info| (a child of the place it
// was given) and answers it; UI thread.
using PopupAdopt =
    std::function<CefRefPtr<CefBrowser>(const CefWindowInfo& window_info)>;
// Gives the popup up: its page is closed.
using PopupRefuse = std::function<void()>;

// Asked on the UI thread once the application let a popup of |opener| be
// made. True when the hook took it: it calls exactly one of |adopt| and
// |refuse|, now or later. False leaves the popup to the engine.
using PopupViewHook = std::function<bool(CefRefPtr<CefBrowser> opener,
                                         CefRefPtr<CefClient> client,
                                         const CefBrowserSettings& settings,
                                         PopupAdopt adopt,
                                         PopupRefuse refuse)>;

// UI thread only.
void SetPopupViewHook(PopupViewHook hook);
const PopupViewHook& GetPopupViewHook();

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_POPUP_VIEW_HOOK_H_
