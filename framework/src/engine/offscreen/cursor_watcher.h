// The cursor of a windowless browser. The headless browser says nothing of
// the cursor, so a script in the top document watches the mouse and reports
// the computed `cursor` style under it when it changes (throttled); the
// render handler hears OnCursorChange with the type and a system cursor.

#ifndef KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_CURSOR_WATCHER_H_
#define KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_CURSOR_WATCHER_H_

#include <atomic>
#include <string>

#include "engine/browser/frame_tree.h"
#include "engine/browser/page_host.h"

namespace engine {

class CursorWatcher : public PageFeature {
 public:
  // Only a windowless browser with a render handler (|enabled|) gets the
  // script; others show their own cursor or none.
  CursorWatcher(PageHost* host, FrameTree* frames, bool enabled)
      : host_(host), frames_(frames), enabled_(enabled) {}

  // SetMouseCursorChangeDisabled: the page's cursor changes are not passed
  // on while disabled.
  void set_disabled(bool disabled) { disabled_ = disabled; }
  bool disabled() const { return disabled_; }

  // A report of the page; |payload| comes from the page and is checked.
  void OnReport(int context_id, const std::string& payload);

  // PageFeature:
  void Subscribe(cdp::Session& session) override;
  void Enable(cdp::Session& session) override;

 private:
  PageHost* const host_;
  FrameTree* const frames_;
  const bool enabled_;
  std::atomic<bool> disabled_{false};
};

}  // namespace engine

#endif  // KOVREL_FRAMEWORK_ENGINE_OFFSCREEN_CURSOR_WATCHER_H_
