// What the page hooks of one browser remember between the page's reports,
// so that the client hears of changes only; it ends with the browser.

#ifndef KOVREL_FRAMEWORK_ENGINE_BROWSER_HOOK_STATE_H_
#define KOVREL_FRAMEWORK_ENGINE_BROWSER_HOOK_STATE_H_

#include <mutex>
#include <string>

#include "include/internal/cef_types.h"

namespace engine {

class HookState {
 public:
  // Each answers whether the report differs from the last one; a page
  // starts out not fullscreen and without draggable regions.
  bool ChangeFullscreen(bool fullscreen);
  // |regions| is the report in a canonical text form.
  bool ChangeDraggableRegions(const std::string& regions);

  // Auto-resize: the limits while it is on, and the page script that
  // measures the page (added once, removed when it is turned off).
  // Turns it on; true when the script must be added now.
  bool EnableAutoResize(const CefSize& min, const CefSize& max);
  // Turns it off; the identifier of a script to remove, or empty.
  std::string DisableAutoResize();
  // The script was added as |identifier|; false when auto-resize was
  // turned off meanwhile and the script must go again.
  bool OnAutoResizeScriptAdded(const std::string& identifier);
  // The limits; false while auto-resize is off.
  bool AutoResizeLimits(CefSize* min, CefSize* max);
  // Whether |size| differs from the last size reported to the client.
  bool ChangeAutoResizeSize(const CefSize& size);

 private:
  enum class Script { kNone, kPending, kAdded };

  std::mutex mutex_;  // guards everything below
  bool fullscreen_ = false;
  std::string regions_ = "[]";
  bool auto_resize_ = false;
  CefSize min_;
  CefSize max_;
  bool has_size_ = false;
  CefSize size_;
  Script script_ = Script::kNone;
  std::string script_id_;
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_BROWSER_HOOK_STATE_H_
