// Page-side watchers: scripts the framework runs in every document of a
// browser, each reporting through a binding of its own. They carry what
// the protocol has no event for (context menus, draggable regions, icon
// links, fullscreen, preferred size).

#ifndef KOVREL_FRAMEWORK_ENGINE_PAGE_HOOKS_H_
#define KOVREL_FRAMEWORK_ENGINE_PAGE_HOOKS_H_

#include <string>

#include "include/cef_base.h"

namespace engine {

class BrowserImpl;
class FrameImpl;

struct PageHook {
  const char* binding;  // the page function the script reports through
  const char* script;   // runs first in every new document; may be null
  // Called on the connection's reader thread with what the script sent;
  // |payload| comes from the page and is checked before use.
  void (*handle)(BrowserImpl* browser,
                 CefRefPtr<FrameImpl> frame,
                 const std::string& payload);
};

// Adds every hook's binding and script to |browser|'s page.
void InstallPageHooks(BrowserImpl* browser);

// Hands a binding call to its hook; false when |binding| is none of them.
bool DispatchPageHook(BrowserImpl* browser,
                      const std::string& binding,
                      int context_id,
                      const std::string& payload);

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_PAGE_HOOKS_H_
