// What the page shows about itself that the display handler hears of: its
// icon links, fullscreen and, for browsers that size themselves, its
// preferred size.

#ifndef KOVREL_FRAMEWORK_ENGINE_DISPLAY_HOOKS_H_
#define KOVREL_FRAMEWORK_ENGINE_DISPLAY_HOOKS_H_

#include "engine/page/page_hooks.h"
#include "include/internal/cef_types.h"

namespace engine {

// The top document's icon links ("icon", "shortcut icon", ...) in
// document order once it has loaded and whenever they change; an http(s)
// page without any has its site's /favicon.ico.
extern const PageHook kFaviconHook;

// element.requestFullscreen and exitFullscreen of any frame. The headless
// window is made to follow, so that the page sees the screen's size.
extern const PageHook kFullscreenHook;

// The content size of the top document, sent only while auto-resize is on.
extern const PageHook kPreferredSizeHook;

// Starts (or, when |enabled| is false, stops) reporting the page's
// preferred size, kept within |min_size| and |max_size|, to the display
// handler's OnAutoResize; a windowed browser whose handler leaves it to us
// takes that size.
void SetAutoResize(HookHost& host,
                   bool enabled,
                   const CefSize& min_size,
                   const CefSize& max_size);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_DISPLAY_HOOKS_H_
